#include "tools/peisim/module_image_option.h"

#include <cstring>
#include <string_view>

#include "platform/board/module_image_symbols.h"
#include "tools/peisim/linked_image_match.h"
#include "tools/peisim/module_map.h"
#include "tools/peisim/option_checks.h"

namespace peisim {
namespace {

// The image's functions by the names of the compiled module's map, at their offsets in the
// image: from the symbol table of the image this build linked when the file holds that image. An
// image of another build has no table here, and its code references show as image offsets.
std::vector<platform::ModuleSymbol> ImageSymbols(const platform::LoadedModuleImage& loaded) {
  std::vector<platform::ModuleSymbol> symbols;
  if (!IsTheLinkedModuleImage(loaded.Image().bytes)) return symbols;
  for (const platform::ModuleSymbol& compiled : LinkedModuleImage().symbols)
    if (const std::optional<uint32_t> offset = platform::ModuleImageFunctionOffset(compiled.name))
      symbols.push_back({loaded.LoadAddress() + *offset, compiled.name, *offset});
  return symbols;
}

}  // namespace

BootedModule::BootedModule(const std::string& path) : path_(path) {
  if (path.empty()) {
    module_ = LinkedModuleImage();
    return;
  }
  loaded_ = std::make_unique<platform::LoadedModuleImage>(platform::ReadPe32ImageFile(path));
  module_.entryPoint = reinterpret_cast<EFI_PEIM_ENTRY_POINT>(uintptr_t{loaded_->EntryAddress()});
  module_.symbols = ImageSymbols(*loaded_);
  module_.loaded = loaded_.get();
}

std::optional<platform::ImageInput> BootedModule::Input() const {
  if (!loaded_) return std::nullopt;
  return platform::ImageInput{path_, loaded_->Image().fileSha256, loaded_->LoadAddress()};
}

void AddImageOption(CLI::App& command, std::string& path, const std::string& name, const std::string& description) {
  command.add_option(name, path, description)->type_name(FileValue)->check(FileName());
}

bool ArgumentsBootAnImage(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    for (const std::string_view option : {"--image", "--other-image"})
      if (argument == option || (argument.starts_with(option) && argument.size() > option.size() && argument[option.size()] == '='))
        return true;
  }
  return false;
}

}  // namespace peisim
