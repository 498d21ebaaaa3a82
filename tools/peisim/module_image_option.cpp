#include "tools/peisim/module_image_option.h"

#include <cstring>
#include <string_view>

#include "platform/board/module_image_symbols.h"
#include "platform/image/image_function_table.h"
#include "tools/peisim/linked_image_match.h"
#include "tools/peisim/module_map.h"
#include "tools/peisim/option_checks.h"

namespace peisim {
namespace {

// The image's functions by the names of the compiled module's map, at their offsets in the
// image: from the symbol table of the image this build linked when the file holds that image, or
// else from the function table its build wrote beside it. An image with neither has its code
// references shown by address.
std::vector<platform::ModuleSymbol> ImageSymbols(const platform::LoadedModuleImage& loaded,
                                                 const std::optional<platform::ImageFunctionTable>& table) {
  std::vector<platform::ModuleSymbol> symbols;
  const bool linked = IsTheLinkedModuleImage(loaded.Image().bytes);
  if (!linked && !table) return symbols;
  for (const platform::ModuleSymbol& compiled : LinkedModuleImage().symbols) {
    std::optional<uint32_t> offset;
    if (linked) {
      offset = platform::ModuleImageFunctionOffset(compiled.name);
    } else if (const auto found = table->find(compiled.name); found != table->end()) {
      offset = found->second;
    }
    if (offset) symbols.push_back({loaded.LoadAddress() + *offset, compiled.name, *offset});
  }
  return symbols;
}

// The sites of the image's traps, each named by the function table beside the image, which lists
// every function of the image (the compiled module's map lacks the target's processor
// operations): the function whose start is the nearest at or below the site.
std::vector<platform::ImageTrapSite> TrapSites(const platform::LoadedModuleImage& loaded,
                                               const std::optional<platform::ImageFunctionTable>& table) {
  std::vector<platform::ImageTrapSite> sites;
  for (const platform::TrapSite& site : loaded.Sites()) {
    std::string function;
    uint32_t start = 0;
    if (table)
      for (const auto& [name, offset] : *table)
        if (offset <= site.offset && (function.empty() || start < offset)) {
          function = name;
          start = offset;
        }
    sites.push_back({site.offset, site.instruction, function, site.length >= 2 ? "ud2" : "int3"});
  }
  return sites;
}

}  // namespace

BootedModule::BootedModule(const std::string& path) : path_(path) {
  if (path.empty()) {
    module_ = LinkedModuleImage();
    return;
  }
  loaded_ = std::make_unique<platform::LoadedModuleImage>(platform::ReadPe32ImageFile(path));
  const std::optional<platform::ImageFunctionTable> table = platform::ReadFunctionTableBeside(path);
  module_.entryPoint = reinterpret_cast<EFI_PEIM_ENTRY_POINT>(uintptr_t{loaded_->EntryAddress()});
  module_.symbols = ImageSymbols(*loaded_, table);
  module_.loaded = loaded_.get();
  input_ = platform::ImageInput{path_, loaded_->Image().fileSha256, loaded_->LoadAddress(), TrapSites(*loaded_, table)};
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
