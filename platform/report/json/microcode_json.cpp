#include "platform/report/json/microcode_json.h"

#include "platform/text/number_text.h"

namespace platform {
namespace {

using json = nlohmann::ordered_json;

template <typename T>
json Optional(const std::optional<T>& value) {
  return value ? json(*value) : json(nullptr);
}

json HeaderToJson(const MicrocodeHeaderReport& header) {
  return {{"headerVersion", header.headerVersion},
          {"revision", FixedHex(header.revision, 8)},
          {"date", FixedHex(header.date, 8)},
          {"signature", FixedHex(header.signature, 8)},
          {"platformFlags", FixedHex(header.flags & 0xFF, 2)},
          {"flags", FixedHex(header.flags, 8)},
          {"dataSize", header.dataSize},
          {"totalSize", header.totalSize},
          {"checksumValid", Optional(header.checksumValid)},
          {"extendedCount", header.extendedChecksumValid ? json(header.extendedCount) : json(nullptr)},
          {"extendedChecksumValid", Optional(header.extendedChecksumValid)}};
}

}  // namespace

nlohmann::ordered_json MicrocodeToJson(const MicrocodeReport& microcode) {
  json out;
  if (microcode.patch) {
    const MicrocodePatchReport& patch = *microcode.patch;
    // Tokens 5 and 6 are 64-bit settings.
    out["patch"] = {{"address", FixedHex(patch.address, 16)},
                    {"size", patch.size ? json(*patch.size) : json(nullptr)},
                    {"header", patch.header ? HeaderToJson(*patch.header) : json(nullptr)}};
  } else {
    out["patch"] = nullptr;
  }
  if (microcode.powerInfoHob) {
    const CpuPowerInfoReport& hob = *microcode.powerInfoHob;
    json ratios = json::array();
    for (const uint8_t ratio : hob.turboRatios) ratios.push_back(ratio);
    out["cpuPowerInfoHob"] = {{"present", hob.present},         {"powerUnit", hob.powerUnit},
                              {"timeUnit", hob.timeUnit},       {"powerLimit1", hob.powerLimit1},
                              {"powerLimit2", hob.powerLimit2}, {"timeWindow1", hob.timeWindow1},
                              {"turboRatios", ratios},          {"currentLimit", hob.currentLimit},
                              {"aes", hob.aes}};
  } else {
    out["cpuPowerInfoHob"] = nullptr;
  }
  return out;
}

}  // namespace platform
