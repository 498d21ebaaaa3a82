// The boot report's records of what the module did (HOBs, PPIs, notifications, PCD and MSR writes,
// POST codes, the hook), one printer per item, shared by the boot report and the comparison so
// that an item has one form in both: the report writes each item to its stream, the comparison
// takes the same item as a tree.
#pragma once

#include <nlohmann/json.hpp>

#include "platform/report/json/json_writer.h"
#include "platform/report/model/boot_report.h"

namespace platform {

void WriteHob(JsonWriter& out, const HobReport& hob);
void WritePpi(JsonWriter& out, const PpiReport& ppi);
void WriteNotification(JsonWriter& out, const NotificationReport& notification);
void WritePcdWrite(JsonWriter& out, const PcdWriteReport& write);
void WriteMsrWrite(JsonWriter& out, const MsrWriteReport& write);
void WritePostCode(JsonWriter& out, uint32_t code);
void WriteHook(JsonWriter& out, const HookReport& hook);
// {"entry": status or null, then each callback's status by its name, in the order they first ran;
// a callback that ran again shows its last status}.
void WriteStatuses(JsonWriter& out, const BootReport& report);

nlohmann::ordered_json HobToJson(const HobReport& hob);
nlohmann::ordered_json PpiToJson(const PpiReport& ppi);
nlohmann::ordered_json NotificationToJson(const NotificationReport& notification);
nlohmann::ordered_json PcdWriteToJson(const PcdWriteReport& write);
nlohmann::ordered_json MsrWriteToJson(const MsrWriteReport& write);
nlohmann::ordered_json PostCodeToJson(uint32_t code);
nlohmann::ordered_json HookToJson(const HookReport& hook);
nlohmann::ordered_json StatusesToJson(const BootReport& report);

// An array of each item's form.
template <typename Item, typename Printer>
nlohmann::ordered_json ItemsToJson(const std::vector<Item>& items, Printer printer) {
  nlohmann::ordered_json out = nlohmann::ordered_json::array();
  for (const Item& item : items) out.push_back(printer(item));
  return out;
}

}  // namespace platform
