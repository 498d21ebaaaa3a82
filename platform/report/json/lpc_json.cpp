#include "platform/report/json/lpc_json.h"

namespace platform {

void WriteLpcRegister(JsonWriter& out, const LpcRegisterReport& reg, unsigned bytes) {
  const auto side = [&out, bytes](const std::optional<uint32_t>& value) {
    if (value) out.Value(LpcRegisterHex(*value, bytes));
    else out.Value(nullptr);
  };
  out.BeginObject();
  out.Key("pci");
  side(reg.pci);
  out.Key("mirror");
  side(reg.mirror);
  out.EndObject();
}

void WriteLpc(JsonWriter& out, const LpcDecodeReport& report) {
  out.BeginObject();
  WriteLpcRegister(out.Key("ioDecode"), report.ioDecode, 2);
  WriteLpcRegister(out.Key("decodeEnables"), report.decodeEnables, 2);
  out.Key("genericRanges").BeginArray();
  for (const LpcRegisterReport& range : report.genericRanges) WriteLpcRegister(out, range, 4);
  out.EndArray().EndObject();
}

nlohmann::ordered_json LpcRegisterToJson(const LpcRegisterReport& reg, unsigned bytes) {
  return WrittenTree([&](JsonWriter& out) { WriteLpcRegister(out, reg, bytes); });
}

nlohmann::ordered_json LpcToJson(const LpcDecodeReport& report) {
  return WrittenTree([&](JsonWriter& out) { WriteLpc(out, report); });
}

}  // namespace platform
