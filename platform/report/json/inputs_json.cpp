#include "platform/report/json/inputs_json.h"

#include <fmt/format.h>

namespace platform {

using json = nlohmann::ordered_json;

json InputsToJson(const ReportInputs& inputs) {
  json scenarios = json::array();
  for (const ScenarioInput& scenario : inputs.scenarios) scenarios.push_back({{"path", scenario.path}, {"sha256", scenario.sha256}});
  return {{"version", inputs.version},
          {"build", inputs.build.empty() ? json(nullptr) : json(inputs.build)},
          {"moduleImage", {{"sha256", inputs.moduleImageSha256}, {"standIn", inputs.moduleImageIsStandIn}}},
          {"scenarios", scenarios},
          {"variables", inputs.variables ? json(*inputs.variables) : json(nullptr)},
          {"sets", inputs.sets},
          {"ranImage", inputs.image ? json{{"path", inputs.image->path},
                                           {"sha256", inputs.image->sha256},
                                           {"loadAddress", fmt::format("0x{:08X}", inputs.image->loadAddress)}}
                                    : json(nullptr)}};
}

json DiffInputsToJson(const ValueDifference<ReportInputs>& inputs) {
  return {{"before", InputsToJson(inputs.before)}, {"after", InputsToJson(inputs.after)}};
}

}  // namespace platform
