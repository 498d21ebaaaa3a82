#include "platform/report/json/lpc_json.h"

namespace platform {

nlohmann::ordered_json LpcRegisterToJson(const LpcRegisterReport& reg, unsigned bytes) {
  using json = nlohmann::ordered_json;
  const auto side = [bytes](const std::optional<uint32_t>& value) {
    return value ? json(LpcRegisterHex(*value, bytes)) : json(nullptr);
  };
  return {{"pci", side(reg.pci)}, {"mirror", side(reg.mirror)}};
}

nlohmann::ordered_json LpcToJson(const LpcDecodeReport& report) {
  nlohmann::ordered_json out;
  out["ioDecode"] = LpcRegisterToJson(report.ioDecode, 2);
  out["decodeEnables"] = LpcRegisterToJson(report.decodeEnables, 2);
  nlohmann::ordered_json ranges = nlohmann::ordered_json::array();
  for (const LpcRegisterReport& range : report.genericRanges) ranges.push_back(LpcRegisterToJson(range, 4));
  out["genericRanges"] = ranges;
  return out;
}

}  // namespace platform
