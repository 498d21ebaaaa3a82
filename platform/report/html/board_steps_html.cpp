#include "platform/report/text/crash_log_text.h"
#include "platform/report/model/ec_service_report.h"
#include "platform/report/text/extraction_text.h"
#include "platform/report/text/flash_protection_text.h"
#include "platform/report/text/microcode_text.h"
#include "platform/report/model/pci_interrupt_report.h"
#include "platform/report/html/report_html_sections.h"
#include "platform/report/model/subsystem_id_report.h"

namespace platform {

// These results are one fact per line in the text report already; the page shows the same lines,
// so the two can never say different things.
std::vector<HtmlSection> BoardStepsHtml(const BootReport& report) {
  return {
      {"flash-protection", "Flash protected ranges", TextLines(FlashProtectionToText(report.flashProtection))},
      {"extraction", "Section extraction", TextLines(ExtractionToText(report.extraction))},
      {"crash-log", "Crash log", TextLines(CrashLogToText(report.crashLog))},
      {"microcode", "Microcode patch and processor power", TextLines(MicrocodeToText(report.microcode))},
      {"ec-service", "EC service block", TextLines(EcServiceToText(report.ecService))},
      {"pci-interrupts", "PCI interrupts", TextLines(PciInterruptsToText(report.pciInterrupts))},
      {"subsystem-ids", "Subsystem IDs programmed", TextLines(SubsystemIdsToText(report.subsystemIds))},
  };
}

}  // namespace platform
