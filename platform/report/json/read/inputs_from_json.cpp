#include "platform/report/json/read/section_from_json.h"

#include <fmt/format.h>

namespace platform {

ReportInputs InputsFromJson(const JsonField& report) {
  if (const JsonField schema = report["schema"]; schema.Number<uint32_t>() != ReportSchemaVersion)
    schema.Refuse(fmt::format("layout version {}; this peisim reads version {}", schema.Number<uint32_t>(),
                              ReportSchemaVersion));
  const JsonField inputs = report["inputs"];
  ReportInputs out;
  out.version = inputs["version"].String();
  if (const std::optional<JsonField> build = inputs.Optional("build")) out.build = build->String();
  const JsonField image = inputs["moduleImage"];
  out.moduleImageSha256 = image["sha256"].String();
  out.moduleImageIsStandIn = image["standIn"].Bool();
  for (const JsonField& scenario : inputs["scenarios"].Items())
    out.scenarios.push_back({scenario["path"].String(), scenario["sha256"].String()});
  if (const std::optional<JsonField> variables = inputs.Optional("variables")) out.variables = variables->String();
  out.sets = inputs["sets"].Strings();
  if (const std::optional<JsonField> image = inputs.Optional("ranImage")) {
    out.image = ImageInput{(*image)["path"].String(), (*image)["sha256"].String(), (*image)["loadAddress"].Number<uint32_t>(), {}};
    for (const JsonField& site : (*image)["trapSites"].Items())
      out.image->trapSites.push_back({site["imageOffset"].Number<uint32_t>(), site["instruction"].String(),
                                      site["function"].String(), site["trap"].String()});
  }
  return out;
}

}  // namespace platform
