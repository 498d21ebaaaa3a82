/*
 * Fills the caller's two copies, trying the second read even when the first fails.
 */
#include "module/board_policy/board_variables.h"

void ReadBoardVariables(BoardVariables& copies) {
  (void)ReadPolicyVariable(PolicyVariable::Pch, copies.PchSetup);
  (void)ReadPolicyVariable(PolicyVariable::Setup, copies.Setup);
}
