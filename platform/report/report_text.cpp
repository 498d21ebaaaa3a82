/*
 * Renders a whole boot report as plain text by appending to one string, section by section in a
 * fixed order. The record lists from POST codes to MSR writes keep their heading when empty and
 * say "(none)", while guest errors and the trace get a heading just when the report has them. The
 * helpers above ReportToText shape headings, byte dumps and GUID names; every section goes through
 * Section, whose leading newline the final return relies on.
 */
#include "platform/report/report_text.h"

#include <fmt/format.h>

namespace platform {
namespace {

void Section(std::string& out, const char* title) { fmt::format_to(std::back_inserter(out), "\n{}\n", title); }

// The offset has at least four digits and grows wider past 0xFFFF, so later lines then shift to
// the right. The last line stops at the end of the bytes and is not padded.
std::string HexDump(const std::vector<uint8_t>& bytes, const char* indent) {
  std::string text;
  for (size_t i = 0; i < bytes.size(); i += 16) {
    fmt::format_to(std::back_inserter(text), "{}{:04X}:", indent, i);
    for (size_t j = i; j < bytes.size() && j < i + 16; ++j) fmt::format_to(std::back_inserter(text), " {:02X}", bytes[j]);
    text += '\n';
  }
  return text;
}

// The GUID is printed even when a name is known, so entries that share a name can still be told
// apart.
std::string Named(const std::string& name, const EFI_GUID& guid) {
  return name.empty() ? GuidText(guid) : fmt::format("{} ({})", name, GuidText(guid));
}

}  // namespace

std::string ReportToText(const BootReport& report) {
  std::string out;
  // Appends to out by reference and ends each call with one newline, so the formats passed to it
  // carry none.
  auto line = [&out](auto&&... args) {
    fmt::format_to(std::back_inserter(out), std::forward<decltype(args)>(args)...);
    out += '\n';
  };

  Section(out, "Statuses");
  // An entry status that was never set means the entry point did not run, which is not the same as
  // a failure status.
  line("  {:<24} {}", "entry", report.entryStatus ? StatusName(*report.entryStatus) : std::string("(not run)"));
  for (const auto& run : report.callbacks) line("  {:<24} {}", run.callback, StatusName(run.status));
  line("  {:<24} {}", "PlatformHook",
       report.hook.called ? fmt::format("{}, value 0x{:08X}", StatusName(report.hook.status), report.hook.value)
                          : std::string("(not called)"));

  Section(out, "POST codes (port 0x80)");
  if (report.postCodes.empty()) line("  (none)");
  for (uint32_t code : report.postCodes) line("  0x{:04X}", code);

  Section(out, "Debug output");
  if (report.debugLines.empty()) line("  (none)");
  for (const auto& text : report.debugLines) line("  {}", text);

  Section(out, "HOBs created by the module");
  if (report.hobs.empty()) line("  (none)");
  for (const auto& hob : report.hobs) {
    if (hob.guid)
      line("  type {} length {} {}", hob.type, hob.length, Named(hob.name, *hob.guid));
    else
      line("  type {} length {}", hob.type, hob.length);
    // Appended directly, because the dump already ends each of its lines with a newline; a HOB
    // without data adds nothing.
    out += HexDump(hob.data, "    ");
  }

  Section(out, "PPIs installed by the module");
  if (report.ppis.empty()) line("  (none)");
  for (const auto& ppi : report.ppis) line("  {}", Named(ppi.name, ppi.guid));

  Section(out, "Notifications registered by the module");
  if (report.notifications.empty()) line("  (none)");
  for (const auto& n : report.notifications)
    line("  {} -> {} ({})", Named(n.name, n.guid), n.callback,
         (n.flags & 0x40) != 0 ? "dispatch" : "callback");

  Section(out, "PCD writes");
  if (report.pcdWrites.empty()) line("  (none)");
  for (const auto& write : report.pcdWrites) {
    // The token space is named just for writes that carry one.
    if (write.tokenSpace)
      line("  token {} = 0x{:X} (token space {})", write.token, write.value, GuidText(*write.tokenSpace));
    else
      line("  token {} = 0x{:X}", write.token, write.value);
  }

  Section(out, "MSR writes");
  if (report.msrWrites.empty()) line("  (none)");
  for (const auto& write : report.msrWrites) line("  0x{:X} = 0x{:016X}", write.index, write.value);

  if (!report.guestErrors.empty()) {
    Section(out, "Accesses a real device would not accept");
    for (const auto& error : report.guestErrors) line("  {}", error);
  }

  Section(out, "Boot");
  line("  virtual time {} us, deepest stack use {} bytes", report.timeUs, report.stackBytes);

  if (report.trace) {
    Section(out, "Hardware access trace");
    for (const auto& entry : *report.trace) line("  {}", entry);
  }
  // Drops the newline that the first Section call put before "Statuses". That call is
  // unconditional, so the string is never empty here; a new first step must also begin with a
  // newline, or its first character is lost.
  return out.substr(1);
}

}  // namespace platform
