/*
 * Looks blocks up by name in one stage's table, where the first match wins, and names the tables
 * for report keys.
 */
#include "platform/report/model/policy_report.h"

namespace platform {

const PolicyBlockReport* PolicyReport::FindBlock(PolicyStage stage, const std::string& name) const {
  for (const PolicyBlockReport& block : Table(stage))
    if (block.name == name) return &block;
  return nullptr;
}

const char* PolicyTableKey(PolicyStage stage) { return stage == PolicyStage::PreMem ? "pre" : "post"; }

}  // namespace platform
