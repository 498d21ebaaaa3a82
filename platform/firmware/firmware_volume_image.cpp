#include "platform/firmware/firmware_volume_image.h"

#include <sys/mman.h>

#include <fmt/format.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "platform/board/input_error.h"
#include "platform/board/lzma_payload.h"
#include "platform/firmware/ffs_file_checks.h"
#include "platform/pei/fixed_mapping.h"
#include "platform/pei/ppi_database.h"
#include "platform/text/guid_text.h"

namespace platform {
namespace {

constexpr uint64_t AlignUp64(uint64_t value, uint64_t alignment) { return (value + alignment - 1) & ~(alignment - 1); }

// One run of equal blocks and the all-zero entry that ends the map.
constexpr uint16_t BuiltHeaderLength = offsetof(EFI_FIRMWARE_VOLUME_HEADER, BlockMap) + 2 * sizeof(EFI_FV_BLOCK_MAP_ENTRY);

// What a flash part of this board reports: readable, writable, lockable, memory-mapped, erasing
// to ones, files aligned to 8 bytes.
constexpr uint32_t BuiltAttributes = EFI_FVB2_READ_DISABLED_CAP | EFI_FVB2_READ_ENABLED_CAP | EFI_FVB2_READ_STATUS |
                                     EFI_FVB2_WRITE_DISABLED_CAP | EFI_FVB2_WRITE_ENABLED_CAP | EFI_FVB2_WRITE_STATUS |
                                     EFI_FVB2_LOCK_CAP | EFI_FVB2_LOCK_STATUS | EFI_FVB2_STICKY_WRITE |
                                     EFI_FVB2_MEMORY_MAPPED | EFI_FVB2_ERASE_POLARITY | EFI_FVB2_READ_LOCK_CAP |
                                     EFI_FVB2_READ_LOCK_STATUS | EFI_FVB2_WRITE_LOCK_CAP | EFI_FVB2_WRITE_LOCK_STATUS |
                                     EFI_FVB2_ALIGNMENT_8;

constexpr uint8_t ErasedByte = 0xFF;

uint16_t Sum16(const uint8_t* bytes, size_t length) {
  uint16_t sum = 0;
  for (size_t i = 0; i + 1 < length; i += 2) sum = static_cast<uint16_t>(sum + (bytes[i] | (bytes[i + 1] << 8)));
  return sum;
}

void Put24(uint8_t (&field)[3], uint32_t value) {
  field[0] = static_cast<uint8_t>(value);
  field[1] = static_cast<uint8_t>(value >> 8);
  field[2] = static_cast<uint8_t>(value >> 16);
}

template <typename T>
void Append(std::vector<uint8_t>& out, const T& value) {
  const auto* p = reinterpret_cast<const uint8_t*>(&value);
  out.insert(out.end(), p, p + sizeof(T));
}

std::string FileText(const BoardFile& file) { return GuidText(file.name); }

// A section's header in either form. The large form holds FF FF FF where the 24-bit size would be
// and the size in 32 bits after the type; a GUID-defined header follows that with its GUID, data
// offset and attributes.
std::vector<uint8_t> SectionHeader(const BoardSection& section, uint64_t dataSize, const BoardFile& file) {
  const bool guided = section.type == EFI_SECTION_GUID_DEFINED;
  size_t headerSize = 0;
  if (section.largeHeader)
    headerSize = guided ? sizeof(EFI_GUID_DEFINED_SECTION2) : sizeof(EFI_COMMON_SECTION_HEADER2);
  else
    headerSize = guided ? sizeof(EFI_GUID_DEFINED_SECTION) : sizeof(EFI_COMMON_SECTION_HEADER);
  const uint64_t size = headerSize + dataSize;
  if (!section.largeHeader && size >= FfsLargeSectionSize24)
    throw InputError(fmt::format("firmware file {}: a section of {} bytes does not fit a 24-bit size (it needs the large "
                                 "header form)",
                                 FileText(file), size));
  if (size > UINT32_MAX)
    throw InputError(fmt::format("firmware file {}: a section of {} bytes does not fit a 32-bit size", FileText(file), size));

  std::vector<uint8_t> header;
  if (section.largeHeader) {
    EFI_COMMON_SECTION_HEADER2 common{};
    Put24(common.Size, FfsLargeSectionSize24);
    common.Type = section.type;
    common.ExtendedSize = static_cast<uint32_t>(size);
    if (guided) {
      EFI_GUID_DEFINED_SECTION2 guidedHeader{};
      guidedHeader.CommonHeader = common;
      guidedHeader.SectionDefinitionGuid = section.definitionGuid;
      guidedHeader.DataOffset = sizeof(EFI_GUID_DEFINED_SECTION2);
      guidedHeader.Attributes = section.guidedAttributes;
      Append(header, guidedHeader);
    } else {
      Append(header, common);
    }
  } else {
    EFI_COMMON_SECTION_HEADER common{};
    Put24(common.Size, static_cast<uint32_t>(size));
    common.Type = section.type;
    if (guided) {
      EFI_GUID_DEFINED_SECTION guidedHeader{};
      guidedHeader.CommonHeader = common;
      guidedHeader.SectionDefinitionGuid = section.definitionGuid;
      guidedHeader.DataOffset = sizeof(EFI_GUID_DEFINED_SECTION);
      guidedHeader.Attributes = section.guidedAttributes;
      Append(header, guidedHeader);
    } else {
      Append(header, common);
    }
  }
  return header;
}

// Sections one after the other, each on a 4-byte boundary of the stream.
std::vector<uint8_t> SectionStream(const std::vector<BoardSection>& sections, const BoardFile& file) {
  std::vector<uint8_t> body;
  for (const BoardSection& section : sections) {
    const std::vector<uint8_t> header = SectionHeader(section, section.bytes.size(), file);
    const uint64_t start = AlignUp64(body.size(), FfsSectionAlignment);
    if (start + header.size() + section.bytes.size() + sizeof(EFI_FFS_FILE_HEADER) > FfsMaxSize)
      throw InputError(fmt::format("firmware file {} grows past the 24-bit file size", FileText(file)));
    body.resize(static_cast<size_t>(start), 0);
    body.insert(body.end(), header.begin(), header.end());
    body.insert(body.end(), section.bytes.begin(), section.bytes.end());
  }
  return body;
}

// The file's bytes after its header: its sections (the header is 24 bytes, so a boundary of the
// body is one of the file), or the one section that carries them compressed.
std::vector<uint8_t> SectionBytes(const BoardFile& file) {
  if (file.sections.empty()) {
    if (file.rawBody.size() + sizeof(EFI_FFS_FILE_HEADER) > FfsMaxSize)
      throw InputError(fmt::format("firmware file {} grows past the 24-bit file size", FileText(file)));
    return file.rawBody;
  }
  if (!file.lzma) return SectionStream(file.sections, file);
  // The decoded stream is no file, but its sections keep the 4-byte alignment counted from its start.
  const std::vector<uint8_t> inner = SectionStream(file.sections, file);
  return SectionStream({LzmaCarryingSection(inner, *file.lzma)}, file);
}

EFI_FFS_FILE_HEADER FileHeader(const BoardFile& file, std::span<const uint8_t> body) {
  EFI_FFS_FILE_HEADER header{};
  header.Name = file.name;
  header.Type = file.type;
  header.Attributes = BuiltFileAttributes;
  Put24(header.Size, static_cast<uint32_t>(sizeof(EFI_FFS_FILE_HEADER) + body.size()));
  // Both checksums are formed with State and the file checksum at 0, as a reader checks them.
  header.IntegrityCheck.Checksum.Header = static_cast<uint8_t>(
      -FfsSum8({reinterpret_cast<const uint8_t*>(&header), sizeof(header)}));
  header.IntegrityCheck.Checksum.File = static_cast<uint8_t>(-FfsSum8(body));
  header.State = BuiltFileState;
  return header;
}

}  // namespace

void FirmwareVolumeImage::Free::operator()(uint8_t* p) const { munmap(p, size); }

FirmwareVolumeImage FirmwareVolumeImage::Build(const BoardVolume& volume, uintptr_t preferred) {
  // Lay out the files first, so that the size of the volume can follow from them.
  struct PlacedFile {
    uint32_t offset;
    EFI_FFS_FILE_HEADER header;
    std::vector<uint8_t> body;
  };
  std::vector<PlacedFile> placed;
  uint64_t end = BuiltHeaderLength;
  for (size_t i = 0; i < volume.files.size(); ++i) {
    const BoardFile& file = volume.files[i];
    for (size_t j = 0; j < i; ++j)
      if (SameGuid(volume.files[j].name, file.name))
        throw InputError(fmt::format("firmware volume: file {} is listed twice", FileText(file)));
    std::vector<uint8_t> body = SectionBytes(file);
    const uint64_t offset = AlignUp64(end, FfsFileAlignment);
    const EFI_FFS_FILE_HEADER header = FileHeader(file, body);
    end = offset + sizeof(EFI_FFS_FILE_HEADER) + body.size();
    placed.push_back({static_cast<uint32_t>(offset), header, std::move(body)});
  }

  uint64_t size = volume.size;
  if (size == 0) size = AlignUp64(end, VolumeBlockSize);
  if (size % VolumeBlockSize != 0)
    throw InputError(fmt::format("firmware volume: size {:#x} is not a whole number of {:#x}-byte blocks", size,
                                 VolumeBlockSize));
  if (end > size)
    throw InputError(fmt::format("firmware volume: its files take {:#x} bytes, more than its size {:#x}", end, size));

  // At the same address in every boot where the host allows it: the module stores addresses of
  // file data in policy blocks, and two boots of one board must report the same ones.
  auto* raw = static_cast<uint8_t*>(MapBoardMemory(preferred, static_cast<uint32_t>(size)));
  std::unique_ptr<uint8_t[], Free> bytes(raw, Free{static_cast<uint32_t>(size)});
  std::memset(raw, ErasedByte, size);

  // The large section header belongs to the FFS3 file system: a reader of an FFS2 volume takes
  // FF FF FF for a 16 MiB section. A volume that holds one is an FFS3 volume.
  bool anyLargeSection = false;
  for (const BoardFile& file : volume.files) {
    for (const BoardSection& section : file.sections) anyLargeSection = anyLargeSection || section.largeHeader;
    anyLargeSection = anyLargeSection || (file.lzma && file.lzma->largeHeader);
  }

  EFI_FIRMWARE_VOLUME_HEADER header{};
  header.FileSystemGuid = anyLargeSection ? EFI_FIRMWARE_FILE_SYSTEM3_GUID : EFI_FIRMWARE_FILE_SYSTEM2_GUID;
  header.FvLength = size;
  header.Signature = EFI_FVH_SIGNATURE;
  header.Attributes = BuiltAttributes;
  header.HeaderLength = BuiltHeaderLength;
  header.Revision = EFI_FVH_REVISION;
  header.BlockMap[0] = {static_cast<uint32_t>(size / VolumeBlockSize), VolumeBlockSize};
  std::memcpy(raw, &header, sizeof(header));
  std::memset(raw + sizeof(header), 0, BuiltHeaderLength - sizeof(header));  // the map's terminator
  const uint16_t checksum = static_cast<uint16_t>(-Sum16(raw, BuiltHeaderLength));
  std::memcpy(raw + offsetof(EFI_FIRMWARE_VOLUME_HEADER, Checksum), &checksum, sizeof(checksum));

  for (const PlacedFile& file : placed) {
    std::memcpy(raw + file.offset, &file.header, sizeof(file.header));
    if (!file.body.empty()) std::memcpy(raw + file.offset + sizeof(file.header), file.body.data(), file.body.size());
  }
  return FirmwareVolumeImage(std::move(bytes), static_cast<uint32_t>(size));
}

std::vector<FirmwareVolumeImage> BuildVolumeImages(const std::vector<BoardVolume>& volumes) {
  std::vector<FirmwareVolumeImage> images;
  images.reserve(volumes.size());
  uintptr_t preferred = PreferredVolumeBase;
  for (size_t i = 0; i < volumes.size(); ++i) {
    try {
      images.push_back(FirmwareVolumeImage::Build(volumes[i], preferred));
      preferred += images.back().Size();
    } catch (const InputError& error) {
      throw InputError(fmt::format("volume {}: {}", i, error.what()));
    }
  }
  return images;
}

// ---- The walk ----

std::optional<FirmwareVolumeReader> FirmwareVolumeReader::Open(std::span<const uint8_t> bytes) {
  constexpr size_t MapOffset = offsetof(EFI_FIRMWARE_VOLUME_HEADER, BlockMap);
  if (bytes.size() < MapOffset + 2 * sizeof(EFI_FV_BLOCK_MAP_ENTRY)) return std::nullopt;
  EFI_FIRMWARE_VOLUME_HEADER header;
  std::memcpy(&header, bytes.data(), sizeof(header));
  if (header.Signature != EFI_FVH_SIGNATURE || header.Revision < EFI_FVH_REVISION) return std::nullopt;
  if (header.HeaderLength % 2 != 0 || header.HeaderLength < MapOffset + 2 * sizeof(EFI_FV_BLOCK_MAP_ENTRY) ||
      header.HeaderLength > bytes.size())
    return std::nullopt;
  if (Sum16(bytes.data(), header.HeaderLength) != 0) return std::nullopt;
  if (header.FvLength < header.HeaderLength || header.FvLength > bytes.size()) return std::nullopt;
  if (!SameGuid(header.FileSystemGuid, EFI_FIRMWARE_FILE_SYSTEM2_GUID) &&
      !SameGuid(header.FileSystemGuid, EFI_FIRMWARE_FILE_SYSTEM3_GUID))
    return std::nullopt;

  // The block map must end inside the header and describe exactly the volume's length.
  uint64_t mapped = 0;
  bool terminated = false;
  for (size_t at = MapOffset; at + sizeof(EFI_FV_BLOCK_MAP_ENTRY) <= header.HeaderLength; at += sizeof(EFI_FV_BLOCK_MAP_ENTRY)) {
    EFI_FV_BLOCK_MAP_ENTRY entry;
    std::memcpy(&entry, bytes.data() + at, sizeof(entry));
    if (entry.NumBlocks == 0 && entry.Length == 0) {
      terminated = true;
      break;
    }
    mapped += uint64_t{entry.NumBlocks} * entry.Length;
  }
  if (!terminated || mapped != header.FvLength) return std::nullopt;
  return FirmwareVolumeReader(bytes.first(static_cast<size_t>(header.FvLength)));
}

std::optional<FirmwareVolumeReader> FirmwareVolumeReader::OpenAt(const void* header) {
  if (header == nullptr) return std::nullopt;
  EFI_FIRMWARE_VOLUME_HEADER fields;
  std::memcpy(&fields, header, sizeof(fields));
  if (fields.Signature != EFI_FVH_SIGNATURE) return std::nullopt;
  const uint64_t room = uint64_t{1} << 32;
  if (fields.FvLength == 0 || fields.FvLength > room - reinterpret_cast<uintptr_t>(header)) return std::nullopt;
  return Open({static_cast<const uint8_t*>(header), static_cast<size_t>(fields.FvLength)});
}

uint32_t FirmwareVolumeReader::FirstFileOffset() const {
  const EFI_FIRMWARE_VOLUME_HEADER* header = Header();
  uint64_t offset = header->HeaderLength;
  // An extension header (volume name and its size at +16) sits before the first file.
  if (header->ExtHeaderOffset != 0 && header->ExtHeaderOffset + 20u <= bytes_.size()) {
    uint32_t extSize;
    std::memcpy(&extSize, bytes_.data() + header->ExtHeaderOffset + 16, sizeof(extSize));
    offset = std::max<uint64_t>(offset, uint64_t{header->ExtHeaderOffset} + extSize);
  }
  return static_cast<uint32_t>(std::min<uint64_t>(AlignUp64(offset, FfsFileAlignment), bytes_.size()));
}

std::optional<FirmwareVolumeReader::Slot> FirmwareVolumeReader::SlotFrom(uint64_t offset) const {
  const uint8_t erased = ErasePolarity() ? 0xFF : 0x00;
  const bool largeFilesAllowed = SameGuid(Header()->FileSystemGuid, EFI_FIRMWARE_FILE_SYSTEM3_GUID);
  // Each step moves at least one 8-byte slot on, which bounds the walk by the volume's length.
  while (offset % FfsFileAlignment == 0 && offset + sizeof(EFI_FFS_FILE_HEADER) <= bytes_.size()) {
    const uint8_t* at = bytes_.data() + offset;
    bool blank = true;
    for (size_t i = 0; i < sizeof(EFI_FFS_FILE_HEADER) && blank; ++i) blank = at[i] == erased;
    if (blank) return std::nullopt;

    EFI_FFS_FILE_HEADER header;
    std::memcpy(&header, at, sizeof(header));
    const uint8_t step = FfsStateStep(header.State, ErasePolarity());
    if (step == 0 || step == EFI_FILE_HEADER_CONSTRUCTION || step == EFI_FILE_HEADER_INVALID) {
      // The size was never made valid: try the next slot after the header.
      offset = AlignUp64(offset + sizeof(EFI_FFS_FILE_HEADER), FfsFileAlignment);
      continue;
    }

    const bool large = (header.Attributes & FFS_ATTRIB_LARGE_FILE) != 0;
    if (large && !largeFilesAllowed) return std::nullopt;
    const uint32_t headerSize = large ? sizeof(EFI_FFS_FILE_HEADER2) : sizeof(EFI_FFS_FILE_HEADER);
    if (offset + headerSize > bytes_.size()) return std::nullopt;
    uint64_t size = FfsSize24(header.Size);
    if (large) std::memcpy(&size, at + sizeof(EFI_FFS_FILE_HEADER), sizeof(size));
    if (size < headerSize || size > bytes_.size() - offset) return std::nullopt;

    if (!FfsHeaderChecksumValid({at, headerSize})) return std::nullopt;

    const std::span<const uint8_t> data(at + headerSize, static_cast<size_t>(size - headerSize));
    const VolumeFile file{reinterpret_cast<const EFI_FFS_FILE_HEADER*>(at), headerSize, static_cast<uint32_t>(size), data};
    return Slot{file, step == EFI_FILE_DATA_VALID || step == EFI_FILE_MARKED_FOR_UPDATE};
  }
  return std::nullopt;
}

bool FirmwareVolumeReader::Valid(const Slot& slot) {
  if (!slot.dataValid) return false;
  return FfsDataChecksumValid(*slot.file.header, slot.file.data);
}

uint64_t FirmwareVolumeReader::OffsetAfter(const VolumeFile& file) const {
  const uint64_t offset = reinterpret_cast<const uint8_t*>(file.header) - bytes_.data();
  return AlignUp64(offset + file.size, FfsFileAlignment);
}

std::optional<VolumeFile> FirmwareVolumeReader::FileFrom(uint64_t offset) const {
  for (auto slot = SlotFrom(offset); slot; slot = SlotFrom(OffsetAfter(slot->file)))
    if (Valid(*slot)) return slot->file;
  return std::nullopt;
}

std::optional<VolumeFile> FirmwareVolumeReader::NextFile(const VolumeFile& after) const {
  return FileFrom(OffsetAfter(after));
}

std::optional<VolumeFile> FirmwareVolumeReader::FindFile(
    const VolumeFile* after, const std::function<bool(const EFI_FFS_FILE_HEADER&)>& wanted) const {
  for (auto slot = SlotFrom(after != nullptr ? OffsetAfter(*after) : FirstFileOffset()); slot;
       slot = SlotFrom(OffsetAfter(slot->file)))
    if (wanted(*slot->file.header) && Valid(*slot)) return slot->file;
  return std::nullopt;
}

std::optional<VolumeFile> FirmwareVolumeReader::FileAt(const void* header) const {
  // A file that is not valid is stepped over by its size all the same, so reaching the header
  // needs no file's data but its own.
  for (auto slot = SlotFrom(FirstFileOffset()); slot; slot = SlotFrom(OffsetAfter(slot->file)))
    if (slot->file.header == header) return Valid(*slot) ? std::optional(slot->file) : std::nullopt;
  return std::nullopt;
}

std::vector<VolumeFile> FirmwareVolumeReader::Files() const {
  std::vector<VolumeFile> files;
  for (auto file = FirstFile(); file; file = NextFile(*file)) files.push_back(*file);
  return files;
}

}  // namespace platform
