#include "platform/image/pe32_loader_firmware_file.h"

#include <fmt/format.h>

#include <cstring>

#include "platform/board/input_error.h"
#include "platform/firmware/ffs_file_checks.h"
#include "platform/firmware/file_sections.h"
#include "platform/text/guid_text.h"

namespace platform {
namespace {

// What the section walk reached: the offset after its last whole section. Short of the data's end,
// the walk stopped at a section whose size does not fit, and what lay behind it is lost.
uint64_t WalkedBytes(std::span<const uint8_t> data) {
  const std::vector<FileSection> sections = SectionsOf(data);
  if (sections.empty()) return 0;
  return uint64_t{sections.back().offset} + sections.back().size;
}

// Where the walk finds no PE32 section, what it found instead.
std::string MissingPe32Cause(std::span<const uint8_t> data) {
  if (FindSection(data, EFI_SECTION_TE)) return "it holds a TE image and no PE32 section: the loader reads PE32 images only";
  for (const FileSection& section : SectionsOf(data)) {
    const auto guided = GuidedSectionOf(section, data);
    if (guided && (guided->attributes & EFI_GUIDED_SECTION_PROCESSING_REQUIRED) != 0)
      return fmt::format("it holds no PE32 section outside its GUID-defined section {} (at {:#x}), which the loader does "
                         "not open",
                         GuidText(guided->definition), section.offset);
  }
  const uint64_t walked = WalkedBytes(data);
  if (walked + FfsSectionAlignment <= data.size())
    return fmt::format("it holds no PE32 section (its sections end at {:#x} of its {:#x} data bytes, before a section "
                       "whose size does not fit)",
                       walked, data.size());
  return "it holds no PE32 section";
}

}  // namespace

Pe32FirmwareFile ReadPe32FirmwareFile(std::span<const uint8_t> file, std::string_view fileName) {
  const std::string name = VisibleText(fileName);
  auto neither = [&](std::string_view cause) {
    throw InputError(fmt::format("{}: neither a PE32 image (it does not start with 'MZ') nor a firmware file ({})", name,
                                 cause));
  };
  if (file.size() < sizeof(EFI_FFS_FILE_HEADER))
    neither(fmt::format("{} bytes, shorter than a file header", file.size()));
  EFI_FFS_FILE_HEADER header;
  std::memcpy(&header, file.data(), sizeof(header));
  if (!FfsHeaderChecksumValid(file.first(sizeof(header)))) neither("its header checksum fails");

  Pe32FirmwareFile parts{header.Name, header.Type, header.Attributes, file.subspan(sizeof(header)), {}};
  const std::string what = fmt::format("{}: firmware file {}", name, GuidText(header.Name));
  auto refuse = [&](std::string_view cause) { throw InputError(fmt::format("{}: {}", what, cause)); };
  if ((header.Attributes & FFS_ATTRIB_LARGE_FILE) != 0)
    refuse("a large file (FFS_ATTRIB_LARGE_FILE): a module's file keeps the 24-bit size");
  const uint32_t size = FfsSize24(header.Size);
  if (size != file.size())
    refuse(fmt::format("its header gives {:#x} bytes, the file has {:#x}", size, file.size()));
  const uint8_t step = FfsStateStep(header.State, true);
  if (step != EFI_FILE_DATA_VALID && step != EFI_FILE_MARKED_FOR_UPDATE)
    refuse(fmt::format("its state {:#04x} is not that of a finished file (0xf8 on flash that erases to ones)", header.State));
  if (!FfsDataChecksumValid(header, parts.data)) {
    if ((header.Attributes & FFS_ATTRIB_CHECKSUM) != 0)
      refuse(fmt::format("its data checksum fails (the data sums to {:#04x}, the checksum byte is {:#04x})",
                         FfsSum8(parts.data), header.IntegrityCheck.Checksum.File));
    refuse(fmt::format("its file checksum is {:#04x}, not {:#04x} as a file without a data checksum has",
                       header.IntegrityCheck.Checksum.File, FFS_FIXED_CHECKSUM));
  }
  if (header.Type != EFI_FV_FILETYPE_PEIM)
    refuse(fmt::format("its type {:#04x} is not a PEIM ({:#04x}), the type a PEI core loads a module of", header.Type,
                       EFI_FV_FILETYPE_PEIM));
  const auto pe32 = FindSection(parts.data, EFI_SECTION_PE32);
  if (!pe32) refuse(MissingPe32Cause(parts.data));
  parts.pe32 = pe32->data;
  return parts;
}

}  // namespace platform
