#include "platform/report/capture/warnings_capture.h"

#include "platform/devices/flash_window.h"
#include "platform/machine/machine.h"

namespace platform {

std::vector<ReportWarning> CaptureWarnings(const Machine& machine, const FlashWindow* flash) {
  std::vector<ReportWarning> warnings;
  // The log counts what finds no room whether or not it keeps the records, so an untraced boot
  // warns exactly when --trace would have printed a cut log.
  if (const AccessLog& log = machine.Log(); log.Dropped() != 0)
    warnings.push_back({"access-log-full", "the hardware access log (--trace)", log.Capacity(), log.Dropped()});
  if (const GuestErrorLog& errors = machine.GuestErrors(); errors.Dropped() != 0)
    warnings.push_back({"guest-errors-full", "the accesses a real device would not accept", GuestErrorLog::Capacity,
                        errors.Dropped()});
  if (flash != nullptr && flash->OutsideReadCount() > FlashWindow::KeptOutsideReads)
    warnings.push_back({"flash-reads-kept", "the flash reads outside every volume kept with their address",
                        FlashWindow::KeptOutsideReads, flash->OutsideReadCount() - FlashWindow::KeptOutsideReads});
  return warnings;
}

}  // namespace platform
