// The boots of a sweep: the board with one byte of the swept variable changed, compared with the
// unchanged boot and reduced to the things that changed.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/board/board_description.h"
#include "platform/boot/boot_preparation.h"
#include "platform/boot/module_image.h"
#include "platform/report/model/boot_report.h"
#include "platform/sweep/changed_things.h"
#include "platform/sweep/sweep_plan.h"

namespace platform {

struct SweepResult {
  SweepVariation variation;
  std::optional<std::string> error;  // the board this value makes cannot be booted, and why
  std::vector<ChangedThing> changes;
  bool operator==(const SweepResult&) const = default;
};

// One board, booted again and again with one byte changed each time. The byte is put back after
// every boot, so each boot starts from the unchanged board.
class SweepBooter {
 public:
  // variable: the stored name of a variable of board; base: the unchanged board's report.
  SweepBooter(BoardDescription board, const std::string& variable, const ModuleImage& module, const BootReport& base);
  SweepBooter(const SweepBooter&) = delete;
  SweepBooter& operator=(const SweepBooter&) = delete;

  // An InputError of the changed board is the result's error, not the sweep's.
  SweepResult Run(SweepVariation variation);

 private:
  BoardDescription board_;
  size_t variable_;  // index in board_.variables
  const ModuleImage& module_;
  const BootReport& base_;
  BootPreparation preparation_;
};

}  // namespace platform
