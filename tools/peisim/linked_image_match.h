// Whether an image file's PE32 bytes are those of the image this build linked (and carries in the
// default board's volume), whose symbol table the build keeps.
#pragma once

#include <cstdint>
#include <span>

namespace peisim {

bool IsTheLinkedModuleImage(std::span<const uint8_t> pe32);

}  // namespace peisim
