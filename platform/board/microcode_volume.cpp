/*
 * Builds microcode updates as bytes, packs them into one raw file of a volume and works out where
 * each update lies in flash. MicrocodeUpdateBytes decides an update's length; the file body and
 * the address calculation both derive their layout from it, each with its own copy of the
 * rounding. The two must change together, or addresses no longer point at the updates. No state is
 * kept between calls.
 */
#include "platform/board/microcode_volume.h"

#include <fmt/format.h>

#include <cstring>

#include "module/pi/guids.h"
#include "module/pi/microcode_update.h"
#include "platform/board/input_error.h"
#include "platform/board/little_endian.h"

namespace platform {
namespace {

// Each byte is widened to unsigned before the shift; as a plain int, a byte of 0x80 or more
// shifted by 24 would reach the sign bit.
uint32_t Get32(const std::vector<uint8_t>& bytes, size_t at) {
  uint32_t value = 0;
  for (int i = 0; i < 4; ++i) value |= uint32_t{bytes[at + i]} << (8 * i);
  return value;
}

// Wraps modulo 2^32, which the checksums rely on: a sum of 0xFFFFFFFE needs a checksum of 2 to
// reach 0. Bytes beyond the last whole dword are not counted.
uint32_t SumOfDwords(const std::vector<uint8_t>& bytes, size_t from, size_t to) {
  uint32_t sum = 0;
  for (size_t at = from; at + 4 <= to; at += 4) sum += Get32(bytes, at);
  return sum;
}

}  // namespace

std::vector<uint8_t> MicrocodeUpdateBytes(const MicrocodeUpdate& update) {
  if (update.dataSize % 4 != 0)
    throw InputError(fmt::format("microcode update: data size {:#x} is not a whole number of dwords", update.dataSize));
  const bool firstFormat = update.dataSize == 0;
  // The first format stores 0 for both sizes in its header, yet its data still takes up the
  // default size. It gets no extended table, even if one is described.
  const size_t data = firstFormat ? MicrocodeDefaultDataSize : update.dataSize;
  const bool table = !firstFormat && update.extendedTable;
  const size_t tableSize = table ? MicrocodeExtendedHeaderSize + update.extended.size() * MicrocodeExtendedEntrySize : 0;
  const size_t total = MicrocodeHeaderSize + data + tableSize;
  if (total > 0x00FFFFFF) throw InputError(fmt::format("microcode update: {:#x} bytes do not fit a firmware file", total));

  std::vector<uint8_t> bytes(total, 0);
  PutLittleEndian(bytes, MicrocodeHeaderVersionOffset, MicrocodeHeaderVersion, 4);
  PutLittleEndian(bytes, MicrocodeRevisionOffset, update.revision, 4);
  PutLittleEndian(bytes, MicrocodeDateOffset, update.date, 4);
  PutLittleEndian(bytes, MicrocodeSignatureOffset, update.signature, 4);
  PutLittleEndian(bytes, MicrocodeLoaderRevisionOffset, 1, 4);
  PutLittleEndian(bytes, MicrocodeProcessorFlagsOffset, update.flags, 4);
  PutLittleEndian(bytes, MicrocodeDataSizeOffset, update.dataSize, 4);
  PutLittleEndian(bytes, MicrocodeTotalSizeOffset, firstFormat ? 0 : static_cast<uint32_t>(total), 4);
  // Data that tells updates apart in a dump, and whose first dword is no small count.
  for (size_t i = 0; i < data; ++i)
    bytes[MicrocodeHeaderSize + i] = static_cast<uint8_t>(0xA5 ^ (i * 7) ^ update.revision);

  // Taken while the checksum field and the table are still 0. The entries need this value before
  // the header's own checksum is written.
  const uint32_t checksum = 0u - SumOfDwords(bytes, 0, MicrocodeHeaderSize + data);
  if (table) {
    const size_t at = MicrocodeHeaderSize + data;
    // Only the claimed count can be overridden; the space and the loop follow the real entries.
    PutLittleEndian(bytes, at + MicrocodeExtendedCountOffset,
          update.extendedCount.value_or(static_cast<uint32_t>(update.extended.size())), 4);
    // An entry's checksum makes up for the swapped signature and flags: if those sum to 0x30 in
    // the header and 0x20 in the entry, it is 0x10 above the header's.
    for (size_t i = 0; i < update.extended.size(); ++i) {
      const size_t entry = at + MicrocodeExtendedHeaderSize + i * MicrocodeExtendedEntrySize;
      const MicrocodeSignature& e = update.extended[i];
      PutLittleEndian(bytes, entry + MicrocodeExtendedEntrySignatureOffset, e.signature, 4);
      PutLittleEndian(bytes, entry + MicrocodeExtendedEntryFlagsOffset, e.flags, 4);
      // The checksum the update would carry had it been built for this processor alone.
      PutLittleEndian(bytes, entry + MicrocodeExtendedEntryChecksumOffset,
            checksum + update.signature + update.flags - e.signature - e.flags, 4);
    }
    // Follows the count and entries, with its own field still 0. A table that sums to 0 adds
    // nothing to the header checksum computed next.
    PutLittleEndian(bytes, at + MicrocodeExtendedChecksumOffset, 0u - SumOfDwords(bytes, at, total), 4);
  }
  // The extended table counts in the update's own sum: the header checksum covers the whole total.
  PutLittleEndian(bytes, MicrocodeChecksumOffset, 0u - SumOfDwords(bytes, 0, total) + (update.wrongChecksum ? 1 : 0), 4);
  return bytes;
}

std::vector<uint8_t> MicrocodeFileBody(const std::vector<MicrocodeUpdate>& updates) {
  std::vector<uint8_t> body;
  for (const MicrocodeUpdate& update : updates) {
    // Pads before each update, so 20 bytes grow to 32 and the last update has no padding after it.
    body.resize((body.size() + MicrocodeUpdateAlignment - 1) & ~size_t{MicrocodeUpdateAlignment - 1}, 0);
    const std::vector<uint8_t> bytes = MicrocodeUpdateBytes(update);
    body.insert(body.end(), bytes.begin(), bytes.end());
  }
  return body;
}

BoardVolume MicrocodeVolume(const std::vector<MicrocodeUpdate>& updates) {
  BoardFile file;
  file.name = MicrocodeFileGuid;
  file.type = EFI_FV_FILETYPE_RAW;
  file.rawBody = MicrocodeFileBody(updates);
  // The address of update 0 less the volume's address is the space the headers take.
  const uint64_t used = MicrocodeUpdateAddress({}, 0) - MicrocodeVolumeAddress + file.rawBody.size();
  if (used > MicrocodeVolumeSize)
    throw InputError(fmt::format("{} updates take {:#x} bytes with the volume's headers, more than the {:#x} it holds",
                                 updates.size(), used, MicrocodeVolumeSize));
  BoardVolume volume;
  volume.files.push_back(std::move(file));
  volume.size = MicrocodeVolumeSize;
  volume.flashAddress = MicrocodeVolumeAddress;
  volume.knownToCore = false;
  return volume;
}

uint32_t MicrocodeUpdateAddress(const std::vector<MicrocodeUpdate>& updates, size_t index) {
  // The volume builder puts its only file right behind the 0x48-byte volume header.
  constexpr uint32_t FileDataOffset = 0x48 + sizeof(EFI_FFS_FILE_HEADER);
  // 0x48 plus the 24-byte file header is 0x60, a multiple of 16, so rounding offsets within the
  // volume matches rounding within the file body. An index past the end gives the place after the
  // last update.
  uint64_t at = FileDataOffset;
  for (size_t i = 0; i < index && i < updates.size(); ++i) {
    at = (at + MicrocodeUpdateAlignment - 1) & ~uint64_t{MicrocodeUpdateAlignment - 1};
    // Builds the earlier updates just to measure them, so a bad data size in one throws here too.
    at += MicrocodeUpdateBytes(updates[i]).size();
  }
  at = (at + MicrocodeUpdateAlignment - 1) & ~uint64_t{MicrocodeUpdateAlignment - 1};
  return static_cast<uint32_t>(MicrocodeVolumeAddress + at);
}

BoardDescription::MicrocodeProviderAnswer MicrocodeProviderAnswerOf(const BoardDescription& board) {
  BoardDescription::MicrocodeProviderAnswer answer = board.microcodeProvider;
  // Worked out on request, so it follows later changes to the updates before it.
  if (answer.update) answer.patch = MicrocodeUpdateAddress(board.microcodeUpdates, *answer.update);
  return answer;
}

std::vector<BoardVolume> FlashVolumesOf(const BoardDescription& board) {
  std::vector<BoardVolume> volumes = board.volumes;
  if (board.microcodeVolume) {
    try {
      volumes.push_back(MicrocodeVolume(board.microcodeUpdates));
    } catch (const InputError& error) {
      throw InputError(fmt::format("microcode volume: {}", error.what()));
    }
  }
  return volumes;
}

}  // namespace platform
