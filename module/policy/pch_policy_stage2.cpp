/*
 * Runs the second-stage PCH domain and returns its result status.
 */
#include "module/policy/pch_policy_stage2.h"

EFI_STATUS UpdatePchPolicyStage2() { return RunPolicyDomain<PchStage2Domain>(); }
