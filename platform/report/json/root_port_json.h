// The root ports for machines: the report's key "rootPorts", one object per port in port order:
// {"port", "present", "function", "link" (the root-port: form's name), "flag" (null without the
// block), "checks": [{"bus", "found" ("at once", "after retrain", "after speed change",
// "after second retrain", "never"), "costUs", "returned"}]}.
#pragma once

#include <nlohmann/json.hpp>
#include <vector>

#include "platform/report/model/root_port_report.h"
#include "platform/report/json/json_writer.h"

namespace platform {

void WriteRootPort(JsonWriter& out, const RootPortReport& port);
void WriteRootPorts(JsonWriter& out, const std::vector<RootPortReport>& ports);

nlohmann::ordered_json RootPortToJson(const RootPortReport& port);
nlohmann::ordered_json RootPortsToJson(const std::vector<RootPortReport>& ports);

}  // namespace platform
