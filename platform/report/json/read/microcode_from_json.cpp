#include "platform/report/json/read/section_from_json.h"

#include <fmt/format.h>

namespace platform {
namespace {

std::optional<bool> OptionalBool(const JsonField& parent, const char* key) {
  const std::optional<JsonField> value = parent.Optional(key);
  return value ? std::optional<bool>(value->Bool()) : std::nullopt;
}

// platformFlags is the low byte of flags.
MicrocodeHeaderReport HeaderFromJson(const JsonField& header) {
  MicrocodeHeaderReport report;
  report.headerVersion = header["headerVersion"].Number<uint32_t>();
  report.revision = header["revision"].Number<uint32_t>();
  report.date = header["date"].Number<uint32_t>();
  report.signature = header["signature"].Number<uint32_t>();
  report.flags = header["flags"].Number<uint32_t>();
  report.dataSize = header["dataSize"].Number<uint32_t>();
  report.totalSize = header["totalSize"].Number<uint32_t>();
  report.checksumValid = OptionalBool(header, "checksumValid");
  report.extendedChecksumValid = OptionalBool(header, "extendedChecksumValid");
  if (const std::optional<JsonField> count = header.Optional("extendedCount")) report.extendedCount = count->Number<uint32_t>();
  return report;
}

CpuPowerInfoReport PowerInfoFromJson(const JsonField& hob) {
  CpuPowerInfoReport report;
  report.present = hob["present"].Number<uint8_t>();
  report.powerUnit = hob["powerUnit"].Number<uint8_t>();
  report.timeUnit = hob["timeUnit"].Number<uint8_t>();
  report.powerLimit1 = hob["powerLimit1"].Number<uint16_t>();
  report.powerLimit2 = hob["powerLimit2"].Number<uint16_t>();
  report.timeWindow1 = hob["timeWindow1"].Number<uint8_t>();
  const JsonField ratios = hob["turboRatios"];
  const std::vector<JsonField> items = ratios.Items();
  if (items.size() != report.turboRatios.size())
    ratios.Refuse(fmt::format("expected {} ratios, got {}", report.turboRatios.size(), items.size()));
  for (size_t i = 0; i < items.size(); ++i) report.turboRatios[i] = items[i].Number<uint8_t>();
  report.currentLimit = hob["currentLimit"].Number<uint16_t>();
  report.aes = hob["aes"].Number<uint8_t>();
  return report;
}

}  // namespace

MicrocodeReport MicrocodeFromJson(const JsonField& microcode) {
  MicrocodeReport report;
  if (const std::optional<JsonField> patch = microcode.Optional("patch")) {
    MicrocodePatchReport entry;
    entry.address = (*patch)["address"].Number<uint64_t>();
    if (const std::optional<JsonField> size = patch->Optional("size")) entry.size = size->Number<uint64_t>();
    if (const std::optional<JsonField> header = patch->Optional("header")) entry.header = HeaderFromJson(*header);
    report.patch = entry;
  }
  if (const std::optional<JsonField> hob = microcode.Optional("cpuPowerInfoHob")) report.powerInfoHob = PowerInfoFromJson(*hob);
  return report;
}

}  // namespace platform
