#include "module/board/sio_decodes.h"
#include "module/board_policy/board_blocks.h"
#include "module/board_policy/board_policy_steps.h"
#include "module/board_policy/board_setup_bytes.h"
#include "module/board_policy/root_port_link.h"
#include "module/board_policy/subsystem_ids.h"
#include "module/core/pei_services.h"
#include "module/pi/guids.h"

namespace {

// The byte of root port i's entry that this board sets to i + 4.
constexpr UINTN RootPortBoardByte = 0x3D;
constexpr UINTN SetupRootPortExamine = 0x856;
constexpr UINTN PchSetupRootPortEnable = 0xF8;

constexpr uint16_t GeneralFeatures = 0x20;
constexpr uint32_t GeneralFeaturesKept = 0xFFF4413F;
constexpr uint32_t GeneralFeaturesBoard = 0x00044130;
constexpr uint16_t GeneralClearByte = 0x2C;

// PchGeneralBlock as this board's devices need it, after the root ports and subsystem IDs.
constexpr BoardFieldRow GeneralDeviceRows[] = {
    KeepAndSet(PchGeneralBlockId, GeneralFeatures, GeneralFeaturesKept, GeneralFeaturesBoard),
    SetByte(PchGeneralBlockId, GeneralClearByte, 0),
    SetBit(PchGeneralBlockId, GeneralOptions, 0, false),
};
static_assert(BoardFieldRowsFit(GeneralDeviceRows));

}  // namespace

bool RootPortExamined(const BoardVariables& copies, UINTN port) {
  return copies.Setup[SetupRootPortExamine + port] == 1 && copies.PchSetup[PchSetupRootPortEnable + port] != 0;
}

void BoardDeviceUpdate(PolicyTable* table, const BoardVariables& copies) {
  ConfigureSioDecodes();

  // The root ports' link checks are handed the stall service.
  void* stall = nullptr;
  (void)LocatePpi(&StallPpiGuid, &stall);

  ConfigBlock* const rootPorts = BoardBlock(table, PchRootPortBlockId);
  for (UINTN i = 0; i < RootPortCount; ++i) {
    (void)SetBlockField(rootPorts, ByteField(RootPortBoardByte + RootPortStride * i), static_cast<uint8_t>(i + 4));
    if (RootPortExamined(copies, i))
      CheckRootPortLink(GetPeiServices(), static_cast<const EFI_PEI_STALL_PPI*>(stall), i, table, copies.PchSetup);
  }
  (void)ProgramSubsystemIds(table);
  ApplyBoardFieldRows(table, GeneralDeviceRows);
}
