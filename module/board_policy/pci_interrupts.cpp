#include "module/board_policy/pci_interrupts.h"

#include "module/content/lzma_decompress.h"
#include "module/core/pei_services.h"
#include "module/pi/extract_handler_registry.h"
#include "module/pi/firmware_volume.h"
#include "module/pi/pch_interrupt_block.h"
#include "module/pi/pci_data_table.h"
#include "module/pi/pei_services_table.h"
#include "module/policy/block_fields.h"
#include "module/policy/byte_fields.h"
#include "module/policy/config_block.h"

namespace {

constexpr UINTN PageSize = 0x1000;
constexpr UINTN ScratchPages = LzmaScratchSize / PageSize + (LzmaScratchSize % PageSize != 0 ? 1 : 0);

// The records of the table that the data really holds: a count that runs past the end of the
// decompressed bytes (a truncated or corrupt file) yields the whole records before the end.
struct PciDataRecords {
  const uint8_t* First;
  UINTN Count;
};

PciDataRecords RecordsOf(const uint8_t* table, const uint8_t* dataEnd) {
  const UINTN available = static_cast<UINTN>(dataEnd - table);
  if (available < PciDataRecordsOffset) return {nullptr, 0};
  const UINTN whole = (available - PciDataRecordsOffset) / PciDataRecordSize;
  const uint32_t claimed = ReadU32(table + PciDataRecordCountOffset);
  return {table + PciDataRecordsOffset, claimed < whole ? claimed : whole};
}

const uint8_t* Record(const PciDataRecords& records, UINTN k) { return records.First + k * PciDataRecordSize; }

bool IsRoutedRecord(const uint8_t* record) {
  return record[PciDataRecordBus] == 0 && record[PciDataRecordDevice] >= PchInterruptFirstDevice &&
         record[PciDataRecordDevice] <= PchInterruptLastDevice;
}

// The entries the block both claims and holds: a count byte larger than the silicon code's block
// must not lead the writes into the next block.
UINTN EntryCount(const ConfigBlock* block) {
  if (!BlockHolds(block, PchInterruptEntryCount, 1)) return 0;
  const UINTN claimed = reinterpret_cast<const uint8_t*>(block)[PchInterruptEntryCount];
  UINTN held = 0;
  while (held < claimed && BlockHolds(block, PchInterruptEntryOffset(held), PchInterruptEntrySize)) ++held;
  return held;
}

const uint8_t* Entry(const ConfigBlock* block, UINTN j) {
  return reinterpret_cast<const uint8_t*>(block) + PchInterruptEntryOffset(j);
}

// Entry j lies inside the block: EntryCount counts only the entries it holds.
void SetRouting(ConfigBlock* block, UINTN j, UINTN pin, uint8_t line) {
  (void)SetBlockField(block, ByteField(PchInterruptEntryOffset(j) + PchInterruptEntryPin), static_cast<uint8_t>(pin + 1));
  (void)SetBlockField(block, ByteField(PchInterruptEntryOffset(j) + PchInterruptEntryLine), line);
}

// Every function of a device takes the pin its function number names (INTA..INTD in turn), routed
// as the device's function-0 record routes that pin: the usual wiring of a multi-function device
// whose other functions have no record of their own.
void AssignByDevice(ConfigBlock* block, UINTN entries, const PciDataRecords& records) {
  for (UINTN device = PchInterruptFirstDevice; device <= PchInterruptLastDevice; ++device) {
    const uint8_t* functionZero = nullptr;
    for (UINTN k = 0; k < records.Count && functionZero == nullptr; ++k) {
      const uint8_t* const record = Record(records, k);
      if (record[PciDataRecordBus] == 0 && record[PciDataRecordDevice] == device && record[PciDataRecordFunction] == 0)
        functionZero = record;
    }
    if (functionZero == nullptr) continue;
    for (UINTN j = 0; j < entries; ++j) {
      const uint8_t* const entry = Entry(block, j);
      if (entry[PchInterruptEntryDevice] != device) continue;
      const UINTN pin = entry[PchInterruptEntryFunction] & 3;
      SetRouting(block, j, pin, functionZero[PciDataRecordPinLine(pin)]);
    }
  }
}

// A function's own record wins over the device-wide guess, when it names a pin at all.
void AssignByRecord(ConfigBlock* block, UINTN entries, const PciDataRecords& records) {
  for (UINTN k = 0; k < records.Count; ++k) {
    const uint8_t* const record = Record(records, k);
    if (!IsRoutedRecord(record)) continue;
    UINTN entry = entries;
    for (UINTN j = 0; j < entries && entry == entries; ++j) {
      const uint8_t* const candidate = Entry(block, j);
      if (candidate[PchInterruptEntryDevice] == record[PciDataRecordDevice] &&
          candidate[PchInterruptEntryFunction] == record[PciDataRecordFunction])
        entry = j;
    }
    if (entry == entries) continue;
    for (UINTN pin = 0; pin < PciDataRecordPins; ++pin) {
      const uint8_t line = record[PciDataRecordPinLine(pin)];
      if (record[PciDataRecordPinInUse(pin)] == 0 && line == 0) continue;
      SetRouting(block, entry, pin, line);
      break;
    }
  }
}

// The routing file's FFS header, found by name in the volumes the PEI core reports.
const EFI_FFS_FILE_HEADER* FindPciDataFile() {
  for (UINTN instance = 0;; ++instance) {
    EFI_PEI_FV_HANDLE volume = nullptr;
    if (EFI_ERROR(FfsFindNextVolume(instance, &volume))) return nullptr;
    EFI_PEI_FILE_HANDLE file = nullptr;
    while (FfsFindNextFile(EFI_FV_FILETYPE_ALL, volume, &file) == EFI_SUCCESS) {
      const auto* const header = static_cast<const EFI_FFS_FILE_HEADER*>(file);
      if (GuidsEqual(&header->Name, &PciInterruptDataFileGuid)) return header;
    }
  }
}

}  // namespace

EFI_STATUS FindPciDataSignature(const void* buffer, UINTN size, const uint8_t** table) {
  if (buffer == nullptr || table == nullptr || size == 0) return EFI_INVALID_PARAMETER;
  if (size < PciDataSignatureSize) return EFI_NOT_FOUND;
  const auto* const bytes = static_cast<const uint8_t*>(buffer);
  for (UINTN i = 0; i <= size - PciDataSignatureSize; ++i) {
    if (ReadU32(bytes + i) == PciDataSignatureLow && ReadU32(bytes + i + 4) == PciDataSignatureHigh) {
      *table = bytes + i;
      return EFI_SUCCESS;
    }
  }
  return EFI_NOT_FOUND;
}

void AssignPciInterruptsFromData(ConfigBlock* block, const void* data, UINTN size) {
  const uint8_t* table = nullptr;
  if (EFI_ERROR(FindPciDataSignature(data, size, &table))) return;
  const PciDataRecords records = RecordsOf(table, static_cast<const uint8_t*>(data) + size);
  const UINTN entries = EntryCount(block);
  AssignByDevice(block, entries, records);
  AssignByRecord(block, entries, records);
}

void AssignPciInterrupts(PolicyTable* postMemPolicy) {
  if (postMemPolicy == nullptr) return;
  ConfigBlock* block = nullptr;
  if (EFI_ERROR(FindConfigBlock(postMemPolicy, &PchInterruptBlockGuid, &block))) return;

  const EFI_FFS_FILE_HEADER* const file = FindPciDataFile();
  if (file == nullptr) return;
  // A file too short for the section header and the .lzma header has no payload to read; its
  // size less the payload offset would wrap.
  const UINTN fileSize = FfsSize24(file->Size);
  if (fileSize < PciDataPayloadOffset + LzmaHeaderSize) return;
  const uint8_t* const payload = reinterpret_cast<const uint8_t*>(file) + PciDataPayloadOffset;
  const UINTN payloadSize = fileSize - PciDataPayloadOffset;

  if (ReadU32(payload + LzmaUncompressedSizeOffset + 4) != 0) return;
  const UINTN outputSize = ReadU32(payload + LzmaUncompressedSizeOffset);

  void* const output = AllocatePool(outputSize);
  if (output == nullptr) return;
  EFI_PHYSICAL_ADDRESS scratch = 0;
  if (EFI_ERROR(AllocatePages(EfiBootServicesData, ScratchPages, &scratch))) return;
  if (EFI_ERROR(LzmaDecompress(payload, payloadSize, output, reinterpret_cast<void*>(static_cast<UINTN>(scratch))))) return;

  AssignPciInterruptsFromData(block, output, outputSize);
}
