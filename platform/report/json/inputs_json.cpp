#include "platform/report/json/inputs_json.h"

#include <fmt/format.h>

namespace platform {

void WriteInputs(JsonWriter& out, const ReportInputs& inputs) {
  out.BeginObject().Field("version", inputs.version).Key("build");
  if (inputs.build.empty()) out.Value(nullptr);
  else out.Value(inputs.build);
  out.Key("moduleImage")
      .BeginObject()
      .Field("sha256", inputs.moduleImageSha256)
      .Field("standIn", inputs.moduleImageIsStandIn)
      .EndObject();
  out.Key("scenarios").ArrayOf(inputs.scenarios, [](JsonWriter& out, const ScenarioInput& scenario) {
    out.BeginObject().Field("path", scenario.path).Field("sha256", scenario.sha256).EndObject();
  });
  out.Field("variables", inputs.variables).Field("sets", inputs.sets).Key("ranImage");
  if (inputs.image)
    out.BeginObject()
        .Field("path", inputs.image->path)
        .Field("sha256", inputs.image->sha256)
        .HexField("loadAddress", inputs.image->loadAddress, 8)
        .Key("trapSites")
        .ArrayOf(inputs.image->trapSites,
                 [](JsonWriter& out, const ImageTrapSite& site) {
                   out.BeginObject()
                       .HexField("imageOffset", site.imageOffset, 8)
                       .Field("instruction", site.instruction)
                       .Field("function", site.function)
                       .Field("trap", site.trap)
                       .EndObject();
                 })
        .EndObject();
  else out.Value(nullptr);
  out.EndObject();
}

nlohmann::ordered_json InputsToJson(const ReportInputs& inputs) {
  return WrittenTree([&](JsonWriter& out) { WriteInputs(out, inputs); });
}

nlohmann::ordered_json DiffInputsToJson(const ValueDifference<ReportInputs>& inputs) {
  return {{"before", InputsToJson(inputs.before)}, {"after", InputsToJson(inputs.after)}};
}

}  // namespace platform
