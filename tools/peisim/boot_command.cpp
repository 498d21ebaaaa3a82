#include "tools/peisim/boot_command.h"

#include <fstream>
#include <memory>

#include "platform/boot/boot_runner.h"
#include "platform/report/report_json.h"
#include "platform/report/report_text.h"
#include "tools/peisim/board_options.h"
#include "tools/peisim/module_map.h"
#include "tools/peisim/option_checks.h"
#include "tools/peisim/output_file.h"

namespace peisim {
namespace {

struct BootCommandOptions {
  BoardOptions board;
  std::string format = "text";
  bool trace = false;
  std::string output;
};

void RunBoot(const BootCommandOptions& options, CommandContext& context) {
  const platform::BoardDescription board = BuildBoard(options.board);
  platform::BootOptions bootOptions;
  bootOptions.trace = options.trace;
  const platform::BootReport report = platform::Boot(board, LinkedModuleImage(), bootOptions);

  const std::string text =
      options.format == "json" ? platform::ReportToJson(report).dump(2) + "\n" : platform::ReportToText(report);
  WriteOutput(options.output, text, context.out);
  context.exitStatus = ExitSuccess;
}

}  // namespace

void AddBootCommand(CLI::App& app, CommandContext& context) {
  auto options = std::make_shared<BootCommandOptions>();
  CLI::App* command = app.add_subcommand("boot", "boot the default board (changed by a scenario and --set) and report");
  AddBoardOptions(*command, options->board);
  command->add_option("--format", options->format, "report format")->check(CLI::IsMember({"text", "json"}));
  command->add_flag("--trace", options->trace, "include the hardware access log")
      ->check(FlagValue())
      ->multi_option_policy(CLI::MultiOptionPolicy::Throw);
  command->add_option("--output", options->output, "write the report to this file instead of standard output")
      ->check(FileName());
  command->callback([options, &context] { RunBoot(*options, context); });
}

}  // namespace peisim
