#include "tools/peisim/board_options.h"

#include "platform/board/default_board.h"
#include "platform/board/input_error.h"
#include "platform/board/scenario_loader.h"
#include "platform/board/set_option.h"
#include "platform/board/variable_directory.h"
#include "tools/peisim/option_checks.h"

namespace peisim {

void AddBoardOptions(CLI::App& command, BoardOptions& options) {
  command.add_option("--scenario", options.scenario, "TOML scenario file applied to the default board")
      ->type_name("FILE")
      ->check(FileName());
  AddVariablesOption(command, options,
                     "directory of variables in the Linux efivarfs layout (NAME-GUID files: 4 attribute bytes, "
                     "then the data), each in place of the board's variable of that name and GUID");
  command.add_option("--set", options.sets, "change applied after the scenario (repeatable), e.g. Setup[0x2E]=2")
      ->type_name("CHANGE")
      ->expected(1)
      ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
}

void ApplyScenarioOption(platform::BoardDescription& board, const char* option, const std::string& path) {
  try {
    platform::ApplyScenarioFile(board, path);
  } catch (const platform::InputError& error) {
    throw platform::InputError(std::string(option) + ": " + error.what());
  }
}

void AddVariablesOption(CLI::App& command, BoardOptions& options, const char* description) {
  command.add_option("--variables", options.variables, description)->type_name("DIR")->check(FileName());
}

void ApplyBoardOptions(platform::BoardDescription& board, const BoardOptions& options) {
  if (!options.scenario.empty()) ApplyScenarioOption(board, "--scenario", options.scenario);
  if (!options.variables.empty()) {
    try {
      platform::ApplyVariableDirectory(board, options.variables);
    } catch (const platform::InputError& error) {
      throw platform::InputError(std::string("--variables: ") + error.what());
    }
  }
  for (const auto& change : options.sets) platform::ApplySetOption(board, change);
}

platform::BoardDescription BuildBoard(const BoardOptions& options) {
  platform::BoardDescription board = platform::DefaultBoard();
  ApplyBoardOptions(board, options);
  return board;
}

}  // namespace peisim
