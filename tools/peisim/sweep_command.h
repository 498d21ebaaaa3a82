#pragma once

#include "tools/peisim/command.h"

namespace peisim {

// peisim sweep [--scenario FILE] [--variables DIR] [--set CHANGE]... [--variable NAME] [--offsets A-B]
//              [--values LIST|all] [--pairs] [--shard K/N] [--jobs N] [--format text|json|csv]
//              [--output FILE] [--resume FILE]
// peisim sweep merge FILE... [--format text|json|csv] [--output FILE]
//
// Boots the board once per changed value of each byte in a range of one variable, compares each
// boot with the unchanged one, and prints what each byte changes: which bytes matter, which are
// dead, which collide with another byte on the same thing; with --pairs also which pairs of bytes
// interact. --shard boots one share and writes it as a resume file; merge joins the shares.
void AddSweepCommand(CLI::App& app, CommandContext& context);

}  // namespace peisim
