#include "tools/peisim/linked_image_match.h"

#include <algorithm>

#include "platform/board/module_image.h"

namespace peisim {

bool IsTheLinkedModuleImage(std::span<const uint8_t> pe32) {
  const std::span<const uint8_t> linked = platform::ModuleImage();
  return platform::ModuleImageIsLinked() && std::equal(pe32.begin(), pe32.end(), linked.begin(), linked.end());
}

}  // namespace peisim
