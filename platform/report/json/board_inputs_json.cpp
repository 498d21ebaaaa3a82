#include "platform/report/json/board_inputs_json.h"

namespace platform {

nlohmann::ordered_json BoardInputsToJson(const BoardInputsReport& inputs) {
  nlohmann::ordered_json out = nlohmann::ordered_json::array();
  for (const BoardInputReport& input : inputs)
    out.push_back({{"input", input.input}, {"value", input.value}, {"read", input.read}});
  return out;
}

}  // namespace platform
