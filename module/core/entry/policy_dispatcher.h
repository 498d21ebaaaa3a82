// The one entry into the Setup-driven silicon policy update.
#pragma once

#include "module/pi/efi_types.h"

// PolicyUpdateLevel values (Setup byte 0x2E). Level 0 runs only the steps that do not come from
// Setup; 2 adds the second-stage updates; every other non-zero value works as 1.
inline constexpr uint8_t PolicyUpdateLevelNone = 0;
inline constexpr uint8_t PolicyUpdateLevelStandard = 1;
inline constexpr uint8_t PolicyUpdateLevelWithStage2 = 2;

// Runs when the silicon code installs PolicyTriggerPpi. Does nothing at all unless the trigger's
// gate says success and the post-memory table is installed; otherwise runs the domain updates in
// their fixed order and registers the MP-services notification.
void UpdateSiliconPolicy(uint8_t level);
