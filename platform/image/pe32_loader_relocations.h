// The base relocation directory of a PE32 image as the loader reads it: blocks of one 4 KiB page
// each, every entry a HIGHLOW fixup of a 32-bit field or ABSOLUTE padding. The directory must lie
// in the file's data of one section (or in the headers), since it is read from the bytes that are
// placed; each block's size must hold its header and stay in the directory; each field must lie in
// the image. An IA-32 image needs no other kind, so any other type is refused rather than skipped:
// an image that asks for one would run with an address left wrong.
#pragma once

#include <span>
#include <vector>

#include "platform/image/pe32_loader.h"
#include "platform/image/pe32_loader_headers.h"
#include "platform/image/pe32_loader_refusal.h"

namespace platform {

// The fields to adjust, in directory order. `image` holds what ReadPe32Headers filled in.
std::vector<Pe32Relocation> ReadBaseRelocations(std::span<const uint8_t> pe32, const Pe32Image& image,
                                                const Pe32RelocationDirectory& directory, const Pe32Source& source);

}  // namespace platform
