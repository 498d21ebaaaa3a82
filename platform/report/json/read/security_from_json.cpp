/*
 * Rebuilds the security summary from its array, keeping the order of the items and of the deciding
 * values inside each.
 */
#include "platform/report/json/read/section_from_json.h"

namespace platform {

SecurityReport SecurityFromJson(const JsonField& security) {
  SecurityReport report;
  for (const JsonField& entry : security.Items()) {
    // The last member starts empty and is filled below; braces evaluate left to right, so a wrong
    // key is refused before a wrong title.
    SecurityItemReport item{entry["key"].String(), entry["title"].String(),
                            entry["verdict"].Named(SecurityVerdict::Open, SecurityVerdictName), entry["reason"].String(),
                            {}};
    for (const JsonField& value : entry["deciding"].Items())
      item.deciding.push_back({value["name"].String(), value["value"].String()});
    report.items.push_back(std::move(item));
  }
  return report;
}

}  // namespace platform
