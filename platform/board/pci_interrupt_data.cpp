#include "platform/board/pci_interrupt_data.h"

#include <fmt/format.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <mutex>

#include "module/pi/pci_data_table.h"
#include "platform/board/board_description.h"
#include "platform/board/input_error.h"
#include "platform/board/little_endian.h"
#include "platform/board/lzma_payload.h"

namespace platform {
namespace {

constexpr uint8_t InUse = 1;
// The smallest dictionary liblzma's encoder takes.
constexpr uint32_t LzmaMinimumDictionary = 0x1000;

// Function 0 of a device routes each pin the record marks in use to its line; the other pins
// have neither.
PciInterruptRecord FunctionZero(uint8_t device, std::array<uint16_t, 4> lines) {
  PciInterruptRecord record{0, device, 0, {}, lines};
  for (size_t pin = 0; pin < 4; ++pin) record.inUse[pin] = lines[pin] != 0 ? InUse : 0;
  return record;
}

// Other build data around the table: varied bytes, none of them '$', so that no "$PCIDATA" can
// turn up where the board did not put one.
void FillBuildData(std::vector<uint8_t>& bytes, size_t from, size_t to, uint32_t seed) {
  uint32_t state = seed;
  for (size_t i = from; i < to; ++i) {
    state = state * 1103515245u + 12345u;
    const auto byte = static_cast<uint8_t>(state >> 16);
    bytes[i] = byte == '$' ? 0x25 : byte;
  }
}

// Setting up liblzma's encoder costs milliseconds whatever the data, and every board that is built
// (each DefaultBoard, each pci-data change) builds this file: the section of the data last
// compressed is kept, so building the same data again costs a comparison.
BoardSection CompressedSection(const std::vector<uint8_t>& bytes) {
  static std::mutex lock;
  static std::vector<uint8_t> lastBytes;
  static BoardSection lastSection;
  const std::lock_guard<std::mutex> guard(lock);
  if (lastSection.bytes.empty() || bytes != lastBytes) {
    // A dictionary no larger than the data decodes the same and spares the encoder a match finder
    // for a megabyte it never fills.
    LzmaProperties properties;
    properties.dictionary =
        std::clamp(std::bit_ceil(static_cast<uint32_t>(bytes.size())), LzmaMinimumDictionary, LzmaProperties{}.dictionary);
    lastSection = LzmaCompressedSection(bytes, false, properties);
    lastBytes = bytes;
  }
  return lastSection;
}

}  // namespace

PciInterruptData DefaultPciInterruptData() {
  PciInterruptData data;
  data.records = {
      FunctionZero(0x13, {11, 10, 11, 10}),  // PCI Express root ports 0-3
      FunctionZero(0x14, {10, 11, 10, 11}),  // PCI Express root ports 4-5
      FunctionZero(0x15, {11, 0, 0, 0}),     // xHCI
      FunctionZero(0x16, {10, 0, 0, 0}),     // xDCI
      FunctionZero(0x17, {5, 0, 0, 0}),      // SATA
      FunctionZero(0x18, {3, 4, 5, 7}),      // serial I/O UARTs, one pin per function
      FunctionZero(0x19, {10, 0, 0, 0}),     // SPI
      FunctionZero(0x1A, {11, 0, 0, 0}),     // PWM
      FunctionZero(0x1C, {5, 10, 11, 7}),    // eMMC; its function 2 takes INTC
      FunctionZero(0x1E, {7, 0, 0, 0}),      // SDIO
      FunctionZero(0x1F, {11, 10, 5, 3}),    // LPC bridge
      // The SMBus function of 0x1F is wired to INTB rather than the INTD its number would give.
      PciInterruptRecord{0, 0x1F, 3, {0, InUse, 0, 0}, {0, 10, 0, 0}},
      // Routing the PCH does not take from here: the graphics device and a device behind a bridge.
      FunctionZero(0x02, {11, 0, 0, 0}),
      PciInterruptRecord{1, 0x00, 0, {InUse, 0, 0, 0}, {16, 0, 0, 0}},
  };
  return data;
}

std::vector<uint8_t> PciInterruptDataBytes(const PciInterruptData& data) {
  const size_t tableSize = PciDataRecordsOffset + data.records.size() * PciDataRecordSize;
  const size_t end = data.tableOffset + tableSize + data.trailingBytes;
  std::vector<uint8_t> bytes(end, 0);
  FillBuildData(bytes, 0, data.tableOffset, 0x5043);
  FillBuildData(bytes, data.tableOffset + tableSize, end, 0x4441);

  uint8_t* const table = bytes.data() + data.tableOffset;
  if (data.signature) std::memcpy(table, "$PCIDATA", PciDataSignatureSize);
  else std::memcpy(table, "#PCIDATA", PciDataSignatureSize);
  PutLittleEndian(bytes, data.tableOffset + PciDataRecordCountOffset, data.claimedCount.value_or(data.records.size()), 4);
  for (size_t k = 0; k < data.records.size(); ++k) {
    const PciInterruptRecord& record = data.records[k];
    const size_t at = data.tableOffset + PciDataRecordsOffset + k * PciDataRecordSize;
    bytes[at + PciDataRecordBus] = record.bus;
    bytes[at + PciDataRecordDevice] = record.device;
    bytes[at + PciDataRecordFunction] = record.function;
    for (size_t pin = 0; pin < PciDataRecordPins; ++pin) {
      bytes[at + PciDataRecordPinInUse(pin)] = record.inUse[pin];
      PutLittleEndian(bytes, at + PciDataRecordPinLine(pin), record.lines[pin], 2);
    }
  }
  return bytes;
}

BoardFile PciInterruptDataFile(const PciInterruptData& data) {
  BoardFile file;
  file.name = PciInterruptDataFileGuid;
  file.type = EFI_FV_FILETYPE_FREEFORM;
  file.sections.push_back(CompressedSection(PciInterruptDataBytes(data)));
  return file;
}

void StorePciInterruptFile(BoardDescription& board) {
  const PciInterruptData& data = board.pciInterruptData;
  if (data.present && data.volume >= board.volumes.size())
    throw InputError(fmt::format("PCI interrupt data: the board has no volume {}", data.volume));
  for (BoardVolume& volume : board.volumes)
    std::erase_if(volume.files, [](const BoardFile& file) {
      return std::memcmp(&file.name, &PciInterruptDataFileGuid, sizeof(EFI_GUID)) == 0;
    });
  if (data.present) board.volumes[data.volume].files.push_back(PciInterruptDataFile(data));
}

}  // namespace platform
