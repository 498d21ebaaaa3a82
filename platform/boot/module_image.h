// What the platform knows of the module it boots: the entry point, a symbol map (as a
// firmware build's map file would give) so that reports can name the callbacks it hands out.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "module/pi/pei_services_table.h"

namespace platform {

struct ModuleSymbol {
  uintptr_t address = 0;  // in this process: for finding the symbol, never for a report
  std::string name;
  // Its offset in the linked module image, as the build's map of the image gives it; none in a
  // build that links no image.
  std::optional<uint32_t> imageOffset;
};

class LoadedModuleImage;

struct ModuleImage {
  EFI_PEIM_ENTRY_POINT entryPoint = nullptr;
  std::vector<ModuleSymbol> symbols;
  // The image file whose code the boot runs (platform/image), or null for the module compiled into
  // this program.
  const LoadedModuleImage* loaded = nullptr;

  // The symbol at exactly this address, or the address in hexadecimal.
  std::string SymbolName(uintptr_t address) const;
  // The symbol at exactly this address, or null.
  const ModuleSymbol* SymbolAt(uintptr_t address) const;
};

}  // namespace platform
