// The difference of two boots for machines. Every key is always there, so a consumer need not
// test for it:
//   "identical":     true when nothing differs
//   "inputs":        {"base": [...], "other": [...]}, each boot's inputs in order (diff_summary_json.h)
//   "summary":       {"statusesChanged", "securityVerdictsChanged", "changes"} (diff_summary_json.h)
//   "policy":        array of {"table", "block", "guid", "change", "fields": [{"offset", "width",
//                    "before", "after", "sources"}]}, plus "size": {"before", "after"} when the
//                    block's size differs or one boot lacks it (null for that side); "sources" and,
//                    where the board step writes the field again, "boardStep", as the boot
//                    report's changes give them (policy_json.h)
//   "status", "hobs", "ppis", "notifications", "pcdWrites", "msrWrites", "postCodes", "debug",
//   "guestErrors", "extractionHandlers", "extractionCalls", "ecCalls", "crashLogCopies":
//                    arrays of {"change": "removed"|"added"|"changed", "before", "after"}, where
//                    before and after are written as the boot report writes one entry of that list
//                    and are left out for the side that lacks the item
//   "hook", "timeUs", "crashLogHob": null, or {"before", "after"}
//   "ecDigest":      null, or {"before", "after"}, each null without EcServiceBlock, else {"digest",
//                    "tableLength", "tableDigest", "digestCheck"} as the boot report's "ecService"
//   "security":      array of {"key", "before", "after", "values": [{"name", "before", "after"}]}, the
//                    deciding values that differ, null for a side that does not name the value
// Numbers follow the boot report: offsets, field values, MSR indices and values as 0x-hex strings.
#pragma once

#include <nlohmann/json.hpp>

#include "platform/report/diff/report_diff.h"

namespace platform {

nlohmann::ordered_json ReportDiffToJson(const ReportDiff& diff);

}  // namespace platform
