// Firmware volumes as the flash holds them, built in host memory from a board's volume
// descriptions, and the walk over the files of a volume that the PEI core's file services use.
//
// Built by the PI rules, so that an independent parser accepts the image: "_FVH" header of the
// FFS2 file system (FFS3 for large section headers, below) with one block map run of 4 KiB blocks
// and a zero-sum header checksum; erase polarity 1, so free space and the gaps before 8-byte-aligned files are 0xFF and the file state
// byte holds the complement of HEADER_CONSTRUCTION | HEADER_VALID | DATA_VALID; each file has a
// header checksum and, with FFS_ATTRIB_CHECKSUM, a data checksum; sections start 4-byte aligned
// within their file, the bytes between them are 0 and count in the file's size and checksum.
// Each section takes the normal or the large header form, as the board asks; the large form holds
// a 32-bit size and belongs to the FFS3 file system (an FFS2 reader takes its FF FF FF for a
// 16 MiB section), so a volume with such a section is built as FFS3. Files keep the 24-bit size,
// so neither a file nor a section grows to 16 MiB.
// Left out: the volume extension header (and so a volume name), pad files, large files, PI
// compression sections (a board gives their bytes; GUID-defined LZMA sections it can make).
//
// The walk accepts FFS2 and FFS3 volumes of either erase polarity. Chosen where the rules leave
// room: a file whose header checksum fails, or whose size runs past the volume, ends the walk (its
// size cannot be trusted); a deleted file, one whose data never became valid, and one whose data
// checksum fails are stepped over; erased space where a header would start ends the walk.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "module/pi/firmware_volume.h"
#include "platform/board/board_description.h"

namespace platform {

// What the volume build writes into every file header it makes: a data checksum, and the state of
// a file it finished writing (header constructed, header valid, data valid), in the complement that
// erase polarity 1 gives.
inline constexpr uint8_t BuiltFileAttributes = FFS_ATTRIB_CHECKSUM;
inline constexpr uint8_t BuiltFileState =
    static_cast<uint8_t>(~(EFI_FILE_HEADER_CONSTRUCTION | EFI_FILE_HEADER_VALID | EFI_FILE_DATA_VALID));

inline constexpr uint32_t VolumeBlockSize = 0x1000;
// Where the volumes of a board go, one after the other, when the host has the range free: below the
// PEI core's temporary RAM and above an IA-32 AddressSanitizer build's shadow.
inline constexpr uintptr_t PreferredVolumeBase = 0x40000000;

class FirmwareVolumeImage {
 public:
  // Throws InputError for a volume the board cannot have: a file too large for its 24-bit size, a
  // section too large for its header form, two files of one name, files that do not fit the stated size, a size that is not
  // a whole number of blocks.
  static FirmwareVolumeImage Build(const BoardVolume& volume, uintptr_t preferred = PreferredVolumeBase);

  const uint8_t* Data() const { return bytes_.get(); }
  uint32_t Size() const { return size_; }
  std::span<const uint8_t> Bytes() const { return {bytes_.get(), size_}; }
  const EFI_FIRMWARE_VOLUME_HEADER* Header() const {
    return reinterpret_cast<const EFI_FIRMWARE_VOLUME_HEADER*>(bytes_.get());
  }
  // What the PEI core hands out for this volume: the address of its header.
  EFI_PEI_FV_HANDLE Handle() const { return const_cast<uint8_t*>(bytes_.get()); }

 private:
  friend class KeptVolumeImage;
  struct Free {
    uint32_t size = 0;
    void operator()(uint8_t* p) const;
  };
  FirmwareVolumeImage(std::unique_ptr<uint8_t[], Free> bytes, uint32_t size) : bytes_(std::move(bytes)), size_(size) {}

  std::unique_ptr<uint8_t[], Free> bytes_;
  uint32_t size_ = 0;
};

// Every volume of a board, in board order.
std::vector<FirmwareVolumeImage> BuildVolumeImages(const std::vector<BoardVolume>& volumes);

// One file found by the walk.
struct VolumeFile {
  const EFI_FFS_FILE_HEADER* header = nullptr;  // the file handle
  uint32_t headerSize = 0;                      // 24, or 32 for a large file
  uint32_t size = 0;                            // header included
  std::span<const uint8_t> data;                // what follows the header
};

class FirmwareVolumeReader {
 public:
  // The volume whose header starts the bytes; none when they hold no volume of a file system the
  // walk knows (signature, revision, header length, checksum, length, file system GUID).
  static std::optional<FirmwareVolumeReader> Open(std::span<const uint8_t> bytes);
  // The same for a volume in host memory whose length only its header tells.
  static std::optional<FirmwareVolumeReader> OpenAt(const void* header);

  const EFI_FIRMWARE_VOLUME_HEADER* Header() const {
    return reinterpret_cast<const EFI_FIRMWARE_VOLUME_HEADER*>(bytes_.data());
  }
  bool ErasePolarity() const { return (Header()->Attributes & EFI_FVB2_ERASE_POLARITY) != 0; }

  // The first valid file, or the first valid one after `after` (a file this walk returned).
  std::optional<VolumeFile> FirstFile() const { return FileFrom(FirstFileOffset()); }
  std::optional<VolumeFile> NextFile(const VolumeFile& after) const;
  // The first valid file whose header `wanted` accepts, from the first file or after `after`. The
  // same as stepping with NextFile until one is accepted, but only an accepted file has its data
  // summed: a search by name or type costs a walk over headers, not over the volume's bytes.
  std::optional<VolumeFile> FindFile(const VolumeFile* after,
                                     const std::function<bool(const EFI_FFS_FILE_HEADER&)>& wanted) const;
  // The file whose header is at that address, if the walk reaches it.
  std::optional<VolumeFile> FileAt(const void* header) const;
  std::vector<VolumeFile> Files() const;

 private:
  // A file whose header the walk trusts, before its data is checked: the walk steps over it by its
  // size whether or not it turns out valid.
  struct Slot {
    VolumeFile file;
    bool dataValid = false;  // the state says the data was written
  };

  explicit FirmwareVolumeReader(std::span<const uint8_t> bytes) : bytes_(bytes) {}
  uint32_t FirstFileOffset() const;
  uint64_t OffsetAfter(const VolumeFile& file) const;
  std::optional<Slot> SlotFrom(uint64_t offset) const;
  static bool Valid(const Slot& slot);
  std::optional<VolumeFile> FileFrom(uint64_t offset) const;

  std::span<const uint8_t> bytes_;
};

}  // namespace platform
