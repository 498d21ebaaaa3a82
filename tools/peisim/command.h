// How a subcommand joins the command line: it registers its options on the application and, when
// it runs, writes to the given stream and sets the exit status. Bad input is reported by throwing
// platform::InputError with a message that names the option, file or line; main turns it into
// exit status 2.
#pragma once

#include <CLI/CLI.hpp>
#include <ostream>

#include "platform/board/input_error.h"
#include "tools/peisim/exit_codes.h"

namespace peisim {

struct CommandContext {
  std::ostream& out;
  int exitStatus = ExitSuccess;
  // Where a command says why it exits with a failure; null: nowhere.
  std::ostream* err = nullptr;
};

}  // namespace peisim
