#include "module/board_policy/board_power_tables.h"

void ApplyBoardPowerTable(PolicyTable* table) { ApplyBoardFieldRows(table, BoardPowerRows); }

void ApplyBoardPowerTable2(PolicyTable* table) { ApplyBoardFieldRows(table, BoardRatioRows); }
