/*
 * Looks up module symbols by exact address in list order, where the first match wins.
 */
#include "platform/boot/module_image.h"

#include <fmt/format.h>

namespace platform {

std::string ModuleImage::SymbolName(uintptr_t address) const {
  if (const ModuleSymbol* symbol = SymbolAt(address)) return symbol->name;
  return fmt::format("0x{:08X}", address);
}

const ModuleSymbol* ModuleImage::SymbolAt(uintptr_t address) const {
  // Zero is ModuleSymbol's default address, so an unset symbol must not match.
  if (address == 0) return nullptr;
  for (const auto& symbol : symbols)
    if (symbol.address == address) return &symbol;
  return nullptr;
}

}  // namespace platform
