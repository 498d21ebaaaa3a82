#include "platform/boot/boot_runner.h"

#include <fmt/format.h>

#include <algorithm>
#include <memory>
#include <new>
#include <stdexcept>
#include <string_view>

#include "module/pi/guids.h"
#include "platform/board/input_error.h"
#include "platform/board/microcode_volume.h"
#include "platform/board/pcd_tokens.h"
#include "platform/board/pad_setting_form.h"
#include "platform/board/pci_function_form.h"
#include "platform/text/guid_text.h"
#include "platform/text/number_text.h"
#include "platform/boot/report_capture.h"
#include "platform/boot/stand_ins.h"
#include "platform/devices/chipset.h"
#include "platform/devices/flash_window.h"
#include "platform/firmware/board_queries_ppi.h"
#include "platform/firmware/firmware_volume_image.h"
#include "platform/firmware/flash_volumes.h"
#include "platform/firmware/hook_host.h"
#include "platform/firmware/microcode_provider.h"
#include "platform/firmware/mp_services.h"
#include "platform/firmware/pcd_database.h"
#include "platform/firmware/pcd_ppi.h"
#include "platform/firmware/pci_cfg_ppi.h"
#include "platform/firmware/silicon_code.h"
#include "platform/firmware/stall_ppi.h"
#include "platform/firmware/ssid_table_ppis.h"
#include "platform/firmware/trace_handle.h"
#include "platform/firmware/variable_ppi.h"
#include "platform/firmware/variable_store.h"
#include "platform/firmware/volume_services.h"
#include "platform/image/loaded_module_image.h"
#include "platform/machine/machine.h"
#include "platform/machine/ram_region.h"
#include "platform/pei/pei_core.h"

namespace platform {
namespace {

void PowerOn(Machine& machine, const BoardDescription& board) {
  for (const auto& [index, value] : board.msrs) machine.SetMsr(index, value);
  for (const auto& [leaf, regs] : board.cpuid) machine.SetCpuid(leaf, regs.eax, regs.ebx, regs.ecx, regs.edx);
}

// Registers that firmware before this module, or the straps, left set. Written by the host, so
// they neither appear in the access log nor count as the module's doing. A register that no
// device model decodes gets a page of plain storage, so that the value can be read back.
void PresetRegisters(Machine& machine, const BoardDescription& board) {
  constexpr uint32_t PageSize = 0x1000;
  const bool logging = machine.Log().Enabled();
  machine.Log().SetEnabled(false);
  for (const auto& [address, preset] : board.mmio) {
    const AccessWidth width = preset.width == 1 ? AccessWidth::Byte : preset.width == 2 ? AccessWidth::Word : AccessWidth::Dword;
    if (machine.Memory().Owner(address).empty()) {
      const uint32_t page = address & ~(PageSize - 1);
      machine.Emplace<RamRegion>(machine, fmt::format("board registers at 0x{:08X}", page), page, PageSize);
    }
    machine.Memory().Write(address, width, preset.value);
  }
  machine.Log().SetEnabled(logging);
}

void LoadVariables(VariableStore& store, const BoardDescription& board) {
  for (const auto& variable : board.variables)
    store.Set(variable.name, variable.vendor, variable.bytes, variable.attributes);
}

// A stand-in that could not do its part: the boot goes on without it, as a real PEI phase would,
// and the report says so.
std::string BootError(std::string_view what, EFI_STATUS status, std::string_view consequence) {
  return fmt::format("{} not installed: {} ({})", what, StatusName(status), consequence);
}

void LoadPcds(PcdDatabase& pcds, const BoardDescription& board, std::vector<std::string>& errors) {
  for (const auto& [token, value] : board.pcds) pcds.Set(token, value);
  // Memory with no room for the bytes leaves the token without them, as a PCD module out of pool
  // would, and the report says so.
  for (const auto& [token, bytes] : board.pcdBuffers)
    if (!pcds.SetBuffer(token, bytes))
      errors.push_back(BootError(fmt::format("bytes of PCD {}", token), EFI_OUT_OF_RESOURCES, "the token names no bytes"));
  for (const auto& row : SpacedPcdTokens) pcds.SetInTokenSpace(*row.tokenSpace, row.token, row.defaultValue);
}

// The rows of one step that the board keeps, in table order, then the dispatch-mode notifications
// their PPIs are owed.
void RunStep(BootStep step, StandInSet& set, std::vector<std::string>& errors) {
  for (const StandIn& row : StandIns()) {
    if (row.step != step || set.board.IsAbsent(row.id)) continue;
    const EFI_STATUS status = row.install(set);
    const AbsentName& name = AbsentNameOf(row.id);
    if (EFI_ERROR(status)) errors.push_back(BootError(name.name, status, name.leftOut));
  }
  set.core.Dispatch();
}

// Permanent memory is host memory: a size the host cannot map is a board this host cannot build.
std::unique_ptr<PeiCore> StartPeiCore(Machine& machine, const PeiCoreSettings& settings) {
  try {
    return std::make_unique<PeiCore>(machine, settings);
  } catch (const std::bad_alloc&) {
    throw InputError(fmt::format("memory-size={}: the host cannot map {} MiB of board memory next to the program",
                                 Hex(settings.memorySize), settings.memorySize >> 20));
  }
}

FlashVolumes FlashOf(const BoardDescription& board, const BootPreparation* preparation) {
  if (preparation == nullptr) return FlashVolumes::Build(FlashVolumesOf(board));
  if (!preparation->Fits(board))
    throw std::invalid_argument("boot: the preparation was made from a board with other volumes or microcode");
  return preparation->Flash();
}

}  // namespace

BootReport Boot(const BoardDescription& board, const ModuleImage& module, const BootOptions& options) {
  // Power-on state of the board.
  Machine machine;
  ActiveMachineScope active(machine);
  machine.Log().SetCapacity(options.traceCapacity);
  // The report reads nothing from the log but the trace: what it states comes from the device
  // models and the records they keep, which no capacity cuts. Untraced, the log only counts.
  if (!options.trace) machine.Log().KeepOnly([](const AccessRecord&) { return false; });
  machine.Log().ReserveCapacity();
  PowerOn(machine, board);
  if (auto problem = PadSettingsProblem(board.chipset)) throw InputError(*problem);
  if (auto problem = BoardFunctionsProblem(board.chipset)) throw InputError(*problem);
  if (auto problem = SsidTablesProblem(board)) throw InputError(*problem);
  const Chipset chipset = InstallChipset(machine, board.chipset);
  // The flash part is there from power-on, every volume at its flash address, before any register
  // preset: a preset aimed at flash meets the read-only window instead of storage that would hide
  // it. The volumes are built once: the PEI core's records below name the same images.
  const FlashVolumes flash = FlashOf(board, options.preparation);
  const FlashWindow& flashWindow = machine.Emplace<FlashWindow>(machine, flash.Contents());
  PresetRegisters(machine, board);
  // Presets of community registers are part of what the module finds: the report's pad changes
  // start from here.
  for (GpioCommunity* community : chipset.gpioCommunities) community->MarkPowerOn();
  std::vector<std::string> bootErrors;
  // An image's code runs under its traps from the first call into it to the end of the boot.
  const std::unique_ptr<ImageTraps> imageTraps = module.loaded != nullptr ? module.loaded->BeginBoot() : nullptr;

  // PEI core start: temporary RAM, services, HOB list.
  // The core keeps a record for each flash volume it knows.
  const std::vector<const FirmwareVolumeImage*> coreVolumes = flash.CoreVolumes();
  PeiCoreSettings coreSettings;
  coreSettings.bootMode = board.bootMode;
  coreSettings.memorySize = board.memorySize;
  // Red zones behind every allocation, for the security summary's parser bounds.
  coreSettings.allocationGuards = true;
  coreSettings.volumeRecordCount =
      std::max<uint32_t>(coreSettings.volumeRecordCount, static_cast<uint32_t>(coreVolumes.size()));
  const std::unique_ptr<PeiCore> corePointer = StartPeiCore(machine, coreSettings);
  PeiCore& core = *corePointer;
  if (imageTraps) core.SetCallGuard(imageTraps.get());
  if (const EFI_STATUS status = PublishVolumes(core, coreVolumes, flash.CoreRecordOf(board.moduleVolume)); EFI_ERROR(status))
    bootErrors.push_back(BootError("firmware volume records", status, "the module cannot find every volume"));
  PciCfgPpi pciCfg(machine);
  pciCfg.Install(core);

  // The other modules, each left out as the board says.
  VariableStore store;
  LoadVariables(store, board);
  VariablePpi variables(store);
  PcdDatabase pcds(core);
  LoadPcds(pcds, board, bootErrors);
  PcdPpi pcdPpi(pcds);
  TraceHandle traceHandle;
  BoardQueryPpis boardQueries(BoardQuerySettings::FromBoard(board));
  BoardItems boardItems(board.boardItems);
  FlashRegions flashRegions(board.flashRegions);
  SiliconCode silicon(SiliconCodeSettings::FromBoard(board));
  HookHost hookHost;
  MpServices mpServices(MpServicesSettings::FromBoard(board));
  FirmwareVolumePpi volumePpi(core);
  StallPpi stall;
  SsidTablePpis ssidTables(board);
  MicrocodeProvider microcodeProvider(MicrocodeProviderAnswerOf(board));
  StandInSet standIns{core,       board,        variables,  pcdPpi,  traceHandle, boardQueries, boardItems,
                      flashRegions, ssidTables, silicon,    hookHost, mpServices, volumePpi,    stall,
                      microcodeProvider};

  for (const BootStep step : BootSteps) {
    switch (step) {
      case BootStep::BoardData:
        // The module, dispatched after the modules it relies on.
        (void)core.CallEntryPoint(module.entryPoint, flash.FirstPeim(board.moduleVolume));
        core.Dispatch();
        break;
      case BootStep::SiliconPolicy:
        // Memory is up: the silicon code builds its policy tables, even for policy PPIs that are
        // left out, so that the report shows what it had. Without tables it installs nothing.
        if (const EFI_STATUS status = silicon.BuildTables(core); EFI_ERROR(status)) {
          bootErrors.push_back(BootError("silicon policy tables", status, "no policy PPI and no policy gate"));
          continue;
        }
        break;
      case BootStep::EndOfPei:
        // The hook host uses what the module gave it.
        if (hookHost.Interface() != nullptr) hookHost.CallHook();
        break;
      default:
        break;
    }
    RunStep(step, standIns, bootErrors);
    // The policy phase is over: the silicon code puts the EC service routine to use.
    if (step == BootStep::SiliconPolicy) silicon.UseEcService();
    // A processor that stopped in the module goes no further.
    if (imageTraps && imageTraps->HasStopped()) break;
  }
  if (imageTraps && imageTraps->Stop())
    bootErrors.push_back(fmt::format("the module image stopped: {}; the boot ended there", *imageTraps->Stop()));

  BootCapture capture{machine,      chipset, core,       pcds, traceHandle, hookHost, silicon, flashRegions,
                      module,       bootErrors, volumePpi.ExtractionCalls(), &flashWindow, &board, &boardQueries, &boardItems};
  return CaptureReport(capture, options);
}

}  // namespace platform
