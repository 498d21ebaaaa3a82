/*
 * Describes the microcode patch and the processor power HOB, one line for each, and puts both
 * under a title for the text report. The patch line grows with what is known: address, size, then
 * the header's fields. A part that is absent is named as such or left out.
 */
#include "platform/report/text/microcode_text.h"

#include <fmt/format.h>

#include "platform/report/text/report_format.h"

namespace platform {
namespace {

// Three outcomes: an empty optional means there was nothing to check, which is not the same as a
// failed check.
std::string Checksum(const std::optional<bool>& valid) {
  if (!valid) return "not in flash";
  return *valid ? "right" : "WRONG";
}

// BCD 0xMMDDYYYY as the date it stands for.
std::string BcdDate(uint32_t date) {
  // BCD digits read correctly when printed as hex, so no conversion is needed: 0x07152019 becomes
  // "2019-07-15".
  return fmt::format("{:04x}-{:02x}-{:02x}", date & 0xFFFF, date >> 24, (date >> 16) & 0xFF);
}

}  // namespace

std::string DescribeMicrocodePatch(const std::optional<MicrocodePatchReport>& patch) {
  if (!patch) return "none recorded";
  std::string text = fmt::format("at 0x{:08X}", patch->address);
  text += patch->size ? fmt::format(", {:#x} bytes", *patch->size) : ", no size";
  // The address and size can be known without a header; the return keeps the dereference below
  // valid.
  if (!patch->header) return text + " (not in flash)";
  const MicrocodeHeaderReport& h = *patch->header;
  text += fmt::format(": signature 0x{:X}, platform flags 0x{:02X}, revision 0x{:X}, date {}, checksum {}", h.signature,
                      h.flags & 0xFF, h.revision, BcdDate(h.date), Checksum(h.checksumValid));
  // Version 1 goes without mention, so the text names just a departure from it.
  if (h.headerVersion != 1) text += fmt::format(", header version {}", h.headerVersion);
  // This tests whether a checksum result exists, not whether it is right; a wrong one is printed
  // as "WRONG".
  if (h.extendedChecksumValid)
    text += fmt::format(", extended table of {} with checksum {}", h.extendedCount, Checksum(h.extendedChecksumValid));
  return text;
}

std::string DescribeCpuPowerInfo(const std::optional<CpuPowerInfoReport>& hob) {
  if (!hob) return "not made";
  return fmt::format(
      "power unit {}, time unit {}, PL1 {}, PL2 {}, time window {}, turbo ratios {} {} {} {} {} {}, current limit {}, "
      "AES {}",
      hob->powerUnit, hob->timeUnit, hob->powerLimit1, hob->powerLimit2, hob->timeWindow1, hob->turboRatios[0],
      hob->turboRatios[1], hob->turboRatios[2], hob->turboRatios[3], hob->turboRatios[4], hob->turboRatios[5],
      hob->currentLimit, hob->aes);
}

std::string MicrocodeToText(const MicrocodeReport& microcode) {
  std::string out;
  Section(out, "Microcode patch and processor power (CpuPowerInfoHob)");
  Line(out, "  patch: {}", DescribeMicrocodePatch(microcode.patch));
  Line(out, "  CpuPowerInfoHob: {}", DescribeCpuPowerInfo(microcode.powerInfoHob));
  return out;
}

}  // namespace platform
