// The two Setup variables the board step reads, each sequence into copies of its own.
#pragma once

#include "module/policy/policy_variables.h"

struct BoardVariables {
  uint8_t PchSetup[PchSetupSize];
  uint8_t Setup[SetupSize];
};

// Reads "PchSetup" and then "Setup". The statuses are not looked at: a copy whose read fails (no
// variable service, a variable missing or larger than its copy) is all zeros, and a shorter stored
// variable leaves zeros past its end, so no later step acts on stack contents.
void ReadBoardVariables(BoardVariables& copies);
