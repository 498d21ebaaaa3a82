#include "platform/report/json/board_inputs_json.h"

namespace platform {

void WriteBoardInputs(JsonWriter& out, const BoardInputsReport& inputs) {
  out.ArrayOf(inputs, [](JsonWriter& out, const BoardInputReport& input) {
    out.BeginObject().Field("input", input.input).Field("value", input.value).Field("read", input.read).EndObject();
  });
}

nlohmann::ordered_json BoardInputsToJson(const BoardInputsReport& inputs) {
  return WrittenTree([&](JsonWriter& out) { WriteBoardInputs(out, inputs); });
}

}  // namespace platform
