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
#include "tools/peisim/board_options.h"
#include "tools/peisim/module_map.h"
#include "tools/peisim/option_checks.h"
#include "tools/peisim/output_file.h"
#include "tools/peisim/output_formats.h"
#include "tools/peisim/report_inputs.h"

namespace peisim {
namespace {

struct BootCommandOptions {
  BoardOptions board;
  std::string format = TextFormat;
  bool trace = false;
  std::string output;
  std::string logo;  // PNG file for the module's BLT buffer
  bool checkSecurity = false;
};

// The boot's BLT buffer as PNG bytes; a boot without a converted logo is refused before anything is
// written, so that no report or picture is left of a command that failed.
std::string LogoPng(const platform::BootReport& report, const std::string& path) {
  const auto& logo = report.logo;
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
  if (format == JsonFormat) return platform::ReportToJson(report).dump(2) + "\n";
  if (format == HtmlFormat) return platform::ReportToHtml(report);
  return platform::ReportToText(report);
}

void RunBoot(const BootCommandOptions& options, CommandContext& context) {
  const platform::BoardDescription board = BuildBoard(options.board);
  platform::BootOptions bootOptions;
  bootOptions.trace = options.trace;
  platform::BootReport report = platform::Boot(board, LinkedModuleImage(), bootOptions);
  report.inputs = BootReportInputs(options.board);

  const std::string png = options.logo.empty() ? std::string() : LogoPng(report, options.logo);
  const std::string text = ReportIn(options.format, report);
  if (!options.logo.empty()) WriteOutput(options.logo, png, context.out);
  WriteOutput(options.output, text, context.out);
  // The report is printed either way; the status is for scripts that gate on an open item.
  context.exitStatus = options.checkSecurity && report.security.AnyOpen() ? ExitFailure : ExitSuccess;
}

}  // namespace

void AddBootCommand(CLI::App& app, CommandContext& context) {
  auto options = std::make_shared<BootCommandOptions>();
  CLI::App* command = app.add_subcommand("boot", "boot the default board (changed by a scenario and --set) and report");
  AddBoardOptions(*command, options->board);
  command->add_option("--format", options->format, "report format (html: one self-contained page)")
      ->check(CLI::IsMember(ReportFormats()));
  command->add_flag("--trace", options->trace, "include the hardware access log")
      ->check(FlagValue())
      ->multi_option_policy(CLI::MultiOptionPolicy::Throw);
  command->add_option("--output", options->output, "write the report to this file instead of standard output")
      ->check(FileName());
  command->add_option("--logo", options->logo, "write the BLT buffer the module made from the logo as a PNG file")
      ->check(FileName());
  command->add_flag("--check-security", options->checkSecurity,
                    "after the report, exit with status 1 when an item of the security section is open")
      ->check(FlagValue())
      ->multi_option_policy(CLI::MultiOptionPolicy::Throw);
  command->callback([options, &context] { RunBoot(*options, context); });
}

}  // namespace peisim
