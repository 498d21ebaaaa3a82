#include "platform/report/json/microcode_json.h"

namespace platform {
namespace {

void WriteHeader(JsonWriter& out, const MicrocodeHeaderReport& header) {
  out.BeginObject()
      .Field("headerVersion", header.headerVersion)
      .HexField("revision", header.revision, 8)
      .HexField("date", header.date, 8)
      .HexField("signature", header.signature, 8)
      .HexField("platformFlags", header.flags & 0xFF, 2)
      .HexField("flags", header.flags, 8)
      .Field("dataSize", header.dataSize)
      .Field("totalSize", header.totalSize)
      .Field("checksumValid", header.checksumValid)
      .Key("extendedCount");
  if (header.extendedChecksumValid) out.Value(header.extendedCount);
  else out.Value(nullptr);
  out.Field("extendedChecksumValid", header.extendedChecksumValid).EndObject();
}

}  // namespace

void WriteMicrocode(JsonWriter& out, const MicrocodeReport& microcode) {
  out.BeginObject().Key("patch");
  if (microcode.patch) {
    const MicrocodePatchReport& patch = *microcode.patch;
    // Tokens 5 and 6 are 64-bit settings.
    out.BeginObject().HexField("address", patch.address, 16).Field("size", patch.size).Key("header");
    if (patch.header) WriteHeader(out, *patch.header);
    else out.Value(nullptr);
    out.EndObject();
  } else {
    out.Value(nullptr);
  }
  out.Key("cpuPowerInfoHob");
  if (microcode.powerInfoHob) {
    const CpuPowerInfoReport& hob = *microcode.powerInfoHob;
    out.BeginObject()
        .Field("present", hob.present)
        .Field("powerUnit", hob.powerUnit)
        .Field("timeUnit", hob.timeUnit)
        .Field("powerLimit1", hob.powerLimit1)
        .Field("powerLimit2", hob.powerLimit2)
        .Field("timeWindow1", hob.timeWindow1)
        .Key("turboRatios")
        .BeginArray();
    for (const uint8_t ratio : hob.turboRatios) out.Value(ratio);
    out.EndArray().Field("currentLimit", hob.currentLimit).Field("aes", hob.aes).EndObject();
  } else {
    out.Value(nullptr);
  }
  out.EndObject();
}

nlohmann::ordered_json MicrocodeToJson(const MicrocodeReport& microcode) {
  return WrittenTree([&](JsonWriter& out) { WriteMicrocode(out, microcode); });
}

}  // namespace platform
