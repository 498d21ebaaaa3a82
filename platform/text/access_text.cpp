/*
 * Formats access records as aligned lines of text. A table keyed by access kind supplies the name
 * and the number of address digits, and every formatter goes through it or through FormatAccess.
 */
#include "platform/text/access_text.h"

#include <fmt/format.h>

namespace platform {

namespace {

struct KindText {
  AccessKind kind;
  const char* name;
  int addressDigits;
};

constexpr KindText KindTexts[] = {
    {AccessKind::Io, "io", 4},       {AccessKind::Memory, "mem", 8},         {AccessKind::Msr, "msr", 8},
    {AccessKind::Cpuid, "cpuid", 8}, {AccessKind::ControlRegister, "cr", 1}, {AccessKind::InterruptFlag, "if", 1},
    {AccessKind::Cache, "cache", 1}, {AccessKind::Pause, "pause", 1},
};

// A kind without a row in the table gets the first entry, so it would be shown as io; a new kind
// needs its own row.
const KindText& TextOf(AccessKind kind) {
  for (const KindText& text : KindTexts)
    if (text.kind == kind) return text;
  return KindTexts[0];
}

}  // namespace

const char* AccessKindName(AccessKind kind) { return TextOf(kind).name; }

std::string FormatAccess(const AccessRecord& record) {
  const KindText& text = TextOf(record.kind);
  // Each inner brace pair takes its width from the argument after the number. The value gets two
  // digits per byte, so a 2-byte access shows 0x9600 with four.
  return fmt::format("{:>12} ns  {:<5} {:<5} 0x{:0{}X}  w{} 0x{:0{}X}", record.timeNs, text.name,
                     record.direction == AccessDirection::Read ? "read" : "write", record.address, text.addressDigits,
                     Bytes(record.width), record.value, 2 * Bytes(record.width));
}

std::vector<std::string> AccessLogText(const AccessLog& log) {
  std::vector<std::string> lines;
  lines.reserve(log.Entries().size() + 1);
  for (const auto& access : log.Entries()) lines.push_back(FormatAccess(access));
  if (log.Dropped() != 0) lines.push_back(fmt::format("... {} further accesses not kept (log full)", log.Dropped()));
  return lines;
}

void PrintTo(const AccessRecord& record, std::ostream* out) { *out << FormatAccess(record); }

}  // namespace platform
