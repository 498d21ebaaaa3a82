#include "tools/peisim/variables_command.h"

#include <fmt/format.h>

#include <filesystem>
#include <memory>
#include <string>
#include <system_error>

#include "platform/board/input_error.h"
#include "platform/board/variable_directory.h"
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

// Each variable's file is replaced whole (output_file.h); files of other variables in the
// directory stay as they are. Every name is checked before the first file is written.
void RunExport(const ExportOptions& options, CommandContext& context) {
  const platform::BoardDescription board = BuildBoard(options.board);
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
      ->type_name("DIR")
      ->required()
      ->check(FileName());
  AddBoardOptions(*exportCommand, options->board);
  SetCommandHelp(*exportCommand, "peisim variables export --set 'Setup[0x2E]=2' vars",
                 {{ExitSuccess, "every variable was written"}, {ExitBadInput, BadInputMeaning}});
  exportCommand->callback([options, &context] { RunExport(*options, context); });
}

}  // namespace peisim
