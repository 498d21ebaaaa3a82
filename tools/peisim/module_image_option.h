// --image FILE: boot the module image a firmware build made (module.efi, or the PEIM file
// module.ffs that holds it) instead of the module compiled into peisim. The image is read and
// checked by the loader, placed at the platform's fixed load address and run natively under the
// image's traps (platform/image).
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "CLI/CLI.hpp"
#include "platform/boot/module_image.h"
#include "platform/image/loaded_module_image.h"
#include "platform/report/model/report_inputs.h"

namespace peisim {

// The module a boot runs: the one compiled into peisim, or an image file's.
class BootedModule {
 public:
  // path empty: the compiled module. A file the loader refuses is an InputError naming it.
  explicit BootedModule(const std::string& path);
  const platform::ModuleImage& Module() const { return module_; }
  // For the report's inputs: the image that ran, or none.
  const std::optional<platform::ImageInput>& Input() const { return input_; }
  const platform::LoadedModuleImage* Loaded() const { return loaded_.get(); }

 private:
  std::string path_;
  std::unique_ptr<platform::LoadedModuleImage> loaded_;
  platform::ModuleImage module_;
  std::optional<platform::ImageInput> input_;
};

void AddImageOption(CLI::App& command, std::string& path, const std::string& name, const std::string& description);

// Whether these arguments name an image to boot, so that main runs the program in the address
// space an image boot needs before anything else happens.
bool ArgumentsBootAnImage(int argc, char** argv);

}  // namespace peisim
