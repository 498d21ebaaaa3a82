// The EC service block a boot hands the silicon code, decoded field by field, with its digest
// checked against a SHA-256 of HashedTableHob's table computed here, apart from the module.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/firmware/silicon_code.h"
#include "platform/report/model/policy_report.h"
#include "platform/report/model/code_reference.h"

namespace platform {

enum class EcDigestCheck : uint8_t {
  Matches,         // the block's digest is the SHA-256 of the table
  Differs,         // it is not
  NoTable,         // no HashedTableHob at the end of the boot
  LengthPastHob,   // the table's length reaches past the HOB: there is no table to hash
};

struct EcServiceReport {
  bool blockFound = false;  // EcServiceBlock in the post-memory table, large enough for its fields
  uint32_t hashedWord = 0;
  std::vector<uint8_t> digest;
  uint64_t hashedValue = 0;
  uint32_t service = 0;  // as the report's bytes hold it: a module function's image offset
  std::optional<CodeReference> serviceCode;  // the module function the field names, if any
  uint32_t reserved = 0;
  uint8_t markerA = 0, markerB = 0;
  std::optional<uint32_t> tableLength;  // L, when the HOB holds its length word
  std::vector<uint8_t> tableDigest;     // independent SHA-256 of the table, when it lies in the HOB
  EcDigestCheck check = EcDigestCheck::NoTable;
  // The silicon code's calls of the service routine, in order (none when it had no routine).
  std::vector<EcServiceCall> calls;
  bool operator==(const EcServiceReport&) const = default;
};

// "cmd 0x90", "data 0x01", "read".
std::string EcCallText(const BoardDescription::EcCall& call);

// hobData: the data of HashedTableHob, or none when the boot had no such HOB.
EcServiceReport DecodeEcService(const PolicyReport& policy, const std::optional<std::vector<uint8_t>>& hobData);

}  // namespace platform
