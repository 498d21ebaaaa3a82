/*
 * Turns access records into column-aligned text, one line per access in log order. AccessLogText
 * formats each kept entry through AccessText and closes with a count of the dropped ones when
 * there are some.
 */
#include "platform/report/access_text.h"

#include <fmt/format.h>

namespace platform {
namespace {

const char* KindName(AccessKind kind) {
  switch (kind) {
    case AccessKind::Io: return "io";
    case AccessKind::Memory: return "mem";
    case AccessKind::Msr: return "msr";
    case AccessKind::Cpuid: return "cpuid";
    case AccessKind::ControlRegister: return "cr";
    case AccessKind::InterruptFlag: return "if";
    case AccessKind::Cache: return "cache";
    case AccessKind::Pause: return "pause";
  }
  // Reached only by a value outside the cases above, since each of them returns.
  return "?";
}

}  // namespace

std::string AccessText(const AccessRecord& access) {
  const bool write = access.direction == AccessDirection::Write;
  // Two hex digits per byte, so a 2-byte access with value 0x3F prints 0x003F.
  const unsigned digits = 2 * Bytes(access.width);
  return fmt::format("{:>10} ns  {:<5} {:<5} 0x{:08X}  {}  0x{:0{}X}", access.timeNs, KindName(access.kind),
                     write ? "write" : "read", access.address, Bytes(access.width), access.value, digits);
}

std::vector<std::string> AccessLogText(const AccessLog& log) {
  std::vector<std::string> lines;
  lines.reserve(log.Entries().size() + 1);
  for (const auto& access : log.Entries()) lines.push_back(AccessText(access));
  if (log.Dropped() != 0) lines.push_back(fmt::format("... {} further accesses not kept (log full)", log.Dropped()));
  return lines;
}

}  // namespace platform
