#include "platform/boot/boot_runner.h"

#include <fmt/format.h>

#include <algorithm>
#include <optional>

#include "module/pi/guids.h"
#include "platform/boot/report_capture.h"
#include "platform/devices/chipset.h"
#include "platform/firmware/board_queries_ppi.h"
#include "platform/firmware/firmware_volume_image.h"
#include "platform/firmware/hook_host.h"
#include "platform/firmware/mp_services.h"
#include "platform/firmware/pcd_database.h"
#include "platform/firmware/pcd_ppi.h"
#include "platform/firmware/pci_cfg_ppi.h"
#include "platform/firmware/silicon_code.h"
#include "platform/firmware/smram_descriptors.h"
#include "platform/firmware/trace_handle.h"
#include "platform/firmware/variable_ppi.h"
#include "platform/firmware/variable_store.h"
#include "platform/firmware/volume_services.h"
#include "platform/machine/machine.h"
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
  for (const auto& variable : board.variables) store.Set(variable.name, variable.vendor, variable.bytes);
}

void LoadPcds(PcdDatabase& pcds, const BoardDescription& board) {
  for (const auto& [token, value] : board.pcds) pcds.Set(token, value);
  for (const auto& [token, bytes] : board.pcdBuffers) pcds.SetBuffer(token, bytes);
}

// The file the core dispatches the module from: the first PEIM of the module's volume, or none
// when the board has no such volume.
EFI_PEI_FILE_HANDLE ModuleFileHandle(const std::vector<FirmwareVolumeImage>& volumes, uint32_t moduleVolume) {
  if (moduleVolume >= volumes.size()) return nullptr;
  const auto reader = FirmwareVolumeReader::Open(volumes[moduleVolume].Bytes());
  if (!reader) return nullptr;
  for (const VolumeFile& file : reader->Files())
    if (file.header->Type == EFI_FV_FILETYPE_PEIM) return const_cast<EFI_FFS_FILE_HEADER*>(file.header);
  return nullptr;
}

}  // namespace

BootReport Boot(const BoardDescription& board, const ModuleImage& module, const BootOptions& options) {
  // Power-on state of the board.
  Machine machine;
  ActiveMachineScope active(machine);
  machine.Log().SetCapacity(options.traceCapacity);
  machine.Log().ReserveCapacity();
  PowerOn(machine, board);
  const Chipset chipset = InstallChipset(machine, board.chipset);
  PresetRegisters(machine, board);

  // PEI core start: temporary RAM, services, HOB list.
  // The flash volumes are built first: the core keeps a record for each one it knows.
  const std::vector<FirmwareVolumeImage> volumes = BuildVolumeImages(board.volumes);
  PeiCoreSettings coreSettings;
  coreSettings.bootMode = board.bootMode;
  coreSettings.volumeRecordCount =
      std::max<uint32_t>(coreSettings.volumeRecordCount, static_cast<uint32_t>(volumes.size()));
  PeiCore core(machine, coreSettings);
  (void)PublishVolumes(core, volumes, board.moduleVolume);  // every volume has a record
  PciCfgPpi pciCfg(machine);
  pciCfg.Install(core);

  // Modules dispatched before this one: variables, dynamic settings, the trace handle, SMRAM.
  VariableStore store;
  LoadVariables(store, board);
  VariablePpi variables(store);
  if (!board.IsAbsent("EFI_PEI_READ_ONLY_VARIABLE2_PPI")) (void)variables.Install(core);

  PcdDatabase pcds;
  LoadPcds(pcds, board);
  PcdPpi pcdPpi(pcds);
  if (!board.IsAbsent("PCD_PPI")) (void)pcdPpi.InstallPcdPpi(core);
  if (!board.IsAbsent("EFI_PEI_PCD_PPI")) (void)pcdPpi.InstallPiPcdPpi(core);

  TraceHandle traceHandle;
  if (!board.IsAbsent("TraceHandleHob")) (void)traceHandle.Publish(core);

  // The SMM set-up has carved SMRAM out of the top of low memory and described it.
  if (!board.IsAbsent("SmramDescriptorHob")) (void)PublishSmramDescriptors(core, board.smram);

  // The module.
  (void)core.CallEntryPoint(module.entryPoint, ModuleFileHandle(volumes, board.moduleVolume));
  core.Dispatch();

  // Board data modules the policy update asks.
  BoardQueryPpis boardQueries(BoardQuerySettings::FromBoard(board));
  (void)boardQueries.Install(core);
  core.Dispatch();

  // Memory is up: the silicon code builds its policy tables and asks for the Setup-driven update.
  SiliconCode silicon(SiliconCodeSettings::FromBoard(board));
  (void)silicon.Install(core);
  core.Dispatch();

  // The module that owns the hook.
  HookHost hookHost;
  if (!board.IsAbsent("HookHostPpi")) {
    (void)hookHost.Install(core);
    core.Dispatch();
  }

  // Processor services.
  MpServices mpServices(MpServicesSettings::FromBoard(board));
  (void)mpServices.Install(core);
  core.Dispatch();

  // The hook host uses what the module gave it.
  if (!board.IsAbsent("HookHostPpi")) hookHost.CallHook();

  // End of PEI.
  if (!board.IsAbsent("EFI_PEI_END_OF_PEI_PHASE_PPI")) {
    (void)core.InstallPpi(EndOfPeiPhasePpiGuid, nullptr);
    core.Dispatch();
  }

  BootCapture capture{machine, chipset, core, pcds, traceHandle, hookHost, silicon, module};
  return CaptureReport(capture, options);
}

}  // namespace platform
