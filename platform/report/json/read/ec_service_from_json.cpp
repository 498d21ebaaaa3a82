#include "platform/report/json/read/section_from_json.h"

#include <fmt/format.h>

#include "module/pi/ec_service.h"
#include "platform/report/json/ec_service_json.h"
#include "platform/text/number_text.h"

namespace platform {
namespace {

BoardDescription::EcCall CallOf(const JsonField& field) {
  using Kind = BoardDescription::EcCall::Kind;
  const std::string text = field.String();
  if (text == "read") return {Kind::Read, 0};
  for (const auto& [prefix, kind] : {std::pair{"cmd ", Kind::Command}, std::pair{"data ", Kind::Data}}) {
    if (!text.starts_with(prefix)) continue;
    const ParsedNumber byte = ParseNumber(std::string_view(text).substr(std::string_view(prefix).size()));
    if (byte.problem.empty() && byte.value <= 0xFF) return {kind, static_cast<uint8_t>(byte.value)};
  }
  field.Refuse(fmt::format("\"{}\" is not an EC call (\"cmd 0xNN\", \"data 0xNN\" or \"read\")", text));
}

}  // namespace

EcServiceReport EcServiceFromJson(const JsonField& ecService, const PolicyReport& policy) {
  EcServiceReport report;
  if (ecService.IsNull()) return report;
  report.blockFound = true;
  report.service = ecService["service"].Number<uint32_t>();
  if (const PolicyBlockReport* block = policy.FindBlock(PolicyStage::PostMem, "EcServiceBlock"))
    if (const CodeReference* code = CodeReferenceAt(block->codeReferences, EcBlockService)) report.serviceCode = *code;
  const std::optional<JsonField> name = ecService.Optional("serviceName");
  if (name.has_value() != report.serviceCode.has_value() || (name && name->String() != report.serviceCode->symbol))
    (name ? *name : ecService).Refuse("the service routine's name is not the one EcServiceBlock's code references give");
  const JsonField markers = ecService["markers"];
  const std::vector<JsonField> pair = markers.Items();
  if (pair.size() != 2) markers.Refuse(fmt::format("expected 2 markers, got {}", pair.size()));
  report.markerA = pair[0].Number<uint8_t>();
  report.markerB = pair[1].Number<uint8_t>();
  report.reserved = ecService["reserved"].Number<uint32_t>();
  report.hashedWord = ecService["tableWord"].Number<uint32_t>();
  report.hashedValue = ecService["tableValue"].Number<uint64_t>();
  report.digest = ecService["digest"].Bytes();
  if (const std::optional<JsonField> length = ecService.Optional("tableLength")) report.tableLength = length->Number<uint32_t>();
  if (const std::optional<JsonField> digest = ecService.Optional("tableDigest")) report.tableDigest = digest->Bytes();
  report.check = ecService["digestCheck"].Named(EcDigestCheck::LengthPastHob, EcDigestCheckKey);
  for (const JsonField& entry : ecService["calls"].Items()) {
    EcServiceCall call{CallOf(entry["call"]), entry["status"].Status(), 0xFF};
    // A saved report gives only a successful read's byte; the routine's untouched preset stands
    // for the others.
    if (const std::optional<JsonField> result = entry.Optional("result")) call.result = result->Number<uint8_t>();
    report.calls.push_back(call);
  }
  return report;
}

}  // namespace platform
