// The policy part of the boot report for machines, as two top-level keys of the report:
//   "policy":  {"pre": {...}, "post": {...}}, each an object keyed by block name ->
//              {"guid", "size" (bytes, header included), "bytes" (lower-case hex of the whole block)}
//   "changes": array of {"table" ("pre"/"post"), "block", "offset", "width" (bytes), "before",
//              "after", "sources"}; offsets and values as 0x-hex strings, like the report's other
//              register-style numbers (MSR indices and values, notification flags); "sources" is
//              an array of {"variable" (stored name), "offset" (0x-hex), "width" (bytes)}, the
//              variable bytes whose mapping rows write the field (policy_sources.h), maybe empty;
//              and, for a field with sources that the board step writes again after those rows
//              (board_step_writes.h), "boardStep": "overwritten" (every bit) or "bits-overwritten"
#pragma once

#include <nlohmann/json.hpp>
#include <vector>

#include "platform/report/model/policy_report.h"
#include "platform/report/json/json_writer.h"

namespace platform {

void WritePolicy(JsonWriter& out, const PolicyReport& policy);
void WritePolicyChanges(JsonWriter& out, const std::vector<PolicyChangeReport>& changes);
void WritePolicySources(JsonWriter& out, const std::vector<PolicySourceReport>& sources);
void WritePolicyChange(JsonWriter& out, const PolicyChangeReport& change);

// "pre" and "post".
nlohmann::ordered_json PolicyToJson(const PolicyReport& policy);

nlohmann::ordered_json PolicyChangesToJson(const std::vector<PolicyChangeReport>& changes);

// One field's "sources".
nlohmann::ordered_json PolicySourcesToJson(const std::vector<PolicySourceReport>& sources);

// "overwritten", "bits-overwritten", or null where the board step leaves the field alone.
const char* BoardStepKey(BoardStepOverwrite overwrite);

// One entry of "changes".
nlohmann::ordered_json PolicyChangeToJson(const PolicyChangeReport& change);

}  // namespace platform
