#include "platform/report/json/security_json.h"

namespace platform {

nlohmann::ordered_json SecurityItemToJson(const SecurityItemReport& item) {
  nlohmann::ordered_json deciding = nlohmann::ordered_json::array();
  for (const SecurityValueReport& value : item.deciding) deciding.push_back({{"name", value.name}, {"value", value.value}});
  return {{"key", item.key},
          {"title", item.title},
          {"verdict", SecurityVerdictName(item.verdict)},
          {"reason", item.reason},
          {"deciding", deciding}};
}

nlohmann::ordered_json SecurityToJson(const SecurityReport& report) {
  nlohmann::ordered_json items = nlohmann::ordered_json::array();
  for (const SecurityItemReport& item : report.items) items.push_back(SecurityItemToJson(item));
  return items;
}

}  // namespace platform
