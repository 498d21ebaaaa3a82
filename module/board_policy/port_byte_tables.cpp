#include "module/board_policy/port_byte_tables.h"

#include "module/board_policy/board_policy_steps.h"

void SetPortByteTables(PolicyTable* table) { ApplyBoardFieldRows(table, BoardPortByteRows); }
