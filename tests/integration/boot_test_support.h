// Whole boots of the linked module on a board built the way peisim builds it.
#pragma once

#include <string>
#include <vector>

#include "platform/board/default_board.h"
#include "platform/board/set_option.h"
#include "platform/boot/boot_runner.h"
#include "platform/text/guid_text.h"
#include "tools/peisim/module_map.h"

// Starts from a fresh default board and applies the changes in list order before booting, so
// nothing carries over from one call to the next; an empty list boots the default board as it is.
inline platform::BootReport BootWith(const std::vector<std::string>& sets, bool trace = false) {
  platform::BoardDescription board = platform::DefaultBoard();
  for (const auto& change : sets) platform::ApplySetOption(board, change);
  platform::BootOptions options;
  options.trace = trace;
  return platform::Boot(board, peisim::LinkedModuleImage(), options);
}

inline std::string CallbackStatus(const platform::BootReport& report, const std::string& callback) {
  for (const auto& run : report.callbacks)
    if (run.callback == callback) return platform::StatusName(run.status);
  // A callback with no recorded run gets this text, which keeps it apart from one that ran and
  // failed.
  return "(not run)";
}
