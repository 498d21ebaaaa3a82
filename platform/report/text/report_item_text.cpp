/*
 * Puts one report item into words on one line, with an overload per item type, so that callers can
 * describe lists of different items the same way. The result carries no indent or newline; the
 * caller adds them. Most overloads format fields directly, while some pass on to the text helpers
 * of their item.
 */
#include "platform/report/text/report_item_text.h"

#include <fmt/format.h>

#include "module/pi/pei_services_table.h"
#include "platform/report/text/gpio_text.h"
#include "platform/text/guid_text.h"
#include "platform/text/hex_text.h"

namespace platform {

// The GUID and name follow just for a HOB that has a GUID.
std::string DescribeItem(const HobReport& hob) {
  return hob.guid ? fmt::format("type {} length {} {}", hob.type, hob.length, Named(hob.name, *hob.guid))
                  : fmt::format("type {} length {}", hob.type, hob.length);
}
std::string DescribeItem(const PpiReport& ppi) { return Named(ppi.name, ppi.guid); }
std::string DescribeItem(const NotificationReport& n) {
  // The dispatch flag alone decides the word; a descriptor without it counts as a callback.
  return fmt::format("{} -> {} ({})", Named(n.name, n.guid), n.callback,
                     (n.flags & EFI_PEI_PPI_DESCRIPTOR_NOTIFY_DISPATCH) != 0 ? "dispatch" : "callback");
}
// The token space is printed when the write names one, since a token number is not unique across
// spaces.
std::string DescribeItem(const PcdWriteReport& write) {
  return write.tokenSpace ? fmt::format("token {} = 0x{:X} (token space {})", write.token, write.value,
                                        GuidText(*write.tokenSpace))
                          : fmt::format("token {} = 0x{:X}", write.token, write.value);
}
std::string DescribeItem(const MsrWriteReport& write) { return fmt::format("0x{:X} = 0x{:016X}", write.index, write.value); }
std::string DescribeItem(const CallbackStatusReport& run) { return fmt::format("{} {}", run.callback, StatusName(run.status)); }
// A bare uint32_t is taken for a POST code, so another kind of number needs a type of its own to
// get other words.
std::string DescribeItem(uint32_t postCode) { return fmt::format("0x{:04X}", postCode); }
std::string DescribeItem(const std::string& text) { return text; }
std::string DescribeItem(const GpioPadReport& pad) { return GpioPadRow(pad); }
std::string DescribeItem(const PciInterruptEntryReport& entry) { return PciInterruptEntryText(entry); }
std::string DescribeItem(const GpioLockCounts& counts) {
  return fmt::format("{} configuration-locked, {} not", counts.locked, counts.unlocked);
}
std::string DescribeItem(const SubsystemIdReport& entry) { return fmt::format("{} {}", entry.function, SubsystemIdText(entry)); }
std::string DescribeItem(const HookReport& hook) {
  // For a hook that was not called the status and value are left out, so they cannot be mistaken
  // for results.
  return hook.called ? fmt::format("{}, value 0x{:08X}", StatusName(hook.status), hook.value) : "(not called)";
}
std::string DescribeItem(const ExtractionHandlerReport& handler) {
  return fmt::format("{}: decode {}, get-info {}", Named(handler.guidName, handler.guid), handler.decode, handler.getInfo);
}
// Follows the call through its stages and returns at the one where it stopped: finding a handler,
// get-info, memory for the buffers, decode. The text so far is kept, so the line shows how far the
// call came.
std::string DescribeItem(const ExtractionCallReport& call) {
  std::string text = fmt::format("file {}: section {}, {} header, {} bytes", Named(call.fileName, call.file),
                                 Named(call.sectionName, call.section), call.largeHeader ? "large" : "normal",
                                 call.inputSize);
  if (!call.handlerFound) return text + fmt::format(": no handler, {}", StatusName(call.status));
  text += fmt::format(": {} {}", call.getInfo, StatusName(call.getInfoStatus));
  // The sizes and attributes are get-info's output, so they are printed just after it succeeded.
  if (EFI_ERROR(call.getInfoStatus)) return text;
  // The width of six counts the "0x": attributes 1 print as 0x0001.
  text += fmt::format(" (output {} bytes, scratch {} bytes, attributes {:#06x})", call.outputSize, call.scratchSize,
                      call.attributes);
  // The status here is that of the whole call, as decode has none of its own.
  if (!call.decodeCalled) return text + fmt::format(", no memory for the output and scratch: {}", StatusName(call.status));
  return text + fmt::format(", {} {}", call.decode, StatusName(call.decodeStatus));
}
std::string DescribeItem(const EcServiceCall& call) {
  // The answer byte is shown just for a call that counts as answered.
  const bool read = call.Answered();
  return fmt::format("{}: {}{}", EcCallText(call.call), StatusName(call.status),
                     read ? fmt::format(", answer 0x{:02X}", call.result) : "");
}
std::string DescribeItem(const CrashLogEntryReport& copy) {
  // Having no first bytes is shown as a copy outside permanent memory, not as an empty dump.
  return fmt::format("copy at 0x{:08X}, {} bytes, first bytes {}", copy.address, copy.size,
                     copy.firstBytes.empty() ? "(outside permanent memory)" : HexBytes(copy.firstBytes));
}

}  // namespace platform
