#include "tools/peisim/board_option_inputs.h"


#include <span>
#include <vector>

#include "platform/board/input_file.h"
#include "platform/board/module_image.h"
#include "platform/text/sha256_text.h"
#include "tools/peisim/program_build.h"

namespace peisim {
namespace {

// Read again after the loader: a scenario is small, and the digest is of the text the user gave.
platform::ScenarioInput Scenario(const std::string& path, const char* option) {
  const std::string text = platform::ReadInputFile(path, option, size_t{16} << 20, "16 MiB");
  return {path, platform::Sha256Hex({reinterpret_cast<const uint8_t*>(text.data()), text.size()})};
}

platform::ReportInputs ProgramInputs() {
  platform::ReportInputs inputs;
  inputs.version = ProgramVersion();
  inputs.build = ProgramBuildId();
  inputs.moduleImageSha256 = platform::Sha256Hex(platform::ModuleImage());
  inputs.moduleImageIsStandIn = !platform::ModuleImageIsLinked();
  return inputs;
}

void AddOptions(platform::ReportInputs& inputs, const BoardOptions& options) {
  if (!options.scenario.empty()) inputs.scenarios.push_back(Scenario(options.scenario, "--scenario"));
  if (!options.variables.empty()) inputs.variables = options.variables;
  inputs.sets = options.sets;
}

}  // namespace

platform::ReportInputs BootReportInputs(const BoardOptions& options) {
  platform::ReportInputs inputs = ProgramInputs();
  AddOptions(inputs, options);
  return inputs;
}

platform::ReportInputs BaseReportInputs(const std::string& base) {
  platform::ReportInputs inputs = ProgramInputs();
  if (!base.empty()) inputs.scenarios.push_back(Scenario(base, "--base"));
  return inputs;
}

platform::ReportInputs ChangedReportInputs(const std::string& base, const BoardOptions& options) {
  platform::ReportInputs inputs = BaseReportInputs(base);
  AddOptions(inputs, options);
  return inputs;
}

}  // namespace peisim
