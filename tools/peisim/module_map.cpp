#include "tools/peisim/module_map.h"

#include "module/controllers/ec_service.h"
#include "module/core/entry/boot_flow.h"
#include "module/core/entry/callbacks.h"
#include "module/content/lzma_extraction.h"
#include "platform/board/module_image_symbols.h"

namespace peisim {
namespace {

template <typename Function>
platform::ModuleSymbol Symbol(Function* function, const char* name) {
  return {reinterpret_cast<uintptr_t>(function), name, platform::ModuleImageFunctionOffset(name)};
}

}  // namespace

platform::ModuleImage LinkedModuleImage() {
  platform::ModuleImage image;
  image.entryPoint = &ModuleEntry;
  image.symbols = {
      Symbol(&ModuleEntry, "ModuleEntry"),
      Symbol(&PolicyUpdateCallback, "PolicyUpdateCallback"),
      Symbol(&HookInstallCallback, "HookInstallCallback"),
      Symbol(&EndOfPeiCallback, "EndOfPeiCallback"),
      Symbol(&MpServicesCallback, "MpServicesCallback"),
      Symbol(&RecoveryHobCallback, "RecoveryHobCallback"),
      Symbol(&PlatformHook, "PlatformHook"),
      Symbol(&LzmaSectionDecode, "LzmaSectionDecode"),
      Symbol(&LzmaSectionGetInfo, "LzmaSectionGetInfo"),
      Symbol(&EcCommandService, "EcCommandService"),
  };
  return image;
}

}  // namespace peisim
