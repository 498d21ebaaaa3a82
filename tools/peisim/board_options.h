// The options that describe which board to boot: a scenario file and --set changes on top of the
// embedded default board. Shared by every command that boots.
#pragma once

#include <CLI/CLI.hpp>
#include <string>
#include <vector>

#include "platform/board/board_description.h"

namespace peisim {

struct BoardOptions {
  std::string scenario;
  std::string variables;  // an efivarfs-style directory, applied after the scenario
  std::vector<std::string> sets;
};

void AddBoardOptions(CLI::App& command, BoardOptions& options);

// --variables DIR alone, for commands that name their scenario options themselves.
CLI::Option* AddVariablesOption(CLI::App& command, BoardOptions& options, const char* description);

// Changes the board by the scenario, then by the variable directory, then by each --set in order.
void ApplyBoardOptions(platform::BoardDescription& board, const BoardOptions& options);

// The default board, changed by the scenario, then by the variable directory, then by each --set
// in order.
platform::BoardDescription BuildBoard(const BoardOptions& options);

// Applies the scenario file given to `option` (--scenario, --base); a refusal names the option.
void ApplyScenarioOption(platform::BoardDescription& board, const char* option, const std::string& path);

}  // namespace peisim
