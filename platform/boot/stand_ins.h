// The other firmware modules a boot stands in for, one row each: the boot step it belongs to and
// the install the boot runner makes for it unless the board leaves it out (absent:NAME). The
// runner walks this table step by step, so the order of rows within a step is the order of
// installation; a stand-in whose install fails is a boot error of the report.
#pragma once

#include <span>
#include <string_view>

#include "module/pi/efi_types.h"
#include "platform/board/absent_names.h"
#include "platform/board/board_description.h"
#include "platform/firmware/board_items.h"
#include "platform/firmware/board_queries_ppi.h"
#include "platform/firmware/firmware_volume_ppi.h"
#include "platform/firmware/flash_regions.h"
#include "platform/firmware/hook_host.h"
#include "platform/firmware/microcode_provider.h"
#include "platform/firmware/mp_services.h"
#include "platform/firmware/pcd_ppi.h"
#include "platform/firmware/silicon_code.h"
#include "platform/firmware/stall_ppi.h"
#include "platform/firmware/ssid_table_ppis.h"
#include "platform/firmware/trace_handle.h"
#include "platform/firmware/variable_ppi.h"
#include "platform/pei/pei_core.h"

namespace platform {

// The steps of a PEI phase in which other modules install something, in boot order. The module's
// entry point runs between OtherModules and BoardData; the hook host calls the hook after
// ProcessorServices.
enum class BootStep : uint8_t {
  OtherModules,       // dispatched before this module: variables, dynamic settings, HOBs
  BoardData,          // the board modules the policy update asks
  SiliconPolicy,      // memory is up: the silicon code's tables and policy PPIs, then the gate
  HookHost,           // the module that owns the hook
  ProcessorServices,  // the processors are up
  EndOfPei,
};

inline constexpr BootStep BootSteps[] = {BootStep::OtherModules, BootStep::BoardData, BootStep::SiliconPolicy,
                                         BootStep::HookHost, BootStep::ProcessorServices, BootStep::EndOfPei};

// The stand-in objects of one boot, built by the runner before the first step.
struct StandInSet {
  PeiCore& core;
  const BoardDescription& board;
  VariablePpi& variables;
  PcdPpi& pcds;
  TraceHandle& traceHandle;
  BoardQueryPpis& boardQueries;
  BoardItems& boardItems;
  FlashRegions& flashRegions;
  SsidTablePpis& ssidTables;
  SiliconCode& silicon;
  HookHost& hookHost;
  MpServices& mpServices;
  FirmwareVolumePpi& volumePpi;
  StallPpi& stall;
  MicrocodeProvider& microcodeProvider;
};

struct StandIn {
  StandInId id;  // its absent: name and what the boot lacks without it (absent_names.h)
  std::string_view name;  // the firmware module that would install it
  BootStep step;
  EFI_STATUS (*install)(StandInSet& set);
};

// Every StandInId exactly once, in boot order.
std::span<const StandIn> StandIns();

}  // namespace platform
