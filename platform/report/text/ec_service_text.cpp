/*
 * Renders an EcServiceReport as one text section, appending line by line to the string it returns.
 * When no block was found, the section ends after its heading and a note, so the other fields are
 * read only once blockFound holds. EcDigestCheckText words the verdict that is printed under the
 * digest it concerns.
 */
#include "platform/report/text/ec_service_text.h"

#include <fmt/format.h>

#include "platform/report/text/report_format.h"
#include "platform/text/hex_text.h"

namespace platform {

const char* EcDigestCheckText(EcDigestCheck check) {
  switch (check) {
    case EcDigestCheck::Matches: return "matches the SHA-256 of the table";
    case EcDigestCheck::Differs: return "differs from the SHA-256 of the table";
    case EcDigestCheck::NoTable: return "no HashedTableHob";
    case EcDigestCheck::LengthPastHob: return "the table's length reaches past its HOB";
  }
  // Reached by a value with no case above; leaving out a default label lets a compiler warn about
  // an enumerator that lacks one.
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
  // The length is an optional of its own, so it is tested before the dereference instead of being
  // inferred from the verdict.
  if (report.tableLength)
    Line(out, "                    {} (length 0x{:X})", EcDigestCheckText(report.check), *report.tableLength);
  else
    Line(out, "                    {}", EcDigestCheckText(report.check));
  if (report.check == EcDigestCheck::Differs) Line(out, "  expected digest   {}", HexBytes(report.tableDigest));
  if (report.calls.empty()) Line(out, "  silicon code's EC calls: none");
  for (const EcServiceCall& call : report.calls) {
    const bool read = call.Answered();
    Line(out, "  EC call {:<9} {}{}", EcCallText(call.call), StatusName(call.status),
         read ? fmt::format(" -> 0x{:02X}", call.result) : "");
  }
  return out;
}

}  // namespace platform
