/*
 * Applies the board's device settings to the policy: LPC decodes first, then each root port's byte
 * and optional link check, the subsystem IDs, and last the general block. The variable copies are
 * only read here. Lookup failures do not stop the sequence: a missing stall service is passed on
 * as null, and writes to a missing block are dropped.
 */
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

constexpr UINTN GeneralFeatures = 0x20;
constexpr uint32_t GeneralFeaturesKept = 0xFFF4413F;
constexpr uint32_t GeneralFeaturesBoard = 0x00044130;
constexpr UINTN GeneralClearByte = 0x2C;

}  // namespace

bool RootPortExamined(const BoardVariables& copies, UINTN port) {
  return copies.Setup[SetupRootPortExamine + port] == 1 && copies.PchSetup[PchSetupRootPortEnable + port] != 0;
}

void BoardDeviceUpdate(PolicyTable* table, const BoardVariables& copies) {
  ConfigureSioDecodes();

  // The root ports' link checks are handed the stall service.
  void* stall = nullptr;
  (void)LocatePpi(&StallPpiGuid, &stall);

  uint8_t* const rootPorts = BoardBlock(table, PchRootPortBlockId);
  for (UINTN i = 0; i < RootPortCount; ++i) {
    // Port 7, for example, has its byte at 0x3D + 44 * 7 = 0x171 and gets 11. This is written
    // whether or not the port is examined.
    WriteBlockByte(rootPorts, RootPortBoardByte + RootPortStride * i, static_cast<uint8_t>(i + 4));
    if (RootPortExamined(copies, i))
      CheckRootPortLink(GetPeiServices(), static_cast<const EFI_PEI_STALL_PPI*>(stall), i, table, copies.PchSetup);
  }
  (void)ProgramSubsystemIds(table);

  uint8_t* const general = BoardBlock(table, PchGeneralBlockId);
  const uint32_t features = ReadBlockDword(general, GeneralFeatures);
  // The mask clears the bits in 0x000BBEC0 and the OR then forces 0x00044130, so a stored 0
  // becomes 0x00044130 and 0xFFFFFFFF becomes 0xFFF4413F. For a missing block the read gives 0 and
  // the write is skipped.
  WriteBlockDword(general, GeneralFeatures, (features & GeneralFeaturesKept) | GeneralFeaturesBoard);
  WriteBlockByte(general, GeneralClearByte, 0);
  WriteBlockBit(general, GeneralOptions, 0, false);
}
