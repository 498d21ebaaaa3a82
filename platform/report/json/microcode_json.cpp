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
          {"revision", Hex(header.revision)},
          {"date", Hex(header.date)},
          {"signature", Hex(header.signature)},
          {"platformFlags", Hex(header.flags & 0xFF)},
          {"flags", Hex(header.flags)},
          {"dataSize", Hex(header.dataSize)},
          {"totalSize", Hex(header.totalSize)},
          {"checksumValid", Optional(header.checksumValid)},
          {"extendedCount", header.extendedChecksumValid ? json(header.extendedCount) : json(nullptr)},
          {"extendedChecksumValid", Optional(header.extendedChecksumValid)}};
}

}  // namespace

nlohmann::ordered_json MicrocodeToJson(const MicrocodeReport& microcode) {
  json out;
  if (microcode.patch) {
    const MicrocodePatchReport& patch = *microcode.patch;
    out["patch"] = {{"address", Hex(patch.address)},
                    {"size", patch.size ? json(Hex(*patch.size)) : json(nullptr)},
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
