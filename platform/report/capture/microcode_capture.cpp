/*
 * Reports the microcode patch the module recorded through its PCD writes and the power data it
 * left in a HOB. The patch address leads to the flash, where DecodeHeader reads the header first
 * and then, if the sizes make sense, the whole update for its checksums. The public overload that
 * takes a byte reader only wraps it as a range reader and passes on to the other one. The patch
 * and the HOB are independent, and either may be missing from the report.
 */
#include "platform/report/capture/microcode_capture.h"

#include <cstring>

#include "module/pi/cpu_power_info_hob.h"
#include "module/pi/guids.h"
#include "module/pi/microcode_update.h"

namespace platform {
namespace {

constexpr uint32_t AddressToken = 5;
constexpr uint32_t SizeToken = 6;

bool IsGuid(const std::optional<EFI_GUID>& guid, const EFI_GUID& wanted) {
  return guid && std::memcmp(&*guid, &wanted, sizeof(EFI_GUID)) == 0;
}

// The flash bytes [address, address + size), or none when any of them lies outside the window.
std::optional<std::vector<uint8_t>> FlashBytes(const FlashRangeReader& flash, uint64_t address, uint64_t size) {
  // The range may end exactly at 4 GiB but not beyond: 16 bytes at 0xFFFFFFF0 pass, 17 do not. The
  // test comes before the allocation, so a huge size is refused without reserving memory for it.
  if (size == 0 || address + size > 0x100000000ull) return std::nullopt;
  std::vector<uint8_t> bytes(static_cast<size_t>(size));
  if (!flash(address, bytes)) return std::nullopt;
  return bytes;
}

uint32_t Dword(const std::vector<uint8_t>& bytes, size_t at) {
  uint32_t value = 0;
  std::memcpy(&value, bytes.data() + at, 4);
  return value;
}

// The sum wraps at 32 bits, as the checksum needs: a valid range adds up to 0. Bytes after the
// last whole dword are left out.
uint32_t DwordSum(const std::vector<uint8_t>& bytes, size_t from, size_t to) {
  uint32_t sum = 0;
  for (size_t at = from; at + 4 <= to; at += 4) sum += Dword(bytes, at);
  return sum;
}

// The processor's loader sums the update as it finds it: the header's sizes say how far, the first
// format's 2048 bytes when the data size is 0. A total that is no whole number of dwords, or that
// would not lie in flash, is not one the loader accepts.
std::optional<MicrocodeHeaderReport> DecodeHeader(const FlashRangeReader& flash, uint64_t address) {
  const auto header = FlashBytes(flash, address, MicrocodeHeaderSize);
  if (!header) return std::nullopt;
  MicrocodeHeaderReport report;
  report.headerVersion = Dword(*header, MicrocodeHeaderVersionOffset);
  report.revision = Dword(*header, MicrocodeRevisionOffset);
  report.date = Dword(*header, MicrocodeDateOffset);
  report.signature = Dword(*header, MicrocodeSignatureOffset);
  report.flags = Dword(*header, MicrocodeProcessorFlagsOffset);
  report.dataSize = Dword(*header, MicrocodeDataSizeOffset);
  report.totalSize = Dword(*header, MicrocodeTotalSizeOffset);

  // A data size of 0 selects the default sizes, and the stored total is then ignored.
  const uint64_t total = report.dataSize == 0 ? MicrocodeDefaultTotalSize : report.totalSize;
  const uint64_t data = report.dataSize == 0 ? MicrocodeDefaultDataSize : report.dataSize;
  if (total % 4 != 0 || total < MicrocodeHeaderSize) {
    report.checksumValid = false;
    return report;
  }
  const auto update = FlashBytes(flash, address, total);
  // The header fields are still worth reporting when the rest of the update can't be read.
  if (!update) return report;
  report.checksumValid = DwordSum(*update, 0, update->size()) == 0;
  const uint64_t table = MicrocodeHeaderSize + data;
  // An extended table can follow the data only when the data size is given and the total leaves
  // room for at least the table's header.
  if (report.dataSize != 0 && total >= table + MicrocodeExtendedHeaderSize) {
    report.extendedCount = Dword(*update, static_cast<size_t>(table) + MicrocodeExtendedCountOffset);
    // Computed in 64 bits so that a stray entry count can't wrap. The comparison with total must
    // come before the sum, which would otherwise read past the update's bytes.
    const uint64_t tableEnd = table + MicrocodeExtendedHeaderSize + uint64_t{report.extendedCount} * MicrocodeExtendedEntrySize;
    report.extendedChecksumValid =
        tableEnd <= total && DwordSum(*update, static_cast<size_t>(table), static_cast<size_t>(tableEnd)) == 0;
  }
  return report;
}

// Reads without bounds checks, so the caller must first make sure that data reaches the full HOB
// length.
CpuPowerInfoReport DecodePowerInfo(const std::vector<uint8_t>& data) {
  // Offsets in the layout count from the HOB's start; its data starts after the 24-byte header.
  const auto at = [&](uint32_t offset) -> uint8_t { return data[offset - 0x18]; };
  // Low byte first: 0x34 followed by 0x12 gives 0x1234.
  const auto word = [&](uint32_t offset) { return static_cast<uint16_t>(at(offset) | (at(offset + 1) << 8)); };
  CpuPowerInfoReport report;
  report.present = at(CpuPowerInfoPresent);
  report.powerUnit = at(CpuPowerInfoPowerUnit);
  report.timeUnit = at(CpuPowerInfoTimeUnit);
  report.powerLimit2 = word(CpuPowerInfoPowerLimit2);
  report.powerLimit1 = word(CpuPowerInfoPowerLimit1);
  report.timeWindow1 = at(CpuPowerInfoTimeWindow1);
  for (uint32_t i = 0; i < CpuPowerInfoTurboRatioCount; ++i) report.turboRatios[i] = at(CpuPowerInfoTurboRatios + i);
  report.currentLimit = word(CpuPowerInfoCurrentLimit);
  report.aes = at(CpuPowerInfoAesFeature);
  return report;
}

}  // namespace

MicrocodeReport CaptureMicrocodeReport(const std::vector<PcdWriteReport>& pcdWrites,
                                       const std::vector<HobReport>& moduleHobs, const FlashByteReader& flash) {
  // The window is one run of bytes: when both ends lie in it, all between do.
  const FlashRangeReader range = [&flash](uint64_t address, std::span<uint8_t> out) {
    // Testing both ends first refuses a range that leaves the window before any byte is written to
    // out.
    if (out.empty() || !flash(address) || !flash(address + out.size() - 1)) return false;
    for (size_t i = 0; i < out.size(); ++i) {
      const std::optional<uint8_t> byte = flash(address + i);
      if (!byte) return false;
      out[i] = *byte;
    }
    return true;
  };
  return CaptureMicrocodeReport(pcdWrites, moduleHobs, range);
}

MicrocodeReport CaptureMicrocodeReport(const std::vector<PcdWriteReport>& pcdWrites,
                                       const std::vector<HobReport>& moduleHobs, const FlashRangeReader& flash) {
  MicrocodeReport report;
  std::optional<uint64_t> address;
  std::optional<uint64_t> size;
  // A later write to the same token replaces an earlier one, so the last values count. An address
  // is enough for a patch report, and the size may stay empty.
  for (const PcdWriteReport& write : pcdWrites) {
    if (!IsGuid(write.tokenSpace, MicrocodePcdTokenSpaceGuid)) continue;
    if (write.token == AddressToken) address = write.value;
    if (write.token == SizeToken) size = write.value;
  }
  if (address) report.patch = MicrocodePatchReport{*address, size, DecodeHeader(flash, *address)};

  for (const HobReport& hob : moduleHobs) {
    if (!IsGuid(hob.guid, CpuPowerInfoHobGuid)) continue;
    // The data excludes the 24-byte header that the HOB length includes, hence the 0x18. The first
    // HOB of this GUID ends the search even when it is too short to decode.
    if (hob.data.size() + 0x18 >= CpuPowerInfoHobLength) report.powerInfoHob = DecodePowerInfo(hob.data);
    break;
  }
  return report;
}

}  // namespace platform
