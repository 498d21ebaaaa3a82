#include "tools/peisim/flash_command.h"

#include <memory>
#include <string>
#include <vector>

#include "platform/board/microcode_volume.h"
#include "platform/devices/flash_window.h"
#include "platform/firmware/flash_volumes.h"
#include "tools/peisim/board_options.h"
#include "tools/peisim/command_help.h"
#include "tools/peisim/option_checks.h"
#include "tools/peisim/output_file.h"

namespace peisim {
namespace {

struct FlashCommandOptions {
  BoardOptions board;
  std::string output;
};

void RunFlash(const FlashCommandOptions& options, CommandContext& context) {
  const platform::BoardDescription board = BuildBoard(options.board);
  const platform::FlashVolumes flash = platform::FlashVolumes::Build(platform::FlashVolumesOf(board));
  const std::vector<uint8_t> image = platform::FlashWindowImage(flash.Contents());
  WriteOutput("--output", options.output, std::string(image.begin(), image.end()), context.out);
  context.exitStatus = ExitSuccess;
}

}  // namespace

void AddFlashCommand(CLI::App& app, CommandContext& context) {
  auto options = std::make_shared<FlashCommandOptions>();
  CLI::App* command = app.add_subcommand(
      "flash", "write the board's 16 MiB flash image (every volume at its address, erased bytes elsewhere)");
  AddBoardOptions(*command, options->board);
  // Required: 16 MiB of binary have no business on a terminal.
  command->add_option("--output", options->output, "the image file to write")
      ->type_name(FileValue)
      ->required()
      ->check(FileName());
  SetCommandHelp(*command, "peisim flash --scenario scenarios/large-logo.toml --output flash.bin",
                 {{ExitSuccess, "the image was written"}, {ExitBadInput, BadInputMeaning}});
  command->callback([options, &context] { RunFlash(*options, context); });
}

}  // namespace peisim
