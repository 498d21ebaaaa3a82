// Compressed content for a board's firmware files, made as a firmware build makes it: liblzma's
// LZMA1 encoder behind the 13-byte .lzma header (properties byte lc + 9 * (lp + 5 * pb), 32-bit
// dictionary size, 64-bit uncompressed size), inside a GUID-defined section whose GUID names the
// LZMA decoder that this module registers.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "platform/board/board_description.h"

namespace platform {

// The encoder's settings; the defaults are those of the xz tools' .lzma format.
struct LzmaProperties {
  uint32_t lc = 3;
  uint32_t lp = 0;
  uint32_t pb = 2;
  uint32_t dictionary = 1u << 20;
};

uint8_t LzmaPropertiesByte(const LzmaProperties& properties);

// A .lzma payload whose header states the uncompressed size; the stream ends with an end marker.
// Throws InputError for settings liblzma's encoder refuses (lc + lp above 4, say).
std::vector<uint8_t> EncodeLzmaPayload(std::span<const uint8_t> data, const LzmaProperties& properties = {});

// The GUID-defined section that carries data compressed with LZMA: processing required, so that a
// reader must decompress it to see the data; in the large header form when asked. What it
// compresses is a section stream, as for every encapsulation section: one raw section that holds
// the data. Throws InputError for data too large for that raw section.
BoardSection LzmaCompressedSection(std::span<const uint8_t> data, bool largeHeader = false,
                                   const LzmaProperties& properties = {});

// The encoder's settings for data of this size: the defaults with a dictionary no larger than the
// data (a power of two, 4 KiB to 1 MiB), which decodes the same and spares the encoder a match
// finder for a megabyte it never fills.
LzmaProperties LzmaPropertiesFor(size_t dataSize);

// The GUID-defined section that carries a file's section stream as carriage asks: compressed with
// the settings for its size, in the header form asked for, damaged as asked.
BoardSection LzmaCarryingSection(std::span<const uint8_t> sections, const LzmaCarriage& carriage);

}  // namespace platform
