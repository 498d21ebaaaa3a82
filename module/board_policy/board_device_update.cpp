#include "module/board/sio_decodes.h"
#include "module/board_policy/board_field_rows.h"
#include "module/board_policy/board_policy_steps.h"
#include "module/board_policy/root_port_link.h"
#include "module/board_policy/subsystem_ids.h"
#include "module/core/pei_services.h"
#include "module/pi/guids.h"

namespace {

constexpr UINTN SetupRootPortExamine = 0x856;
constexpr UINTN PchSetupRootPortEnable = 0xF8;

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
    ApplyBoardFieldRow(rootPorts, RootPortNumberRows[i]);
    if (RootPortExamined(copies, i))
      CheckRootPortLink(GetPeiServices(), static_cast<const EFI_PEI_STALL_PPI*>(stall), i, table, copies.PchSetup);
  }
  (void)ProgramSubsystemIds(table);
  ApplyBoardFieldRows(table, GeneralDeviceRows);
}
