#include "tools/peisim/board_options.h"

#include <functional>

#include "platform/board/default_board.h"
#include "platform/board/input_error.h"
#include "platform/board/microcode_volume.h"
#include "platform/board/scenario_loader.h"
#include "platform/board/set_option.h"
#include "platform/board/variable_directory.h"
#include "platform/firmware/flash_volumes.h"
#include "tools/peisim/option_checks.h"

namespace peisim {

void AddBoardOptions(CLI::App& command, BoardOptions& options) {
  command.add_option("--scenario", options.scenario, "TOML scenario file applied to the default board")
      ->type_name(FileValue)
      ->check(FileName());
  AddVariablesOption(command, options,
                     "directory of variables in the Linux efivarfs layout (NAME-GUID files: 4 attribute bytes, "
                     "then the data), each in place of the board's variable of that name and GUID");
  command.add_option("--set", options.sets, "change applied after the scenario (repeatable), e.g. Setup[0x2E]=2")
      ->type_name(ChangeValue)
      ->expected(1)
      ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
}

namespace {

// Called with the board after each change and the change's name in messages.
using ChangeObserver = std::function<void(const platform::BoardDescription&, const std::string&)>;

void ApplyScenario(platform::BoardDescription& board, const char* option, const std::string& path,
                   const ChangeObserver& observer) {
  try {
    platform::ApplyScenarioFileObserved(board, path, [&](const platform::BoardDescription& changed, const std::string& change) {
      if (observer) observer(changed, std::string(option) + ": " + change);
    });
  } catch (const platform::InputError& error) {
    throw platform::InputError(std::string(option) + ": " + error.what());
  }
}

void ApplyChanges(platform::BoardDescription& board, const BoardOptions& options, const ChangeObserver& observer) {
  if (!options.scenario.empty()) ApplyScenario(board, "--scenario", options.scenario, observer);
  if (!options.variables.empty()) {
    try {
      platform::ApplyVariableDirectory(board, options.variables);
    } catch (const platform::InputError& error) {
      throw platform::InputError(std::string("--variables: ") + error.what());
    }
    if (observer) observer(board, "--variables '" + platform::VisibleText(options.variables) + "'");
  }
  for (const auto& change : options.sets) {
    platform::ApplySetOption(board, change);
    if (observer) observer(board, "--set \"" + platform::VisibleText(change) + "\"");
  }
}

// Empty when the board's flash volumes can be built, else why not.
std::string VolumeProblem(const platform::BoardDescription& board) {
  try {
    (void)platform::FlashVolumes::Build(platform::FlashVolumesOf(board));
    return {};
  } catch (const platform::InputError& error) {
    return error.what();
  }
}

// No single change can see that its file overflows a volume (a later one may make room), so the
// whole board is checked, and only when it fails are the changes gone through again to name the
// one after which the volumes never built again.
void RefuseBrokenVolumes(const platform::BoardDescription& board,
                         const std::function<void(const ChangeObserver&)>& applyAgain) {
  const std::string problem = VolumeProblem(board);
  if (problem.empty()) return;
  std::string culprit;
  bool broken = false;
  applyAgain([&](const platform::BoardDescription& changed, const std::string& change) {
    const bool builds = VolumeProblem(changed).empty();
    if (!builds && !broken) culprit = change;
    broken = !builds;
  });
  throw platform::InputError(culprit.empty() ? problem : culprit + ": " + problem);
}

}  // namespace

void ApplyScenarioOption(platform::BoardDescription& board, const char* option, const std::string& path) {
  const platform::BoardDescription start = board;
  ApplyScenario(board, option, path, {});
  RefuseBrokenVolumes(board, [&](const ChangeObserver& observer) {
    platform::BoardDescription again = start;
    ApplyScenario(again, option, path, observer);
  });
}

CLI::Option* AddVariablesOption(CLI::App& command, BoardOptions& options, const char* description) {
  return command.add_option("--variables", options.variables, description)->type_name(DirectoryValue)->check(FileName());
}

void ApplyBoardOptions(platform::BoardDescription& board, const BoardOptions& options) {
  const platform::BoardDescription start = board;
  ApplyChanges(board, options, {});
  RefuseBrokenVolumes(board, [&](const ChangeObserver& observer) {
    platform::BoardDescription again = start;
    ApplyChanges(again, options, observer);
  });
}

// An error leaves by exception and drops the local board, so the caller does not get a
// half-changed one.
platform::BoardDescription BuildBoard(const BoardOptions& options) {
  platform::BoardDescription board = platform::DefaultBoard();
  ApplyBoardOptions(board, options);
  return board;
}

}  // namespace peisim
