#include "tools/peisim/variables_command.h"

#include <fmt/format.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>

#include "platform/board/default_board.h"
#include "platform/board/input_error.h"
#include "platform/board/variable_directory.h"
#include "platform/text/guid_text.h"
#include "tools/peisim/board_options.h"
#include "tools/peisim/command_help.h"
#include "tools/peisim/option_checks.h"
#include "tools/peisim/output_file.h"

namespace peisim {
namespace {

struct ExportOptions {
  BoardOptions board;
  std::string directory;
};

// A directory that --variables would read back as another board is refused before any file is
// written: files can only replace or add variables, and a variable file always holds data.
void RefuseWhatFilesCannotHold(const platform::BoardDescription& board) {
  for (const platform::BoardVariable& variable : board.variables)
    if (variable.bytes.empty())
      throw platform::InputError(fmt::format(
          "variables export: variable {} of {} has no data, and a variable file holds its attributes and then at "
          "least one byte of data (--variables refuses one without); give it a size above 0 to export it",
          platform::VisibleText(variable.name), platform::GuidText(variable.vendor)));
  for (const platform::BoardVariable& stored : platform::DefaultBoard().variables) {
    const bool kept = std::any_of(board.variables.begin(), board.variables.end(), [&](const platform::BoardVariable& v) {
      return v.name == stored.name && std::memcmp(&v.vendor, &stored.vendor, sizeof v.vendor) == 0;
    });
    if (!kept)
      throw platform::InputError(fmt::format(
          "variables export: variable {} of {} is missing on this board, and a directory of variable files cannot "
          "say so: --variables would boot the default board's {} in its place; leave out the change that removes it",
          stored.name, platform::GuidText(stored.vendor), stored.name));
  }
}

// Each variable's file is replaced whole (output_file.h); files of other variables in the
// directory stay as they are. Every name is checked before the first file is written.
void RunExport(const ExportOptions& options, CommandContext& context) {
  const platform::BoardDescription board = BuildBoard(options.board);
  RefuseWhatFilesCannotHold(board);
  std::vector<std::string> names;
  for (const platform::BoardVariable& variable : board.variables) names.push_back(platform::VariableFileName(variable));

  const std::filesystem::path folder(options.directory);
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  if (error || !std::filesystem::is_directory(folder, error))
    throw platform::InputError(fmt::format("variables export: '{}' is not a directory that can be written: {}",
                                           platform::VisibleText(options.directory),
                                           error ? error.message() : "not a directory"));
  for (size_t i = 0; i < board.variables.size(); ++i)
    WriteOutput("DIR", (folder / names[i]).string(), platform::VariableFileBytes(board.variables[i]), context.out);
  context.exitStatus = ExitSuccess;
}

}  // namespace

void AddVariablesCommand(CLI::App& app, CommandContext& context) {
  CLI::App* command = app.add_subcommand("variables", "the board's variables as files");
  command->require_subcommand(1);
  SetCommandHelp(*command, "peisim variables export vars",
                 {{ExitSuccess, "the subcommand succeeded"}, {ExitBadInput, BadInputMeaning}});
  auto options = std::make_shared<ExportOptions>();
  CLI::App* exportCommand = command->add_subcommand(
      "export", "write every variable of the board into DIR in the Linux efivarfs layout (NAME-GUID: 4 attribute "
                "bytes, then the data), so that it can be edited and booted again with --variables");
  exportCommand->add_option("DIR", options->directory, "the directory to write (made when missing)")
      ->type_name(DirectoryValue)
      ->required()
      ->check(FileName());
  AddBoardOptions(*exportCommand, options->board);
  SetCommandHelp(*exportCommand, "peisim variables export --set 'Setup[0x2E]=2' vars",
                 {{ExitSuccess, "every variable was written"}, {ExitBadInput, BadInputMeaning}});
  exportCommand->callback([options, &context] { RunExport(*options, context); });
}

}  // namespace peisim
