#include "platform/image/pe32_loader_relocations.h"

#include <fmt/format.h>

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "platform/image/pe32_loader_layout.h"

namespace platform {
namespace {

using namespace pe32;

struct RelocationTypeName {
  uint8_t type;
  std::string_view name;
};
// The types other machines' images use, named so that a refusal says what the image asked for.
constexpr std::array<RelocationTypeName, 6> RelocationTypeNames{{
    {RelocationAbsolute, "ABSOLUTE"},
    {1, "HIGH"},
    {2, "LOW"},
    {RelocationHighLow, "HIGHLOW"},
    {4, "HIGHADJ"},
    {10, "DIR64"},
}};

std::string TypeText(uint8_t type) {
  for (const RelocationTypeName& row : RelocationTypeNames)
    if (row.type == type) return fmt::format("{} ({})", type, row.name);
  return fmt::format("{}", type);
}

// Where the directory's bytes are in the image's file: inside the headers, or inside the part of
// one section that the file gives.
std::optional<uint64_t> DirectoryFileOffset(const Pe32Image& image, const Pe32RelocationDirectory& directory) {
  const uint64_t end = uint64_t{directory.rva} + directory.size;
  if (end <= image.sizeOfHeaders) return directory.rva;
  for (const Pe32Section& section : image.sections)
    if (directory.rva >= section.virtualAddress && end <= uint64_t{section.virtualAddress} + section.fileSize)
      return uint64_t{section.fileOffset} + (directory.rva - section.virtualAddress);
  return std::nullopt;
}

}  // namespace

std::vector<Pe32Relocation> ReadBaseRelocations(std::span<const uint8_t> pe32, const Pe32Image& image,
                                                const Pe32RelocationDirectory& directory, const Pe32Source& source) {
  std::vector<Pe32Relocation> relocations;
  if (directory.size == 0) return relocations;
  if (uint64_t{directory.rva} + directory.size > image.sizeOfImage)
    source.Refuse(fmt::format("the base relocation directory runs past the end of the image ({:#x} + {:#x} > SizeOfImage "
                              "{:#x})",
                              directory.rva, directory.size, image.sizeOfImage));
  const std::optional<uint64_t> offset = DirectoryFileOffset(image, directory);
  if (!offset)
    source.Refuse(fmt::format("the base relocation directory ({:#x} + {:#x}) is not inside the data of one section",
                              directory.rva, directory.size));
  const std::span<const uint8_t> blocks = pe32.subspan(static_cast<size_t>(*offset), directory.size);

  uint64_t at = 0;
  while (at < blocks.size()) {
    const uint64_t blockRva = directory.rva + at;
    if (blocks.size() - at < RelocationBlockHeaderSize)
      source.Refuse(fmt::format("the base relocation directory ends {} bytes into the header of a block at {:#x}",
                                blocks.size() - at, blockRva));
    const uint32_t page = Read32(blocks.data() + at);
    const uint32_t blockSize = Read32(blocks.data() + at + 4);
    if (blockSize < RelocationBlockHeaderSize || blockSize % RelocationEntrySize != 0)
      source.Refuse(fmt::format("the relocation block at {:#x} (page {:#x}) has size {:#x}, not {} bytes of header and "
                                "2-byte entries",
                                blockRva, page, blockSize, RelocationBlockHeaderSize));
    if (blockSize > blocks.size() - at)
      source.Refuse(fmt::format("the relocation block at {:#x} (page {:#x}) runs past the end of the directory ({:#x} + "
                                "{:#x} > {:#x})",
                                blockRva, page, blockRva, blockSize, uint64_t{directory.rva} + directory.size));
    for (uint64_t entry = at + RelocationBlockHeaderSize; entry < at + blockSize; entry += RelocationEntrySize) {
      const uint16_t value = Read16(blocks.data() + entry);
      const auto type = static_cast<uint8_t>(value >> 12);
      const uint64_t field = uint64_t{page} + (value & 0xFFFu);
      if (type == RelocationAbsolute) continue;
      if (type != RelocationHighLow)
        source.Refuse(fmt::format("relocation type {} for the field at {:#x}: an IA-32 image has only HIGHLOW (3) fixups "
                                  "and ABSOLUTE (0) padding",
                                  TypeText(type), field));
      if (field + RelocationFieldSize > image.sizeOfImage)
        source.Refuse(fmt::format("the relocated field at {:#x} (page {:#x} + {:#x}) runs past the end of the image ({:#x} + "
                                  "4 > SizeOfImage {:#x})",
                                  field, page, value & 0xFFFu, field, image.sizeOfImage));
      relocations.push_back({static_cast<uint32_t>(field)});
    }
    at += blockSize;
  }
  return relocations;
}

}  // namespace platform
