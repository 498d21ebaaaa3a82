#include "platform/image/pe32_loader_headers.h"

#include <fmt/format.h>

#include <algorithm>
#include <bit>
#include <numeric>
#include <string>
#include <vector>

#include "platform/board/input_error.h"
#include "platform/image/pe32_loader_layout.h"

namespace platform {
namespace {

using namespace pe32;

std::string SectionName(const uint8_t* header) {
  size_t length = 0;
  while (length < SectionNameSize && header[length] != 0) ++length;
  return VisibleText(std::string_view(reinterpret_cast<const char*>(header), length));
}

void CheckSignatures(std::span<const uint8_t> pe32, const Pe32Source& source) {
  const uint64_t size = pe32.size();
  if (size < DosHeaderSize)
    source.Refuse(fmt::format("{} bytes, too short for the {}-byte DOS header", size, DosHeaderSize));
  const uint16_t signature = Read16(pe32.data());
  if (signature == TeSignature)
    source.Refuse("a TE image (signature 'VZ'): the loader reads PE32 images only, as this module's build makes them");
  if (signature != DosSignature)
    source.Refuse(fmt::format("no DOS header: it starts with {:02X} {:02X}, not 'MZ'", pe32[0], pe32[1]));
  const uint64_t peOffset = Read32(pe32.data() + DosPeHeaderOffset);
  if (peOffset + PeSignatureSize + FileHeaderSize > size)
    source.Refuse(fmt::format("the PE header that the DOS header points to runs past the end of {} ({:#x} + {:#x} > {:#x})",
                              source.Container(), peOffset, PeSignatureSize + FileHeaderSize, size));
  if (Read32(pe32.data() + peOffset) != PeSignature) {
    const uint8_t* at = pe32.data() + peOffset;
    source.Refuse(fmt::format("no PE signature at {:#x}: {:02X} {:02X} {:02X} {:02X}, not 'PE\\0\\0'", peOffset, at[0], at[1],
                              at[2], at[3]));
  }
}

Pe32Section ReadSection(std::span<const uint8_t> pe32, uint64_t at, const Pe32Source& source, const Pe32Image& image) {
  const uint8_t* header = pe32.data() + at;
  Pe32Section section;
  section.name = SectionName(header);
  const uint32_t virtualSize = Read32(header + SectionVirtualSize);
  section.virtualAddress = Read32(header + SectionVirtualAddress);
  const uint32_t rawSize = Read32(header + SectionSizeOfRawData);
  section.fileOffset = Read32(header + SectionPointerToRawData);
  section.characteristics = Read32(header + SectionCharacteristics);
  // A virtual size of 0 is the linkers' way of saying "as much as the file holds".
  section.virtualSize = virtualSize != 0 ? virtualSize : rawSize;
  // Raw data past the virtual size is the file alignment's padding: it is not part of the section.
  section.fileSize = std::min(rawSize, section.virtualSize);
  const std::string& name = section.name;

  if (rawSize != 0 && uint64_t{section.fileOffset} + rawSize > pe32.size())
    source.Refuse(fmt::format("section {}'s data runs past the end of {} ({:#x} + {:#x} > {:#x})", name,
                              source.Container(), section.fileOffset, rawSize, pe32.size()));
  if (section.virtualAddress % image.sectionAlignment != 0)
    source.Refuse(fmt::format("section {} at {:#x} is not on the section alignment {:#x}", name, section.virtualAddress,
                              image.sectionAlignment));
  if (section.virtualSize != 0 && section.virtualAddress < image.sizeOfHeaders)
    source.Refuse(fmt::format("section {} at {:#x} lies in the headers (SizeOfHeaders {:#x})", name, section.virtualAddress,
                              image.sizeOfHeaders));
  if (uint64_t{section.virtualAddress} + section.virtualSize > image.sizeOfImage)
    source.Refuse(fmt::format("section {} runs past the end of the image ({:#x} + {:#x} > SizeOfImage {:#x})", name,
                              section.virtualAddress, section.virtualSize, image.sizeOfImage));
  if (section.Writable())
    source.Refuse(fmt::format("section {} is writable (characteristics {:#010x}): the module runs in place from flash and "
                              "has no writable data",
                              name, section.characteristics));
  return section;
}

void CheckNoOverlap(const std::vector<Pe32Section>& sections, const Pe32Source& source) {
  std::vector<size_t> order(sections.size());
  std::iota(order.begin(), order.end(), size_t{0});
  std::erase_if(order, [&](size_t i) { return sections[i].virtualSize == 0; });
  std::sort(order.begin(), order.end(),
            [&](size_t a, size_t b) { return sections[a].virtualAddress < sections[b].virtualAddress; });
  for (size_t i = 1; i < order.size(); ++i) {
    const Pe32Section& before = sections[order[i - 1]];
    const Pe32Section& after = sections[order[i]];
    const uint64_t beforeEnd = uint64_t{before.virtualAddress} + before.virtualSize;
    if (after.virtualAddress < beforeEnd)
      source.Refuse(fmt::format("sections {} ({:#x}-{:#x}) and {} ({:#x}-{:#x}) overlap", before.name, before.virtualAddress,
                                beforeEnd, after.name, after.virtualAddress,
                                uint64_t{after.virtualAddress} + after.virtualSize));
  }
}

void CheckEntryPoint(const Pe32Image& image, const Pe32Source& source) {
  for (const Pe32Section& section : image.sections) {
    if (image.entryPoint < section.virtualAddress ||
        image.entryPoint - uint64_t{section.virtualAddress} >= section.virtualSize)
      continue;
    if (!section.Executable())
      source.Refuse(fmt::format("the entry point {:#x} lies in section {}, which is not executable (characteristics "
                                "{:#010x})",
                                image.entryPoint, section.name, section.characteristics));
    return;
  }
  source.Refuse(fmt::format("the entry point {:#x} lies in no section", image.entryPoint));
}

}  // namespace

Pe32RelocationDirectory ReadPe32Headers(std::span<const uint8_t> pe32, const Pe32Source& source, Pe32Image& image) {
  CheckSignatures(pe32, source);
  const uint64_t size = pe32.size();
  const uint64_t fileHeader = uint64_t{Read32(pe32.data() + DosPeHeaderOffset)} + PeSignatureSize;
  const uint8_t* file = pe32.data() + fileHeader;
  const uint16_t machine = Read16(file + FileMachine);
  if (machine != MachineI386)
    source.Refuse(fmt::format("machine {:#06x} is not IA-32 ({:#06x})", machine, MachineI386));
  const uint16_t sectionCount = Read16(file + FileNumberOfSections);
  const uint16_t optionalSize = Read16(file + FileSizeOfOptionalHeader);
  const uint16_t characteristics = Read16(file + FileCharacteristics);

  const uint64_t optionalOffset = fileHeader + FileHeaderSize;
  if (optionalSize < sizeof(uint16_t) || optionalOffset + optionalSize > size)
    source.Refuse(fmt::format("the optional header ({:#x} bytes at {:#x}) runs past the end of {} ({:#x})", optionalSize,
                              optionalOffset, source.Container(), size));
  const uint8_t* optional = pe32.data() + optionalOffset;
  const uint16_t magic = Read16(optional + OptionalMagic);
  if (magic == MagicPe32Plus)
    source.Refuse(fmt::format("a PE32+ (64-bit) image (optional header magic {:#x}): the module is IA-32 code, in a PE32 "
                              "image (magic {:#x})",
                              magic, MagicPe32));
  if (magic != MagicPe32)
    source.Refuse(fmt::format("optional header magic {:#x} is not that of a PE32 image ({:#x})", magic, MagicPe32));
  if (optionalSize < OptionalDataDirectories)
    source.Refuse(fmt::format("the optional header is {:#x} bytes, shorter than the {:#x} of a PE32 header", optionalSize,
                              OptionalDataDirectories));
  const uint32_t directories = Read32(optional + OptionalNumberOfRvaAndSizes);
  if (directories > MaxDataDirectories)
    source.Refuse(fmt::format("it claims {} data directories, more than the {} there are", directories, MaxDataDirectories));
  if (OptionalDataDirectories + uint64_t{directories} * DataDirectorySize > optionalSize)
    source.Refuse(fmt::format("its {} data directories do not fit the optional header's {:#x} bytes", directories, optionalSize));

  image.preferredBase = Read32(optional + OptionalImageBase);
  image.sectionAlignment = Read32(optional + OptionalSectionAlignment);
  image.sizeOfImage = Read32(optional + OptionalSizeOfImage);
  image.sizeOfHeaders = Read32(optional + OptionalSizeOfHeaders);
  image.entryPoint = Read32(optional + OptionalAddressOfEntryPoint);
  if (!std::has_single_bit(image.sectionAlignment))
    source.Refuse(fmt::format("the section alignment {:#x} is not a power of two", image.sectionAlignment));
  if (image.sizeOfImage > MaxPe32ImageSize)
    source.Refuse(fmt::format("SizeOfImage {:#x} is more than the {:#x} bytes (64 MiB) the loader places", image.sizeOfImage,
                              MaxPe32ImageSize));
  if (image.sizeOfHeaders > size)
    source.Refuse(fmt::format("SizeOfHeaders {:#x} runs past the end of {} ({:#x})", image.sizeOfHeaders,
                              source.Container(), size));
  if (image.sizeOfHeaders > image.sizeOfImage)
    source.Refuse(fmt::format("SizeOfHeaders {:#x} is more than SizeOfImage {:#x}", image.sizeOfHeaders, image.sizeOfImage));
  if (sectionCount == 0) source.Refuse("it has no sections");
  const uint64_t table = optionalOffset + optionalSize;
  const uint64_t tableEnd = table + uint64_t{sectionCount} * SectionHeaderSize;
  if (tableEnd > image.sizeOfHeaders)
    source.Refuse(fmt::format("the section table ({} sections at {:#x}) runs past the headers ({:#x} > SizeOfHeaders {:#x})",
                              sectionCount, table, tableEnd, image.sizeOfHeaders));
  // An image without its relocations runs only at its preferred base; the loader places it where
  // the caller chose.
  if ((characteristics & RelocationsStripped) != 0)
    source.Refuse(fmt::format("its relocations were stripped (file characteristics {:#06x}): it runs only at {:#x}, and the "
                              "loader places an image where memory is free",
                              characteristics, image.preferredBase));

  image.sections.clear();
  for (uint32_t i = 0; i < sectionCount; ++i)
    image.sections.push_back(ReadSection(pe32, table + uint64_t{i} * SectionHeaderSize, source, image));
  CheckNoOverlap(image.sections, source);
  CheckEntryPoint(image, source);

  Pe32RelocationDirectory relocations;
  if (directories > BaseRelocationDirectory) {
    const uint8_t* entry = optional + OptionalDataDirectories + BaseRelocationDirectory * DataDirectorySize;
    relocations = {Read32(entry), Read32(entry + 4)};
  }
  return relocations;
}

}  // namespace platform
