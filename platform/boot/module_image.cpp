/*
 * Names an address by the first symbol that matches it exactly, else in hexadecimal.
 */
#include "platform/boot/module_image.h"

#include <fmt/format.h>

namespace platform {

std::string ModuleImage::SymbolName(uintptr_t address) const {
  for (const auto& symbol : symbols)
    if (symbol.address == address) return symbol.name;
  // Address 0x1A2B becomes "0x00001A2B"; CaptureReport relies on the "0x" prefix to recognise an
  // unnamed address.
  return fmt::format("0x{:08X}", address);
}

}  // namespace platform
