#include "tools/peisim/flash_command.h"

#include <memory>
#include <string>
#include <vector>

#include "platform/board/input_error.h"
#include "platform/board/microcode_volume.h"
#include "platform/devices/flash_window.h"
#include "platform/firmware/flash_volumes.h"
#include "platform/image/pe32_loader.h"
#include "platform/image/pe32_loader_module_file.h"
#include "tools/peisim/board_options.h"
#include "tools/peisim/command_help.h"
#include "tools/peisim/option_checks.h"
#include "tools/peisim/output_file.h"

namespace peisim {
namespace {

struct FlashCommandOptions {
  BoardOptions board;
  std::string output;
  std::string image;  // a module image (PE32 or its PEIM file) in place of the built-in module's file
};

// The board with the module's file taken from --image: read and checked as the loader reads it
// for a boot, so that the flash never holds an image that boot --image would refuse.
platform::FlashVolumes BuildFlash(platform::BoardDescription board, const std::string& imagePath) {
  if (imagePath.empty()) return platform::FlashVolumes::Build(platform::FlashVolumesOf(board));
  try {
    platform::PlaceModuleFile(board, platform::ReadPe32ImageFile(imagePath));
    return platform::FlashVolumes::Build(platform::FlashVolumesOf(board));
  } catch (const platform::InputError& error) {
    throw platform::InputError(std::string("--image: ") + error.what());
  }
}

void RunFlash(const FlashCommandOptions& options, CommandContext& context) {
  const platform::FlashVolumes flash = BuildFlash(BuildBoard(options.board), options.image);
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
  command
      ->add_option("--image", options->image,
                   "module image to carry in place of the built-in module's file: a PEIM file (FFS) as given, or a "
                   "PE32 image wrapped as the module's PEIM file")
      ->type_name(FileValue)
      ->check(FileName());
  SetCommandHelp(*command, "peisim flash --scenario scenarios/large-logo.toml --output flash.bin",
                 {{ExitSuccess, "the image was written"}, {ExitBadInput, BadInputMeaning}});
  command->callback([options, &context] { RunFlash(*options, context); });
}

}  // namespace peisim
