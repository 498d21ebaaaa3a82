#include "tools/peisim/help_command.h"

namespace peisim {
namespace {

constexpr const char* HelpCommandName = "help";

}  // namespace

void AddHelpCommand(CLI::App& app) {
  std::vector<std::string> names;
  for (const CLI::App* command : app.get_subcommands({})) names.push_back(command->get_name());
  CLI::App* command = app.add_subcommand(HelpCommandName, "show the help of a command (the same as COMMAND --help)");
  // Read only by the completion script, which offers the words the check names.
  auto words = std::make_shared<std::vector<std::string>>();
  command->add_option("COMMAND", *words, "the command, and a subcommand of it")->check(CLI::IsMember(names));
  command->callback([words] {});
}

std::vector<std::string> HelpRequestAsOptions(const std::vector<std::string>& arguments) {
  if (arguments.empty() || arguments.front() != HelpCommandName) return arguments;
  std::vector<std::string> line(arguments.begin() + 1, arguments.end());
  line.push_back("--help");
  return line;
}

}  // namespace peisim
