// The PCI interrupt data comes out of a firmware file: whatever the decompressed bytes hold, the
// "$PCIDATA" search and both passes must stay inside them, and inside the interrupt block.
// Input: the block's count byte, the number of entries it has room for, that many 4-byte
// entries, then the decompressed data. Block and data each get a buffer of exactly their size, so
// AddressSanitizer sees any byte read or written past either.
#include <cstdint>
#include <cstring>
#include <vector>

#include "module/board_policy/pci_interrupts.h"
#include "module/pi/pch_interrupt_block.h"
#include "module/pi/pci_data_table.h"

namespace {

constexpr size_t MaxEntries = 64;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* input, size_t size) {
  if (size < 2) return 0;
  const uint8_t claimed = input[0];
  const size_t room = input[1] % (MaxEntries + 1);
  if (size < 2 + PchInterruptEntrySize * room) return 0;

  std::vector<uint8_t> block(PchInterruptEntryOffset(room), 0);
  block[2] = static_cast<uint8_t>(block.size());  // the block header's 16-bit size
  block[3] = static_cast<uint8_t>(block.size() >> 8);
  block[PchInterruptEntryCount] = claimed;
  std::memcpy(block.data() + PchInterruptEntries, input + 2, PchInterruptEntrySize * room);

  const size_t at = 2 + PchInterruptEntrySize * room;
  // An empty input still needs a buffer of its own for the search to be refused on its size.
  std::vector<uint8_t> data(input + at, input + size);
  const uint8_t* table = nullptr;
  if (FindPciDataSignature(data.data(), data.size(), &table) == EFI_SUCCESS &&
      (table < data.data() || table + PciDataSignatureSize > data.data() + data.size()))
    __builtin_trap();

  AssignPciInterruptsFromData(reinterpret_cast<ConfigBlock*>(block.data()), data.data(), data.size());
  // Device and function bytes are the silicon code's: the passes write pins and lines only.
  for (size_t j = 0; j < room; ++j)
    if (block[PchInterruptEntryOffset(j) + PchInterruptEntryDevice] != input[2 + 4 * j] ||
        block[PchInterruptEntryOffset(j) + PchInterruptEntryFunction] != input[3 + 4 * j])
      __builtin_trap();
  return 0;
}
