// The stand-in image of a build that does not link the module's image (the fuzz build). It is a
// well-formed, empty PE32 image (headers only, no sections), so that a tool that opens the volume
// finds what a PEIM's image section holds: the DOS header with e_lfanew, the "PE" signature, an
// IA-32 COFF header and a PE32 optional header of an EFI boot-service driver.
#include "platform/board/module_image.h"
#include "platform/board/module_image_symbols.h"

#include <array>

namespace platform {
namespace {

constexpr uint32_t PeHeaderOffset = 0x40;
constexpr uint32_t CoffHeaderSize = 20;
constexpr uint16_t OptionalHeaderSize = 0xE0;  // PE32 with its 16 data directories
constexpr uint32_t ImageAlignment = 0x20;      // both the file and the section alignment
constexpr uint32_t HeadersSize = 0x140;        // DOS, PE and optional headers, aligned up

constexpr void Put(std::array<uint8_t, HeadersSize>& bytes, uint32_t offset, uint32_t value, int width) {
  for (int i = 0; i < width; ++i) bytes[offset + i] = static_cast<uint8_t>(value >> (8 * i));
}

constexpr std::array<uint8_t, HeadersSize> StandInImage = [] {
  std::array<uint8_t, HeadersSize> bytes{};
  Put(bytes, 0, 0x5A4D, 2);  // "MZ"
  Put(bytes, 0x3C, PeHeaderOffset, 4);
  Put(bytes, PeHeaderOffset, 0x00004550, 4);  // "PE\0\0"
  const uint32_t coff = PeHeaderOffset + 4;
  Put(bytes, coff + 0, 0x014C, 2);  // IA-32
  Put(bytes, coff + 16, OptionalHeaderSize, 2);
  Put(bytes, coff + 18, 0x0102, 2);  // executable image, 32-bit machine
  const uint32_t optional = coff + CoffHeaderSize;
  Put(bytes, optional + 0, 0x010B, 2);  // PE32
  Put(bytes, optional + 32, ImageAlignment, 4);
  Put(bytes, optional + 36, ImageAlignment, 4);
  Put(bytes, optional + 56, HeadersSize, 4);  // the image is its headers
  Put(bytes, optional + 60, HeadersSize, 4);
  Put(bytes, optional + 68, 0x000B, 2);  // EFI boot-service driver, as PEIMs are built
  Put(bytes, optional + 92, 16, 4);      // data directories, all empty
  return bytes;
}();

}  // namespace

std::span<const uint8_t> ModuleImage() { return StandInImage; }

bool ModuleImageIsLinked() { return false; }

std::optional<uint32_t> ModuleImageFunctionOffset(std::string_view) { return std::nullopt; }

}  // namespace platform
