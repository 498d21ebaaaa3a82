#include "tools/peisim/completion_command.h"

#include <fmt/format.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/board/set_option.h"
#include "tools/peisim/command_help.h"
#include "tools/peisim/option_checks.h"

namespace peisim {
namespace {

// One command of the line, by the words that lead to it ("" for peisim itself).
struct CommandWords {
  std::string path;
  const CLI::App* app;
};

void Collect(const CLI::App* app, const std::string& path, std::vector<CommandWords>& into) {
  into.push_back({path, app});
  for (const CLI::App* sub : app->get_subcommands([](const CLI::App*) { return true; }))
    Collect(sub, path.empty() ? sub->get_name() : path + " " + sub->get_name(), into);
}

// The words an option's value may be, when a check names them: CLI11 shows them as {a,b} in the
// option's type name ("TEXT:{text,json}").
std::string Choices(const CLI::Option* option) {
  const std::string type = option->get_type_name();
  const size_t open = type.find('{');
  const size_t close = type.find('}', open);
  if (open == std::string::npos || close == std::string::npos) return {};
  std::string words = type.substr(open + 1, close - open - 1);
  for (char& c : words)
    if (c == ',') c = ' ';
  return words;
}

// The bash statement that completes the option's value: its choices, the kinds of change for --set
// (whose word goes on with the change, so no space follows it), folders, or any file.
std::string ValueCompletion(const CLI::Option& option) {
  const std::string type = option.get_type_name();
  if (type == ChangeValue) {
    std::string kinds;
    for (const std::string& kind : platform::SetChangeKinds()) kinds += (kinds.empty() ? "" : " ") + kind;
    return fmt::format("compopt -o nospace 2>/dev/null; COMPREPLY=($(compgen -W \"{}\" -- \"$cur\"))", kinds);
  }
  const std::string choices = Choices(&option);
  if (!choices.empty()) return fmt::format("COMPREPLY=($(compgen -W \"{}\" -- \"$cur\"))", choices);
  return type == DirectoryValue ? "COMPREPLY=($(compgen -d -- \"$cur\"))" : "COMPREPLY=($(compgen -f -- \"$cur\"))";
}

std::string Script(const CLI::App& root) {
  std::vector<CommandWords> commands;
  Collect(&root, "", commands);
  std::string transitions, values, words;
  for (const CommandWords& command : commands) {
    std::vector<std::string> offered;
    for (const CLI::App* sub : command.app->get_subcommands([](const CLI::App*) { return true; })) {
      offered.push_back(sub->get_name());
      transitions += fmt::format("      \"{}:{}\") path=\"{}\" ;;\n", command.path, sub->get_name(),
                                 command.path.empty() ? sub->get_name() : command.path + " " + sub->get_name());
    }
    for (const CLI::Option* option : command.app->get_options()) {
      // A positional value whose words a check names is offered among the command's words.
      if (option->get_lnames().empty() && !option->get_name().empty()) {
        for (std::string rest = Choices(option); !rest.empty();) {
          const size_t space = rest.find(' ');
          offered.push_back(rest.substr(0, space));
          rest = space == std::string::npos ? "" : rest.substr(space + 1);
        }
      }
      for (const std::string& name : option->get_lnames()) {
        offered.push_back("--" + name);
        if (option->get_expected_max() == 0) continue;  // a flag takes no value of its own
        values += fmt::format("    \"{}:--{}\") {}; return ;;\n", command.path, name, ValueCompletion(*option));
      }
    }
    std::string list;
    for (const std::string& word : offered) list += (list.empty() ? "" : " ") + word;
    words += fmt::format("    \"{}\") COMPREPLY=($(compgen -W \"{}\" -- \"$cur\")) ;;\n", command.path, list);
  }
  return fmt::format(R"(# bash completion for peisim, made by 'peisim completion bash' from its own option definitions.
# Load it with: source <(peisim completion bash)
_peisim() {{
  local cur=${{COMP_WORDS[COMP_CWORD]}} prev=${{COMP_WORDS[COMP_CWORD-1]}} path="" i
  for ((i = 1; i < COMP_CWORD; i++)); do
    case "$path:${{COMP_WORDS[i]}}" in
{}    esac
  done
  case "$path:$prev" in
{}  esac
  case "$path" in
{}  esac
}}
complete -F _peisim peisim
)",
                     transitions, values, words);
}

}  // namespace

void AddCompletionCommand(CLI::App& app, CommandContext& context) {
  auto shell = std::make_shared<std::string>();
  CLI::App* command = app.add_subcommand("completion", "print a completion script for the shell (bash)");
  SetCommandHelp(*command, "source <(peisim completion bash)",
                 {{ExitSuccess, "the script was written"}, {ExitBadInput, BadInputMeaning}});
  command->add_option("SHELL", *shell, "the shell")->required()->check(CLI::IsMember({"bash"}));
  const CLI::App* root = &app;
  // The callback keeps the option's storage alive: CLI11 writes the shell's name into it while
  // parsing, long after this function has returned.
  command->callback([root, shell, &context] {
    context.out << Script(*root);
    context.exitStatus = ExitSuccess;
  });
}

}  // namespace peisim
