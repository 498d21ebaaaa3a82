#include "module/board_policy/microcode_patch.h"

#include "module/core/hw_access.h"
#include "module/core/pei_services.h"
#include "module/pi/firmware_volume.h"
#include "module/pi/guids.h"
#include "module/pi/microcode_update.h"

namespace {

// What the processor reports of itself: its full signature (stepping included, as updates are
// built per stepping) and its platform as one bit of the updates' flag byte.
struct ProcessorIdentity {
  uint32_t signature;
  uint8_t platformBit;
};

ProcessorIdentity RunningProcessor() {
  uint32_t eax = 0;
  Cpuid(1, &eax, nullptr, nullptr, nullptr);
  const uint32_t platform = static_cast<uint32_t>(ReadMsr(MsrPlatformId) >> PlatformIdShift) & PlatformIdMask;
  return {eax, static_cast<uint8_t>(1u << platform)};
}

// The volume as its header gives it, as a half-open range of flash addresses. Sums are taken in 64
// bits: a length that would carry the range past 4 GiB is cut at the top of the address space,
// where flash ends.
struct FlashRange {
  uint64_t begin;
  uint64_t end;
  bool Holds(uint64_t at, uint64_t size) const { return at >= begin && at <= end && size <= end - at; }
};

constexpr uint64_t AddressSpaceEnd = 0x100000000ull;

constexpr uint64_t AlignUp(uint64_t value, uint64_t alignment) { return (value + alignment - 1) & ~(alignment - 1); }

bool NameIs(uint32_t at, const EFI_GUID& guid) {
  EFI_GUID name;
  auto* const words = reinterpret_cast<uint32_t*>(&name);
  for (uint32_t i = 0; i < 4; ++i) words[i] = MemRead32(at + 4 * i);
  return GuidsEqual(&name, &guid) != FALSE;
}

uint32_t FfsFileSize(uint32_t file) {
  const uint32_t at = file + offsetof(EFI_FFS_FILE_HEADER, Size);
  // Byte by byte from the lowest, each read its own statement: the operands of | are read in an
  // order the compiler chooses.
  const uint32_t low = MemRead8(at);
  const uint32_t middle = MemRead8(at + 1);
  const uint32_t high = MemRead8(at + 2);
  return low | (middle << 8) | (high << 16);
}

// The first file of the volume, behind the extended header when there is one. 0 when the header
// points outside the volume.
uint64_t FirstFile(const FlashRange& volume) {
  const uint32_t base = static_cast<uint32_t>(volume.begin);
  const uint32_t extOffset = MemRead16(base + offsetof(EFI_FIRMWARE_VOLUME_HEADER, ExtHeaderOffset));
  uint64_t first = 0;
  if (extOffset != 0) {
    constexpr uint32_t ExtHeaderSizeOffset = 0x10;
    if (!volume.Holds(volume.begin + extOffset, ExtHeaderSizeOffset + 4)) return 0;
    first = volume.begin + extOffset + MemRead32(base + extOffset + ExtHeaderSizeOffset);
  } else {
    first = volume.begin + MemRead16(base + offsetof(EFI_FIRMWARE_VOLUME_HEADER, HeaderLength));
  }
  return AlignUp(first, FfsFileAlignment);
}

// The microcode file's start and size, or false when the volume holds none (or only one that
// reaches past its end).
bool FindMicrocodeFile(const FlashRange& volume, uint64_t* file, uint32_t* size) {
  uint64_t at = FirstFile(volume);
  if (at == 0) return false;
  while (at < volume.end) {
    if (!volume.Holds(at, sizeof(EFI_FFS_FILE_HEADER))) return false;
    const uint32_t fileAt = static_cast<uint32_t>(at);
    const uint32_t fileSize = FfsFileSize(fileAt);
    if (NameIs(fileAt, MicrocodeFileGuid)) {
      if (!volume.Holds(at, fileSize)) return false;
      *file = at;
      *size = fileSize;
      return true;
    }
    const uint64_t next = at + fileSize;
    if (next <= at) return false;
    at = AlignUp(next, FfsFileAlignment);
  }
  return false;
}

bool Fits(const ProcessorIdentity& cpu, uint32_t signature, uint32_t flags) {
  return signature == cpu.signature && (static_cast<uint8_t>(flags) & cpu.platformBit) != 0;
}

enum class TableVerdict { NoMatch, Match, EndSearch };

// The extended signature table of the update at p, which lies inside the volume with its total.
TableVerdict CheckExtendedTable(const ProcessorIdentity& cpu, const FlashRange& volume, uint64_t table) {
  if (!volume.Holds(table, MicrocodeExtendedHeaderSize)) return TableVerdict::EndSearch;
  const uint32_t tableAt = static_cast<uint32_t>(table);
  const uint32_t count = MemRead32(tableAt + MicrocodeExtendedCountOffset);
  if (count >= MicrocodeExtendedCountLimit) return TableVerdict::EndSearch;
  if (!volume.Holds(table + MicrocodeExtendedHeaderSize, uint64_t{count} * MicrocodeExtendedEntrySize))
    return TableVerdict::EndSearch;
  for (uint32_t i = 0; i < count; ++i) {
    const uint32_t entry = tableAt + MicrocodeExtendedHeaderSize + i * MicrocodeExtendedEntrySize;
    // The flags, then the signature, each read on its own: the order of a call's arguments is the
    // compiler's to choose, and every read reaches the flash in the order written here.
    const uint32_t flags = MemRead32(entry + MicrocodeExtendedEntryFlagsOffset);
    const uint32_t signature = MemRead32(entry + MicrocodeExtendedEntrySignatureOffset);
    if (Fits(cpu, signature, flags))
      return TableVerdict::Match;
  }
  return TableVerdict::NoMatch;
}

}  // namespace

uint32_t MicrocodeUpdateSize(uint32_t update) {
  return MemRead32(update + MicrocodeDataSizeOffset) != 0 ? MemRead32(update + MicrocodeTotalSizeOffset)
                                                         : MicrocodeDefaultTotalSize;
}

uint32_t FindMicrocodePatchIn(uint32_t volumeBase) {
  const ProcessorIdentity cpu = RunningProcessor();
  if (MemRead32(volumeBase + offsetof(EFI_FIRMWARE_VOLUME_HEADER, Signature)) != EFI_FVH_SIGNATURE) return 0;
  const uint32_t length = MemRead32(volumeBase + offsetof(EFI_FIRMWARE_VOLUME_HEADER, FvLength));
  // A volume shorter than its own header holds neither the header's offsets nor any file.
  if (length < sizeof(EFI_FIRMWARE_VOLUME_HEADER)) return 0;
  const uint64_t end = uint64_t{volumeBase} + length;
  const FlashRange volume{volumeBase, end < AddressSpaceEnd ? end : AddressSpaceEnd};

  uint64_t file = 0;
  uint32_t fileSize = 0;
  if (!FindMicrocodeFile(volume, &file, &fileSize)) return 0;
  const uint64_t fileEnd = file + fileSize;

  uint64_t p = file + sizeof(EFI_FFS_FILE_HEADER);
  while (p < fileEnd && volume.Holds(p, MicrocodeHeaderSize)) {
    const uint32_t update = static_cast<uint32_t>(p);
    if (MemRead32(update + MicrocodeHeaderVersionOffset) != MicrocodeHeaderVersion) return 0;
    const uint32_t dataSize = MemRead32(update + MicrocodeDataSizeOffset);
    const uint32_t total = MicrocodeUpdateSize(update);
    // An update that claims more than the volume holds is not one the loader could take; nothing
    // past the volume is flash of this volume, so the search ends rather than read it.
    if (!volume.Holds(p, total)) return 0;
    const uint32_t flags = MemRead32(update + MicrocodeProcessorFlagsOffset);
    const uint32_t signature = MemRead32(update + MicrocodeSignatureOffset);
    if (Fits(cpu, signature, flags))
      return update;
    // A first-format update (data size 0) is all header and data: its data is no table.
    const uint64_t data = dataSize != 0 ? dataSize : MicrocodeDefaultDataSize;
    if (total > data + MicrocodeHeaderSize) {
      const TableVerdict verdict = CheckExtendedTable(cpu, volume, p + MicrocodeHeaderSize + data);
      if (verdict == TableVerdict::Match) return update;
      if (verdict == TableVerdict::EndSearch) return 0;
    }
    const uint64_t next = p + AlignUp(total, MicrocodeUpdateAlignment);
    if (next <= p || next >= fileEnd) return 0;
    p = next;
  }
  return 0;
}

uint32_t FindMicrocodePatch() { return FindMicrocodePatchIn(MicrocodeVolumeAddress); }
