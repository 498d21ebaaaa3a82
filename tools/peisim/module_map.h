// The module this program boots, with its map: entry point and the names of what it hands out.
#pragma once

#include "platform/boot/module_image.h"

namespace peisim {

platform::ModuleImage LinkedModuleImage();

}  // namespace peisim
