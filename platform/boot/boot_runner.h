// Boots the module on a board, in the order of a real PEI phase, and captures what it left behind.
#pragma once

#include <cstddef>

#include "platform/board/board_description.h"
#include "platform/boot/boot_preparation.h"
#include "platform/boot/module_image.h"
#include "platform/report/model/boot_report.h"

namespace platform {

struct BootOptions {
  // Keep the hardware access log in the report.
  bool trace = false;
  // Entries of the access log kept before further ones are only counted.
  size_t traceCapacity = 200000;
  // What earlier boots of this board prepared, or null to build everything here. It must fit the
  // board (BootPreparation::Fits); one that does not is std::invalid_argument.
  const BootPreparation* preparation = nullptr;
};

// Never throws for anything a board can say; a board the platform cannot build is an InputError.
BootReport Boot(const BoardDescription& board, const ModuleImage& module, const BootOptions& options = {});

}  // namespace platform
