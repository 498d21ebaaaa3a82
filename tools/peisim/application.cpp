#include "tools/peisim/application.h"

#include <CLI/CLI.hpp>
#include <csignal>
#include <algorithm>
#include <optional>

#include "platform/board/input_error.h"
#include "tools/peisim/boot_command.h"
#include "tools/peisim/command.h"
#include "tools/peisim/command_help.h"
#include "tools/peisim/completion_command.h"
#include "tools/peisim/diff_command.h"
#include "tools/peisim/exit_codes.h"
#include "tools/peisim/flash_command.h"
#include "tools/peisim/help_command.h"
#include "tools/peisim/mtrr_command.h"
#include "tools/peisim/nearest_name.h"
#include "tools/peisim/option_checks.h"
#include "tools/peisim/output_file.h"
#include "tools/peisim/sweep_command.h"
#include "tools/peisim/variables_command.h"

namespace peisim {
namespace {

// The command the leading words of the line name ("peisim", "peisim variables export"), and the
// first word that names none where a command was expected.
struct NamedCommand {
  const CLI::App* app;
  std::string words;
  std::optional<std::string> unknown;
};

std::vector<std::string> CommandNames(const CLI::App& app) {
  std::vector<std::string> names;
  for (const CLI::App* command : app.get_subcommands({})) names.push_back(command->get_name());
  return names;
}

NamedCommand CommandNamedBy(const CLI::App& root, const std::vector<std::string>& arguments) {
  NamedCommand named{&root, "peisim", std::nullopt};
  for (const std::string& argument : arguments) {
    if (argument.starts_with("-") || named.app->get_subcommands({}).empty()) break;
    const CLI::App* next = nullptr;
    for (const CLI::App* command : named.app->get_subcommands({}))
      if (command->check_name(argument)) next = command;
    if (next == nullptr) {
      named.unknown = argument;
      break;
    }
    named.app = next;
    named.words += " " + argument;
  }
  return named;
}

// "; did you mean '--format'?" for the first option of the line the command does not have.
std::string OptionHint(const CLI::App& command, const std::vector<std::string>& arguments) {
  std::vector<std::string> names;
  for (const CLI::Option* option : command.get_options())
    for (const std::string& name : option->get_lnames()) names.push_back("--" + name);
  for (const std::string& argument : arguments) {
    if (!argument.starts_with("--")) continue;
    const std::string name = argument.substr(0, argument.find('='));
    if (std::find(names.begin(), names.end(), name) != names.end()) continue;
    if (const auto nearest = NearestName(name, names)) return "; did you mean '" + *nearest + "'?";
    return {};
  }
  return {};
}

std::string UnknownCommandMessage(const NamedCommand& named) {
  std::string message = "unknown command '" + platform::VisibleText(*named.unknown) + "'";
  if (named.app->get_parent() != nullptr) message += " of '" + named.words + "'";
  if (const auto nearest = NearestName(*named.unknown, CommandNames(*named.app)))
    message += "; did you mean '" + *nearest + "'?";
  return message + " (run '" + named.words + " --help' for the commands)";
}

}  // namespace

int RunApplication(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err) {
  CLI::App app{"peisim: boots the board's platform-initialisation PEI module on a simulated platform", "peisim"};
  app.set_version_flag("--version", std::string("peisim ") + PEISIM_VERSION);
  app.require_subcommand(1);
  CommandContext context{out, ExitSuccess, &err};
  AddBootCommand(app, context);
  AddMtrrCommand(app, context);
  AddDiffCommand(app, context);
  AddFlashCommand(app, context);
  AddVariablesCommand(app, context);
  AddSweepCommand(app, context);
  AddCompletionCommand(app, context);
  AddHelpCommand(app);
  SetCommandHelp(app, "peisim help boot",
                 {{ExitSuccess, "the command succeeded"},
                  {ExitFailure, "what the command checks failed or differed (boot, diff, mtrr: see their --help)"},
                  {ExitBadInput, BadInputMeaning},
                  {SignalExitBase + SIGINT, "sweep stopped by SIGINT"},
                  {SignalExitBase + SIGTERM, "sweep stopped by SIGTERM"}});

  const std::vector<std::string> line = HelpRequestAsOptions(arguments);
  NamedCommand named = CommandNamedBy(app, line);
  try {
    RefuseNulBytes(line);
    if (named.unknown) {
      err << "peisim: " << UnknownCommandMessage(named) << "\n";
      return ExitBadInput;
    }
    std::vector<std::string> reversed(line.rbegin(), line.rend());
    app.parse(reversed);
    FlushStandardOutput(out);
  } catch (const CLI::ParseError& error) {
    try {
      // Help and version requests end here too, with exit code 0.
      if (error.get_exit_code() == 0) {
        const int status = app.exit(error, out, err) == 0 ? ExitSuccess : ExitBadInput;
        FlushStandardOutput(out);
        return status;
      }
    } catch (const platform::InputError& failed) {
      err << "peisim: " << failed.what() << "\n";
      return ExitBadInput;
    }
    const std::string hint = dynamic_cast<const CLI::ExtrasError*>(&error) ? OptionHint(*named.app, line) : "";
    err << "peisim: " << platform::VisibleText(error.what()) << hint << " (run '" << named.words << " --help' for "
        << (named.app == &app ? "the commands" : "its options") << ")\n";
    return ExitBadInput;
  } catch (const platform::InputError& error) {
    err << "peisim: " << error.what() << "\n";
    return ExitBadInput;
  }
  return context.exitStatus;
}

}  // namespace peisim
