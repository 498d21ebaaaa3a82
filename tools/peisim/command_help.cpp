#include "tools/peisim/command_help.h"

#include <fmt/format.h>

namespace peisim {

void SetCommandHelp(CLI::App& command, const std::string& example, const ExitStatusMeanings& statuses) {
  std::string footer = fmt::format("Example:\n  {}\n\nExit status:\n", example);
  for (const auto& [status, meaning] : statuses) footer += fmt::format("  {:<4}{}\n", status, meaning);
  footer.pop_back();  // CLI11 ends the help with a line break of its own
  command.footer(footer);
}

}  // namespace peisim
