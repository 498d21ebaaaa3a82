/*
 * Decodes the EC service block of the post-memory policy table and recomputes the SHA-256 of the
 * hashed table to compare it with the digest stored in the block. The fields are read first, and
 * the check then ends early at the first thing that keeps the table from being hashed. A separate
 * helper words single EC calls for printing.
 */
#include "platform/report/model/ec_service_report.h"

#include <fmt/format.h>
#include <openssl/sha.h>

#include <cstring>

#include "module/pi/ec_service.h"
#include "module/pi/hashed_table_hob.h"
#include "module/pi/policy_table.h"

namespace platform {
namespace {

// Copying avoids an unaligned read. There is no bounds check here, so callers must test the size
// first.
template <typename T>
T Field(const std::vector<uint8_t>& bytes, size_t offset) {
  T value{};
  std::memcpy(&value, bytes.data() + offset, sizeof(T));
  return value;
}

}  // namespace

EcServiceReport DecodeEcService(const PolicyReport& policy, const std::optional<std::vector<uint8_t>>& hobData) {
  EcServiceReport report;
  const PolicyBlockReport* block = policy.FindBlock(PolicyStage::PostMem, "EcServiceBlock");
  // This one test stands for all field reads below, which holds as long as marker B is the last
  // field. On failure the check stays NoTable, whatever the HOB holds.
  if (block == nullptr || block->bytes.size() < EcBlockMarkerB + 1) return report;
  const std::vector<uint8_t>& bytes = block->bytes;
  report.blockFound = true;
  report.hashedWord = Field<uint32_t>(bytes, EcBlockHashedWord);
  report.digest.assign(bytes.begin() + EcBlockDigest, bytes.begin() + EcBlockDigest + EcBlockDigestSize);
  report.hashedValue = Field<uint64_t>(bytes, EcBlockHashedValue);
  report.service = Field<uint32_t>(bytes, EcBlockService);
  report.reserved = Field<uint32_t>(bytes, EcBlockReserved);
  report.markerA = bytes[EcBlockMarkerA];
  report.markerB = bytes[EcBlockMarkerB];

  if (!hobData) return report;
  if (hobData->size() < 4) {
    report.check = EcDigestCheck::LengthPastHob;
    return report;
  }
  const uint32_t length = Field<uint32_t>(*hobData, HashedTableLengthOffset);
  report.tableLength = length;
  // A length equal to the HOB's size is still hashed; one byte more is LengthPastHob, with
  // tableLength kept so that the bad value can be shown.
  if (length > hobData->size()) {
    report.check = EcDigestCheck::LengthPastHob;
    return report;
  }
  report.tableDigest.resize(SHA256_DIGEST_LENGTH);
  SHA256(hobData->data(), length, report.tableDigest.data());
  report.check = report.tableDigest == report.digest ? EcDigestCheck::Matches : EcDigestCheck::Differs;
  return report;
}

std::string EcCallText(const BoardDescription::EcCall& call) {
  switch (call.kind) {
    case BoardDescription::EcCall::Kind::Command: return fmt::format("cmd 0x{:02X}", call.byte);
    case BoardDescription::EcCall::Kind::Data: return fmt::format("data 0x{:02X}", call.byte);
    case BoardDescription::EcCall::Kind::Read: return "read";
  }
  // Reached only for a kind outside the enumeration.
  return "?";
}

}  // namespace platform
