#include "platform/report/json/read/section_from_json.h"

namespace platform {

BoardInputsReport BoardInputsFromJson(const JsonField& boardInputs) {
  BoardInputsReport inputs;
  for (const JsonField& entry : boardInputs.Items())
    inputs.push_back({entry["input"].String(), entry["value"].String(), entry["read"].String()});
  return inputs;
}

}  // namespace platform
