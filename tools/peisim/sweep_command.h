#pragma once

#include "tools/peisim/command.h"

namespace peisim {

// peisim sweep [--scenario FILE] [--variables DIR] [--set CHANGE]... [--variable NAME] [--offsets A-B]
//              [--values LIST|all] [--jobs N] [--format text|json|csv] [--output FILE] [--resume FILE]
//
// Boots the board once per changed value of each byte in a range of one variable, compares each
// boot with the unchanged one, and prints what each byte changes: which bytes matter, which are
// dead, which collide with another byte on the same thing.
void AddSweepCommand(CLI::App& app, CommandContext& context);

}  // namespace peisim
