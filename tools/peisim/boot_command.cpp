#include "tools/peisim/boot_command.h"

#include <fmt/format.h>

#include <fstream>
#include <memory>

#include "platform/board/input_error.h"
#include "platform/boot/boot_runner.h"
#include "platform/report/html/blt_png.h"
#include "platform/report/html/report_html.h"
#include "platform/report/json/report_json.h"
#include "platform/report/text/report_text.h"
#include "platform/report/text/warnings_text.h"
#include "platform/text/guid_text.h"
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

struct BootCommandOptions {
  BoardOptions board;
  std::string format = TextFormat;
  bool trace = false;
  std::string output;
  std::string logo;  // PNG file for the module's BLT buffer
  bool checkSecurity = false;
  bool check = false;
  std::string image;  // a module image file to run instead of the compiled module
};

// Why --check fails the boot, one line per cause: an error status of the entry or a callback, a
// stand-in that could not install, a record a capacity cut short.
std::vector<std::string> CheckFailures(const platform::BootReport& report) {
  std::vector<std::string> causes;
  if (report.entryStatus && EFI_ERROR(*report.entryStatus))
    causes.push_back(fmt::format("the entry point returned {}", platform::StatusName(*report.entryStatus)));
  for (const platform::CallbackStatusReport& run : report.callbacks)
    if (EFI_ERROR(run.status)) causes.push_back(fmt::format("{} returned {}", run.callback, platform::StatusName(run.status)));
  if (report.hook.called && EFI_ERROR(report.hook.status))
    causes.push_back(fmt::format("PlatformHook returned {}", platform::StatusName(report.hook.status)));
  for (const std::string& error : report.bootErrors) causes.push_back("boot error: " + error);
  for (const platform::ReportWarning& warning : report.warnings) causes.push_back("cut short: " + platform::WarningText(warning));
  return causes;
}

// The boot's BLT buffer as PNG bytes; a boot without a converted logo is refused before anything is
// written, so that no report or picture is left of a command that failed.
std::string LogoPng(const platform::BootReport& report, const std::string& path) {
  const auto& logo = report.logo;
  // The absent logo has to be tested first, since the other two tests dereference it. A converted
  // logo with no pixels is refused as well, as there is nothing to encode.
  if (!logo || logo->conversion != platform::LogoConversion::Converted || logo->pixels.empty())
    throw platform::InputError(fmt::format(
        "--logo '{}': the boot made no BLT buffer ({})", platform::VisibleText(path),
        logo ? platform::LogoConversionText(logo->conversion) : "no SaGraphicsBlock in the post-memory table"));
  std::string failure;
  std::optional<std::string> png = platform::EncodeBltAsPng(logo->pixels, logo->width, logo->height, &failure);
  if (!png) throw platform::InputError(fmt::format("--logo '{}': {}", platform::VisibleText(path), failure));
  return *png;
}

std::string ReportIn(const std::string& format, const platform::BootReport& report) {
  if (format == JsonFormat) return platform::ReportToJsonText(report) + "\n";
  if (format == HtmlFormat) return platform::ReportToHtml(report);
  return platform::ReportToText(report);
}

void RunBoot(const BootCommandOptions& options, CommandContext& context) {
  // The picture would be replaced by the report, or the report by the picture.
  if (!options.logo.empty() && !options.output.empty() && SameOutputFile(options.logo, options.output))
    throw platform::InputError(fmt::format("--logo '{}': the same file as --output '{}'; give each its own file",
                                           platform::VisibleText(options.logo), platform::VisibleText(options.output)));
  const platform::BoardDescription board = BuildBoard(options.board);
  const BootedModule module(options.image);
  platform::BootOptions bootOptions;
  bootOptions.trace = options.trace;
  platform::BootReport report = platform::Boot(board, module.Module(), bootOptions);
  report.inputs = BootReportInputs(options.board);
  report.inputs.image = module.Input();

  const std::string png = options.logo.empty() ? std::string() : LogoPng(report, options.logo);
  const std::string text = ReportIn(options.format, report);
  if (!options.logo.empty()) WriteOutput("--logo", options.logo, png, context.out);
  WriteOutput("--output", options.output, text, context.out);
  // The report is printed either way; the status is for scripts that gate on the boot, and the
  // reasons go to standard error, where the script's log keeps them apart from the report.
  std::vector<std::string> causes;
  if (options.check)
    for (const std::string& cause : CheckFailures(report)) causes.push_back("check: " + cause);
  if (options.checkSecurity)
    for (const platform::SecurityItemReport& item : report.security.items)
      if (item.verdict == platform::SecurityVerdict::Open) causes.push_back(fmt::format("check-security: {} is open: {}", item.key, item.reason));
  if (context.err != nullptr)
    for (const std::string& cause : causes) *context.err << "peisim: " << cause << "\n";
  context.exitStatus = causes.empty() ? ExitSuccess : ExitFailure;
}

}  // namespace

void AddBootCommand(CLI::App& app, CommandContext& context) {
  auto options = std::make_shared<BootCommandOptions>();
  CLI::App* command = app.add_subcommand("boot", "boot the default board (changed by a scenario and --set) and report");
  AddBoardOptions(*command, options->board);
  AddImageOption(*command, options->image, "--image",
                 "run this module image (module.efi, or the PEIM file module.ffs) instead of the module compiled into peisim");
  command->add_option("--format", options->format, "report format (html: one self-contained page)")
      ->check(CLI::IsMember(ReportFormats()));
  command->add_flag("--trace", options->trace, "include the hardware access log")
      ->check(FlagValue())
      ->multi_option_policy(CLI::MultiOptionPolicy::Throw);
  command->add_option("--output", options->output, "write the report to this file instead of standard output")
      ->type_name(FileValue)
      ->check(FileName());
  command->add_option("--logo", options->logo, "write the BLT buffer the module made from the logo as a PNG file")
      ->type_name(FileValue)
      ->check(FileName());
  command->add_flag("--check-security", options->checkSecurity,
                    "after the report, exit with status 1 when an item of the security section is open "
                    "(each open item's reason on standard error)")
      ->check(FlagValue())
      ->multi_option_policy(CLI::MultiOptionPolicy::Throw);
  command->add_flag("--check", options->check,
                    "after the report, exit with status 1 when the entry or a callback returned an error, a stand-in "
                    "could not install or a record was cut short (each reason on standard error)")
      ->check(FlagValue())
      ->multi_option_policy(CLI::MultiOptionPolicy::Throw);
  SetCommandHelp(*command, "peisim boot --set pcd:205=1 --format html --output boot.html",
                 {{ExitSuccess, "the report was written"},
                  {ExitFailure, "with --check: the boot failed or a record was cut short; with --check-security: a security item is open"},
                  {ExitBadInput, BadInputMeaning}});
  command->callback([options, &context] { RunBoot(*options, context); });
}

}  // namespace peisim
