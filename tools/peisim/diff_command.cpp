#include "tools/peisim/diff_command.h"

#include <memory>
#include <optional>

#include "platform/board/default_board.h"
#include "platform/board/input_error.h"
#include "platform/board/set_option.h"
#include "platform/boot/boot_runner.h"
#include "platform/report/diff/report_diff.h"
#include "platform/report/diff/report_diff_html.h"
#include "platform/report/diff/report_diff_json.h"
#include "platform/report/diff/report_diff_text.h"
#include "platform/report/json/read/report_from_json.h"
#include "tools/peisim/board_options.h"
#include "tools/peisim/command_help.h"
#include "tools/peisim/module_image_option.h"
#include "tools/peisim/module_map.h"
#include "tools/peisim/option_checks.h"
#include "tools/peisim/output_file.h"
#include "tools/peisim/output_formats.h"
#include "tools/peisim/board_option_inputs.h"

namespace peisim {
namespace {

struct DiffCommandOptions {
  std::string base;
  std::string baseReport;  // a saved JSON report in place of the base boot
  BoardOptions changes;
  std::string report;      // a saved JSON report in place of the changed boot
  std::string format = TextFormat;
  std::string output;
  bool exitCode = false;
  std::string image;       // a module image file both boots run instead of the compiled module
  std::string otherImage;  // one the changed boot runs instead
};

// Runs one side; an image is loaded for its boot alone, since every image boot places its image
// at the one load address.
platform::BootReport BootSide(const platform::BoardDescription& board, const std::string& image) {
  const BootedModule module(image);
  platform::BootReport report = platform::Boot(board, module.Module());
  report.inputs.image = module.Input();
  return report;
}

platform::BootReport SavedReport(const char* option, const std::string& path) {
  try {
    return platform::ReadReportFile(path);
  } catch (const platform::InputError& error) {
    throw platform::InputError(std::string(option) + ": " + error.what());
  }
}

// Both boards are built, both saved reports read, and bad scenarios, --set changes or reports
// refused, before either boot runs.
void RunDiff(const DiffCommandOptions& options, CommandContext& context) {
  platform::BoardDescription base = platform::DefaultBoard();
  if (!options.base.empty()) ApplyScenarioOption(base, "--base", options.base);
  platform::BoardDescription changed = base;
  ApplyBoardOptions(changed, options.changes);
  std::optional<platform::BootReport> baseReport, changedReport;
  if (!options.baseReport.empty()) baseReport = SavedReport("--base-report", options.baseReport);
  if (!options.report.empty()) changedReport = SavedReport("--report", options.report);

  if (!baseReport) {
    baseReport = BootSide(base, options.image);
    const std::optional<platform::ImageInput> ran = baseReport->inputs.image;
    baseReport->inputs = BaseReportInputs(options.base);
    baseReport->inputs.image = ran;
  }
  if (!changedReport) {
    changedReport = BootSide(changed, options.otherImage.empty() ? options.image : options.otherImage);
    const std::optional<platform::ImageInput> ran = changedReport->inputs.image;
    changedReport->inputs = ChangedReportInputs(options.base, options.changes);
    changedReport->inputs.image = ran;
  }
  const platform::ReportDiff diff = platform::DiffReports(*baseReport, *changedReport);

  const std::string text = options.format == JsonFormat ? platform::ReportDiffToJson(diff).dump(2) + "\n"
                           : options.format == HtmlFormat ? platform::ReportDiffToHtml(diff)
                                                          : platform::ReportDiffToText(diff);
  WriteOutput("--output", options.output, text, context.out);
  context.exitStatus = options.exitCode && !diff.Empty() ? ExitFailure : ExitSuccess;
}

}  // namespace

void AddDiffCommand(CLI::App& app, CommandContext& context) {
  auto options = std::make_shared<DiffCommandOptions>();
  CLI::App* command = app.add_subcommand(
      "diff",
      "boot a base board and the same board with a scenario and --set changes, and print what differs; "
      "either side may be a saved report (peisim boot --format json) instead of a boot "
      "(exit status 0 whether or not the reports differ, unless --exit-code)");
  CLI::Option* base =
      command->add_option("--base", options->base, "TOML scenario file applied to the default board for the base boot")
          ->type_name(FileValue)
          ->check(FileName());
  command
      ->add_option("--base-report", options->baseReport,
                   "saved JSON report (peisim boot --format json) taken as the base instead of booting it; "
                   "the other side is a boot of the default board with --scenario and --set, or --report")
      ->type_name(FileValue)
      ->check(FileName())
      ->excludes(base);
  CLI::Option* report =
      command
          ->add_option("--report", options->report,
                       "saved JSON report taken as the changed side instead of booting it, e.g. the same scenario "
                       "booted by another build of peisim")
          ->type_name(FileValue)
          ->check(FileName());
  command->add_option("--scenario", options->changes.scenario, "TOML scenario file applied on top of the base board")
      ->type_name(FileValue)
      ->check(FileName())
      ->excludes(report);
  AddVariablesOption(*command, options->changes,
                     "directory of variables in the Linux efivarfs layout applied on top of the base board, "
                     "after the scenario")
      ->excludes(report);
  command->add_option("--set", options->changes.sets, "change applied after the scenario (repeatable), e.g. Setup[0x2E]=2")
      ->type_name(ChangeValue)
      ->expected(1)
      ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll)
      ->excludes(report);
  command->add_option("--image", options->image, "module image file (module.efi or module.ffs) the boots run "
                                                  "instead of the module compiled into peisim")
      ->type_name(FileValue)
      ->check(FileName());
  command->add_option("--other-image", options->otherImage,
                      "module image file the other boot runs (the base boot runs --image, or the compiled module): "
                      "two builds of the module on one board")
      ->type_name(FileValue)
      ->check(FileName())
      ->excludes(report);
  command->add_option("--format", options->format, "difference format (html: one self-contained page)")
      ->check(CLI::IsMember(ReportFormats()));
  command->add_option("--output", options->output, "write the difference to this file instead of standard output")
      ->type_name(FileValue)
      ->check(FileName());
  command->add_flag("--exit-code", options->exitCode,
                    "exit with status 1 when the reports differ and 0 when they do not, as diff does")
      ->check(FlagValue());
  SetCommandHelp(*command, "peisim diff --set 'Cpu.d[0x32]=40000' --exit-code",
                 {{ExitSuccess, "the difference was written (and, with --exit-code, the boots do not differ)"},
                  {ExitFailure, "with --exit-code: the boots differ"},
                  {ExitBadInput, BadInputMeaning}});
  command->callback([options, &context] { RunDiff(*options, context); });
}

}  // namespace peisim
