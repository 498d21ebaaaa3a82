// The difference of two boots for machines. Every key is always there, so a consumer need not
// test for it:
//   "schema":        DiffSchemaVersion
//   "identical":     true when nothing differs
//   "inputs":        {"base": [...], "other": [...]}, each boot's inputs in order (diff_summary_json.h)
//   "summary":       {"statusesChanged", "securityVerdictsChanged", "changes"} (diff_summary_json.h)
//   "policy":        array of {"table", "block", "guid", "change", "fields": [{"offset", "width",
//                    "before", "after", "sources"}], "functions"}, plus "size": {"before", "after"}
//                    when the block's size differs or one boot lacks it (null for that side);
//                    "sources" and, where the board step writes the field again, "boardStep", as the
//                    boot report's changes give them (policy_json.h); "functions" the code
//                    references that differ, each {"change", "before", "after"}
//   "policyChanges": the report's changes the fields do not show, a list as below, each side an
//                    entry of the boot report's "changes"
//   "status", "hobs", "ppis", "notifications", "pcdWrites", "msrWrites", "postCodes", "debug",
//   "guestErrors", "warnings", "extractionHandlers", "extractionCalls", "ecCalls", "crashLogCopies":
//                    arrays of {"change": "removed"|"added"|"changed", "before", "after"}, where
//                    before and after are written as the boot report writes one entry of that list
//                    and are left out for the side that lacks the item
//   "hook", "timeUs", "crashLogHob": null, or {"before", "after"}
//   "ecDigest":      null, or {"before", "after"}, each null without EcServiceBlock, else {"digest",
//                    "tableLength", "tableDigest", "digestCheck"} as the boot report's "ecService"
//   "security":      array of {"key", "before", "after", "values": [{"name", "before", "after"}]}, the
//                    deciding values that differ, null for a side that does not name the value
//   "sectionFields": array of {"section", "path", "before", "after"}: the leaves no key above
//                    speaks of, in the boot report's own form (null for a side without the leaf)
// Numbers follow the boot report: offsets, field values, MSR indices and values as 0x-hex strings.
#pragma once

#include <nlohmann/json.hpp>

#include "platform/report/diff/report_diff.h"

namespace platform {

// The comparison's layout version (docs/diff-report.schema.json), raised as ReportSchemaVersion is
// for the boot report but apart from it: a new layout of the comparison leaves every saved boot
// report readable. 3 added policyChanges, sectionFields and each policy block's functions.
inline constexpr int DiffSchemaVersion = 3;

nlohmann::ordered_json ReportDiffToJson(const ReportDiff& diff);

}  // namespace platform
