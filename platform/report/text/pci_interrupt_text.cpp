/*
 * Lists the entries of the PCI interrupt block in the order the report holds them, or says that no
 * block was found.
 */
#include "platform/report/text/pci_interrupt_text.h"

#include "platform/report/text/report_format.h"

namespace platform {

std::string PciInterruptsToText(const PciInterruptReport& report) {
  std::string out;
  Section(out, "PCI interrupts (PchInterruptBlock)");
  if (!report.blockFound) {
    Line(out, "  (no PchInterruptBlock in the post-memory table)");
    return out;
  }
  // The claimed count is mentioned just when it exceeds the entries held; the list below follows
  // the entries held.
  if (report.entries.size() < report.count)
    Line(out, "  {} entries claimed, {} in the block", report.count, report.entries.size());
  if (report.entries.empty()) Line(out, "  no entries");
  for (const PciInterruptEntryReport& entry : report.entries) Line(out, "  {}", PciInterruptEntryText(entry));
  return out;
}

}  // namespace platform
