#include "platform/board/default_board.h"

#include <cstring>

#include "module/pi/boot_mode.h"
#include "platform/board/default_ec.h"
#include "platform/board/default_logo.h"
#include "platform/board/default_pci_functions.h"
#include "platform/board/default_microcode.h"
#include "platform/board/default_processor.h"
#include "platform/board/default_variable_values.h"
#include "platform/board/default_volumes.h"
#include "platform/board/end_of_pei_defaults.h"
#include "platform/board/pcd_tokens.h"
#include "platform/board/pci_interrupt_data.h"
#include "platform/board/variable_names.h"

namespace platform {

namespace {

std::vector<uint8_t> GuidBytes(const EFI_GUID& guid) {
  std::vector<uint8_t> bytes(sizeof(EFI_GUID));
  std::memcpy(bytes.data(), &guid, sizeof(EFI_GUID));
  return bytes;
}

void StoreVariables(BoardDescription& board) {
  for (const auto& entry : VariableCatalogue)
    board.variables.push_back({std::string(entry.name), entry.vendor, std::vector<uint8_t>(entry.readSize, 0)});
  for (const auto& row : VariableDefaults) {
    BoardVariable* variable = board.FindVariable(std::string(row.variable));
    for (unsigned i = 0; i < row.width; ++i)
      variable->bytes[row.offset + i] = static_cast<uint8_t>(row.value >> (8 * i));
  }
}

void StorePcds(BoardDescription& board) {
  for (const auto& row : PcdTokens)
    if (row.width != PcdWidth::Pointer) board.pcds[row.token] = row.defaultValue;
  board.pcdBuffers[278] = GuidBytes(DefaultGraphicsDataFileGuid);
}

void StoreProcessor(BoardDescription& board) {
  for (const auto& msr : DefaultMsrs) board.msrs[msr.index] = msr.value;
  for (const auto& leaf : DefaultCpuidLeaves) board.cpuid[leaf.leaf] = {leaf.eax, leaf.ebx, leaf.ecx, leaf.edx};
}

// A crash log left by the previous boot, small enough to read at a glance: one region of mechanism 0
// (present, size field 0 so 768 words, at SRAM offset 0x100) whose words are all 1.
void StoreCrashLog(BoardDescription& board) {
  board.chipset.pmc.crashLogDiscovery = 0x01000001;
  board.chipset.crashLogSram.regions = {{0x100, 768, 1}};
}

// The board modules the board policy asks. The board-item module answers item 0x3D with 0, so the
// pad pair gets the board's own tuning. The flash is one 16 MiB part mapped at 0xFF000000 whose
// BIOS region (region 1) is the whole part, so the board's protection request (0x191000 on, to the
// end) covers the flash above the writable variable and recovery area; no other region is
// described. The recovery module's table holds one range with both enable bits set, so that a
// clean-up of it shows.
void StoreBoardModules(BoardDescription& board) {
  board.boardItems[0x3D] = {0, EFI_SUCCESS};
  board.flashRegions[1] = {0x00000000, 0x01000000, EFI_SUCCESS};
  board.recoveryRanges[0] = {0x00000003, 0x00FFF191};
}

}  // namespace

BoardDescription DefaultBoard() {
  BoardDescription board;
  board.bootMode = BOOT_WITH_FULL_CONFIGURATION;
  board.triggerStatus = EFI_SUCCESS;
  StoreVariables(board);
  StorePcds(board);
  StoreProcessor(board);
  StoreCrashLog(board);
  StoreEndOfPeiDefaults(board);
  StoreDefaultVolumes(board);
  board.pciInterruptData = DefaultPciInterruptData();
  StorePciInterruptFile(board);
  StoreDefaultEc(board);
  StoreBoardModules(board);
  StoreDefaultPciFunctions(board);
  StoreDefaultMicrocode(board);
  return board;
}

}  // namespace platform
