/*
 * Finds the post-memory interrupt block by name and copies its packed entries into a report, then
 * renders pins and entries as text. Decoding reads only the block's bytes, and
 * PciInterruptEntryText relies on PciInterruptPinText for the pin.
 */
#include "platform/report/model/pci_interrupt_report.h"

#include <fmt/format.h>

#include "module/pi/pch_interrupt_block.h"

namespace platform {
namespace {

// PCI's "unknown or not connected" interrupt line.
constexpr uint8_t NoLine = 0xFF;

}  // namespace

PciInterruptReport DecodePciInterrupts(const PolicyReport& policy) {
  PciInterruptReport report;
  const PolicyBlockReport* const block = policy.FindBlock(PolicyStage::PostMem, "PchInterruptBlock");
  // The size must exceed the index of the count byte before that byte is read; a shorter block
  // reports as not found, with no entries.
  if (block == nullptr || block->bytes.size() <= PchInterruptEntryCount) return report;
  const std::vector<uint8_t>& bytes = block->bytes;
  report.blockFound = true;
  report.count = bytes[PchInterruptEntryCount];
  // The second condition stops at the first entry that would run past the block, so entries can be
  // shorter than the stored count.
  for (size_t j = 0; j < report.count && PchInterruptEntryOffset(j) + PchInterruptEntrySize <= bytes.size(); ++j) {
    const uint8_t* const entry = bytes.data() + PchInterruptEntryOffset(j);
    report.entries.push_back({entry[PchInterruptEntryDevice], entry[PchInterruptEntryFunction],
                              entry[PchInterruptEntryPin], entry[PchInterruptEntryLine]});
  }
  return report;
}

std::string PciInterruptPinText(uint8_t pin) {
  if (pin >= 1 && pin <= 4) return fmt::format("INT{}", static_cast<char>('A' + pin - 1));
  if (pin == 0) return "none";
  return fmt::format("0x{:02X}", pin);
}

std::string PciInterruptEntryText(const PciInterruptEntryReport& entry) {
  return fmt::format("0x{:02X}.{} {} {}", entry.device, entry.function, PciInterruptPinText(entry.pin),
                     entry.line == NoLine ? std::string("no line") : fmt::format("line {}", entry.line));
}

}  // namespace platform
