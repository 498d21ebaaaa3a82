// The PCH's protected flash ranges: the five range records of PchFlashProtectBlock, which the
// silicon code programs into the SPI controller, filled from the board's requests.
#pragma once

#include "module/policy/config_block.h"

// Runs once from the PCH step with its "PchSetup" copy. Does nothing (and registers nothing) when
// PchSetup byte 0x657 is 0, in flash-update and recovery boots, or without PchFlashProtectBlock or
// FlashRegionPpi; otherwise rewrites all five records and registers RecoveryHobCallback.
void SetFlashProtectedRanges(const uint8_t* pchSetup, PolicyTable* table);
