#include "platform/report/model/ec_service_report.h"

#include <fmt/format.h>
#include <openssl/sha.h>

#include <cstring>

#include "module/pi/ec_service.h"
#include "module/pi/hashed_table_hob.h"
#include "module/pi/policy_table.h"
#include "platform/text/guid_text.h"
#include "platform/report/text/report_format.h"
#include "platform/text/hex_text.h"

namespace platform {
namespace {

template <typename T>
T Field(const std::vector<uint8_t>& bytes, size_t offset) {
  T value{};
  std::memcpy(&value, bytes.data() + offset, sizeof(T));
  return value;
}

}  // namespace

const char* EcDigestCheckText(EcDigestCheck check) {
  switch (check) {
    case EcDigestCheck::Matches: return "matches the SHA-256 of the table";
    case EcDigestCheck::Differs: return "differs from the SHA-256 of the table";
    case EcDigestCheck::NoTable: return "no HashedTableHob";
    case EcDigestCheck::LengthPastHob: return "the table's length reaches past its HOB";
  }
  return "?";
}

EcServiceReport DecodeEcService(const PolicyReport& policy, const std::optional<std::vector<uint8_t>>& hobData) {
  EcServiceReport report;
  const PolicyBlockReport* block = policy.FindBlock(PolicyStage::PostMem, "EcServiceBlock");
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
  return "?";
}

std::string EcServiceToText(const EcServiceReport& report) {
  std::string out;
  Section(out, "EC service block");
  if (!report.blockFound) {
    Line(out, "  (no EcServiceBlock in the post-memory table)");
    return out;
  }
  if (report.serviceCode)
    Line(out, "  service routine   {}", CodeReferenceText(*report.serviceCode));
  else
    Line(out, "  service routine   0x{:08X}", report.service);
  Line(out, "  markers           0x{:02X} 0x{:02X}, reserved 0x{:08X}", report.markerA, report.markerB, report.reserved);
  Line(out, "  table word 0x84   0x{:08X}", report.hashedWord);
  Line(out, "  table value 0x2F0 0x{:016X}", report.hashedValue);
  Line(out, "  table digest      {}", HexBytes(report.digest));
  if (report.tableLength)
    Line(out, "                    {} (length 0x{:X})", EcDigestCheckText(report.check), *report.tableLength);
  else
    Line(out, "                    {}", EcDigestCheckText(report.check));
  if (report.check == EcDigestCheck::Differs) Line(out, "  expected digest   {}", HexBytes(report.tableDigest));
  if (report.calls.empty()) Line(out, "  silicon code's EC calls: none");
  for (const EcServiceCall& call : report.calls) {
    const bool read = call.call.kind == BoardDescription::EcCall::Kind::Read && !EFI_ERROR(call.status);
    Line(out, "  EC call {:<9} {}{}", EcCallText(call.call), StatusName(call.status),
         read ? fmt::format(" -> 0x{:02X}", call.result) : "");
  }
  return out;
}

}  // namespace platform
