#include "tools/peisim/application.h"

#include <CLI/CLI.hpp>

#include "platform/board/input_error.h"
#include "tools/peisim/boot_command.h"
#include "tools/peisim/command.h"
#include "tools/peisim/completion_command.h"
#include "tools/peisim/diff_command.h"
#include "tools/peisim/exit_codes.h"
#include "tools/peisim/flash_command.h"
#include "tools/peisim/mtrr_command.h"
#include "tools/peisim/sweep_command.h"
#include "tools/peisim/variables_command.h"
#include "tools/peisim/option_checks.h"

namespace peisim {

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

  try {
    RefuseNulBytes(arguments);
    if (!arguments.empty() && !arguments.front().starts_with("-")) {
      bool known = false;
      for (const CLI::App* command : app.get_subcommands({})) known = known || command->check_name(arguments.front());
      if (!known) {
        err << "peisim: unknown command '" << platform::VisibleText(arguments.front())
            << "' (run 'peisim --help' for the commands)\n";
        return ExitBadInput;
      }
    }
    std::vector<std::string> reversed(arguments.rbegin(), arguments.rend());
    app.parse(reversed);
  } catch (const CLI::ParseError& error) {
    // Help requests end here too, with exit code 0.
    if (error.get_exit_code() == 0) return app.exit(error, out, err) == 0 ? ExitSuccess : ExitBadInput;
    err << "peisim: " << platform::VisibleText(error.what()) << " (run 'peisim --help' for the options)\n";
    return ExitBadInput;
  } catch (const platform::InputError& error) {
    err << "peisim: " << error.what() << "\n";
    return ExitBadInput;
  }
  return context.exitStatus;
}

}  // namespace peisim
