// The steps of the board policy sequence, each on the post-memory table. They are separate because
// their order is part of the behaviour: later steps rewrite fields of earlier ones (the general
// block's selection bits, the series-port block), and other board updates join between them.
#pragma once

#include "module/board_policy/board_variables.h"
#include "module/policy/config_block.h"

void BoardPchPolicyUpdate(PolicyTable* table);
void BoardDeviceUpdate(PolicyTable* table, const BoardVariables& copies);
void BoardLateUpdate(PolicyTable* table);

void ApplyPchSetupToSeriesPortBlock(PolicyTable* table, const BoardVariables& copies);
void ApplyBoardSelectionBits(PolicyTable* table, const uint8_t* setup);
void ApplyPadPairBoardSettings(PolicyTable* table, const uint8_t* setup);
void SetPortByteTables(PolicyTable* table);
void ApplyEmmcBoardSettings(PolicyTable* table);

// Whether root port i (0 to 7) is to have its link examined: Setup asks for it with 1 and PchSetup
// has not switched the port off.
bool RootPortExamined(const BoardVariables& copies, UINTN port);
// Whether PchSetup asks for the board's audio verb table.
bool BoardVerbTableWanted(const BoardVariables& copies);
