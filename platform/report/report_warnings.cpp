/*
 * Finds the records that ran out of room during a boot and renders them as text or JSON.
 * CaptureWarnings reads the counters of the access log, the guest error log and the flash window,
 * and the other functions work on the resulting list alone, so they need no machine.
 */
#include "platform/report/report_warnings.h"

#include <fmt/format.h>

#include "platform/devices/flash_window.h"
#include "platform/machine/machine.h"
#include "platform/report/report_format.h"

namespace platform {

std::vector<ReportWarning> CaptureWarnings(const Machine& machine, const FlashWindow* flash) {
  // Filled in a fixed order, so the same cuts give the same list in two boots. It stays empty when
  // nothing was cut.
  std::vector<ReportWarning> warnings;
  // The log counts what finds no room whether or not it keeps the records, so an untraced boot
  // warns exactly when --trace would have printed a cut log.
  if (const AccessLog& log = machine.Log(); log.Dropped() != 0)
    warnings.push_back({"access-log-full", "the hardware access log (--trace)", log.Capacity(), log.Dropped()});
  if (const GuestErrorLog& errors = machine.GuestErrors(); errors.Dropped() != 0)
    warnings.push_back({"guest-errors-full", "the accesses a real device would not accept", GuestErrorLog::Capacity,
                        errors.Dropped()});
  // The flash window counts every outside read but keeps a limited number, so the cut is the
  // difference: with room for 8 and 11 counted, 3 were cut. An exactly full record lost nothing
  // and gives no warning. A null flash skips the check.
  if (flash != nullptr && flash->OutsideReadCount() > FlashWindow::KeptOutsideReads)
    warnings.push_back({"flash-reads-kept", "the flash reads outside every volume kept with their address",
                        FlashWindow::KeptOutsideReads, flash->OutsideReadCount() - FlashWindow::KeptOutsideReads});
  return warnings;
}

std::string WarningText(const ReportWarning& warning) {
  return fmt::format("{}: {} held {} entries; {} more were not kept", warning.kind, warning.what, warning.capacity,
                     warning.cut);
}

std::vector<std::string> WarningTexts(const std::vector<ReportWarning>& warnings) {
  std::vector<std::string> texts;
  for (const ReportWarning& warning : warnings) texts.push_back(WarningText(warning));
  return texts;
}

std::string WarningsToText(const std::vector<ReportWarning>& warnings) {
  std::string out;
  // No warnings give an empty text without a heading, so a caller can append the result
  // unconditionally.
  if (warnings.empty()) return out;
  Section(out, "Warnings (records a capacity cut short)");
  for (const ReportWarning& warning : warnings) Line(out, "  {}", WarningText(warning));
  return out;
}

nlohmann::ordered_json WarningsToJson(const std::vector<ReportWarning>& warnings) {
  // Created as an array explicitly, so that no warnings give [] and not null.
  nlohmann::ordered_json out = nlohmann::ordered_json::array();
  for (const ReportWarning& warning : warnings)
    out.push_back({{"kind", warning.kind}, {"what", warning.what}, {"capacity", warning.capacity}, {"cut", warning.cut}});
  return out;
}

}  // namespace platform
