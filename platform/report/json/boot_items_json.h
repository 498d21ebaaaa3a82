// The boot report's records of what the module did (HOBs, PPIs, notifications, PCD and MSR writes,
// POST codes, the hook), one printer per item, shared by the boot report and the comparison so
// that an item has one form in both.
#pragma once

#include <nlohmann/json.hpp>

#include "platform/report/model/boot_report.h"

namespace platform {

nlohmann::ordered_json HobToJson(const HobReport& hob);
nlohmann::ordered_json PpiToJson(const PpiReport& ppi);
nlohmann::ordered_json NotificationToJson(const NotificationReport& notification);
nlohmann::ordered_json PcdWriteToJson(const PcdWriteReport& write);
nlohmann::ordered_json MsrWriteToJson(const MsrWriteReport& write);
nlohmann::ordered_json PostCodeToJson(uint32_t code);
nlohmann::ordered_json HookToJson(const HookReport& hook);
// {"entry": status or null, then each callback's status by its name, in the order they ran}.
nlohmann::ordered_json StatusesToJson(const BootReport& report);

// An array of each item's form.
template <typename Item, typename Printer>
nlohmann::ordered_json ItemsToJson(const std::vector<Item>& items, Printer printer) {
  nlohmann::ordered_json out = nlohmann::ordered_json::array();
  for (const Item& item : items) out.push_back(printer(item));
  return out;
}

}  // namespace platform
