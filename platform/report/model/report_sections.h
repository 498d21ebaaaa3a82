// The sections of a boot report: one list that every printer and the comparison walk. Each format
// holds a table of its own printers, in its own order, and checks at compile time that the table
// names every section of this list exactly once, either with its printer or with the reason it
// shows the section elsewhere (the HTML glance shows the statuses, a HOB list shows a HOB the
// comparison sees nowhere else). A new section added here therefore fails to compile in every
// format until that format says how it shows it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace platform {

enum class ReportSectionId : uint8_t {
  Inputs,           // what made the report: program, module image, board, changes
  Warnings,         // records a capacity cut short: what the report cannot state in full
  BootErrors,       // stand-ins that could not do their part
  Glance,           // the page's summary of how the boot went
  Statuses,         // entry point and callbacks
  Hook,             // PlatformHook
  Security,         // what holds and what is left open
  SecurityValues,   // the board values behind each security verdict
  PostCodes,
  DebugOutput,
  Hobs,
  Ppis,
  Notifications,
  PcdWrites,
  MsrWrites,
  CacheMap,
  Lpc,
  FlashProtection,
  Gpio,
  RootPorts,
  Extraction,
  CrashLog,
  Microcode,
  Policy,
  EcService,
  Logo,
  PciInterrupts,
  Hda,
  SubsystemIds,
  GuestErrors,      // accesses a real device would not accept
  Boot,             // virtual time, deepest stack use, what the module read of the board's inputs
  Trace,            // the access log, when asked for
};

struct ReportSection {
  ReportSectionId id;
  std::string_view key;  // the page's anchor for it
};

// In the order of the enumeration: a section's place here is its value.
inline constexpr std::array ReportSections = {
    ReportSection{ReportSectionId::Inputs, "inputs"},
    ReportSection{ReportSectionId::Warnings, "warnings"},
    ReportSection{ReportSectionId::BootErrors, "boot-errors"},
    ReportSection{ReportSectionId::Glance, "glance"},
    ReportSection{ReportSectionId::Statuses, "statuses"},
    ReportSection{ReportSectionId::Hook, "hook"},
    ReportSection{ReportSectionId::Security, "security"},
    ReportSection{ReportSectionId::SecurityValues, "security-values"},
    ReportSection{ReportSectionId::PostCodes, "post-codes"},
    ReportSection{ReportSectionId::DebugOutput, "debug-output"},
    ReportSection{ReportSectionId::Hobs, "hobs"},
    ReportSection{ReportSectionId::Ppis, "ppis"},
    ReportSection{ReportSectionId::Notifications, "notifications"},
    ReportSection{ReportSectionId::PcdWrites, "pcd-writes"},
    ReportSection{ReportSectionId::MsrWrites, "msr-writes"},
    ReportSection{ReportSectionId::CacheMap, "cache-map"},
    ReportSection{ReportSectionId::Lpc, "lpc"},
    ReportSection{ReportSectionId::FlashProtection, "flash-protection"},
    ReportSection{ReportSectionId::Gpio, "gpio"},
    ReportSection{ReportSectionId::RootPorts, "root-ports"},
    ReportSection{ReportSectionId::Extraction, "extraction"},
    ReportSection{ReportSectionId::CrashLog, "crash-log"},
    ReportSection{ReportSectionId::Microcode, "microcode"},
    ReportSection{ReportSectionId::Policy, "policy"},
    ReportSection{ReportSectionId::EcService, "ec-service"},
    ReportSection{ReportSectionId::Logo, "logo"},
    ReportSection{ReportSectionId::PciInterrupts, "pci-interrupts"},
    ReportSection{ReportSectionId::Hda, "hda"},
    ReportSection{ReportSectionId::SubsystemIds, "subsystem-ids"},
    ReportSection{ReportSectionId::GuestErrors, "guest-errors"},
    ReportSection{ReportSectionId::Boot, "boot"},
    ReportSection{ReportSectionId::Trace, "trace"},
};

consteval bool SectionsInEnumerationOrder() {
  for (size_t i = 0; i < ReportSections.size(); ++i)
    if (static_cast<size_t>(ReportSections[i].id) != i) return false;
  return static_cast<size_t>(ReportSectionId::Trace) + 1 == ReportSections.size();
}
static_assert(SectionsInEnumerationOrder(), "ReportSections lists every ReportSectionId once, in its order");

constexpr std::string_view SectionKey(ReportSectionId id) { return ReportSections[static_cast<size_t>(id)].key; }

// One row of a format's table: the section and how the format shows it: either its printer, or
// (print left null) where the format shows the section instead, or why it does not. Which of the
// two a row is, is recorded when it is made, so the check below never compares a function's address,
// which a sanitizer build does not fold at compile time.
template <typename Printer>
struct SectionPrinter {
  ReportSectionId section;
  Printer print = nullptr;
  std::string_view elsewhere = {};
  bool printed = false;

  constexpr SectionPrinter(ReportSectionId shown, Printer printer) : section(shown), print(printer), printed(true) {}
  constexpr SectionPrinter(ReportSectionId shown, std::nullptr_t, std::string_view where)
      : section(shown), elsewhere(where) {}
  SectionPrinter(ReportSectionId, std::nullptr_t) = delete;  // a row says how it shows its section
};

// Every section once, each with a printer or a reason and not both: the check each format's table
// passes at compile time.
template <typename Printer, size_t N>
consteval bool NamesEverySectionOnce(const std::array<SectionPrinter<Printer>, N>& table) {
  std::array<unsigned, ReportSections.size()> seen{};
  for (const SectionPrinter<Printer>& row : table) {
    if (row.printed == !row.elsewhere.empty()) return false;
    ++seen[static_cast<size_t>(row.section)];
  }
  for (unsigned count : seen)
    if (count != 1) return false;
  return true;
}

}  // namespace platform
