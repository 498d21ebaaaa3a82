/*
 * Turns one settings record into models placed on the machine and returns plain pointers to them,
 * null for what the board lacks. The P2SB bridge is built early because GPIO communities, the LPC
 * copies and the root-port controllers attach to it as sideband targets, and they are left out
 * without it. The small functions above the installer derive values that the settings do not hold
 * directly, such as the GPIO table and the place of the crash-log region table.
 */
#include "platform/devices/chipset.h"

#include "platform/machine/machine.h"

namespace platform {

uint16_t PchDeviceIdOf(const ChipsetSettings& settings) {
  return settings.lpc.present ? settings.lpc.deviceId : 0xFFFF;
}

GpioTableId GpioTableOf(const ChipsetSettings& settings) { return GpioTableForDeviceId(PchDeviceIdOf(settings)); }

CrashLogSramSettings CrashLogSramOf(const ChipsetSettings& settings) {
  constexpr uint32_t MechanismShift = 2;
  constexpr uint32_t TableOffsetShift = 48;
  CrashLogSramSettings sram = settings.crashLogSram;
  // Bits 2-3 hold the mechanism. For 0x2000000000000004, shifting by 2 and masking gives 1, so the
  // table lands at 0x2000, the top 16 bits. An offset the board set itself wins, even an offset of
  // 0.
  if (((settings.pmc.crashLogDiscovery >> MechanismShift) & 3) == 1 && !sram.tableOffset)
    sram.tableOffset = static_cast<uint16_t>(settings.pmc.crashLogDiscovery >> TableOffsetShift);
  return sram;
}

Chipset InstallChipset(Machine& machine, const ChipsetSettings& settings) {
  Chipset chipset;
  chipset.pmTimer = &machine.Emplace<PmTimer>(machine, settings.pmTimer.readStepNs);
  chipset.pmTimer->SetCounter(settings.pmTimer.initialCount);
  chipset.postCodes = &machine.Emplace<PostCodePort>(machine);

  if (settings.p2sb.presence != DevicePresence::Absent) {
    chipset.p2sb = &machine.Emplace<P2sbBridge>(machine, settings.p2sb.deviceId);
    // A hidden bridge is still installed, so the sideband targets below attach to it just as they
    // do to a visible one.
    if (settings.p2sb.presence == DevicePresence::Hidden) chipset.p2sb->SetVisibility(PciVisibility::Hidden);
    const GpioTableId table = GpioTableOf(settings);
    for (const uint8_t port : GpioCommunityPorts(table)) {
      GpioCommunity& community = machine.Emplace<GpioCommunity>(machine, table, port, settings.gpio);
      chipset.p2sb->AttachTarget(port, community);
      chipset.gpioCommunities.push_back(&community);
    }
  }
  for (unsigned index = 0; index < chipset.traceHubs.size(); ++index) {
    if (settings.traceHubs[index].presence == DevicePresence::Absent) continue;
    chipset.traceHubs[index] = &machine.Emplace<TraceHub>(machine, index, settings.traceHubs[index]);
  }
  if (settings.me.present) chipset.me = &machine.Emplace<ManagementEngine>(machine, settings.me.status6C);
  if (settings.hostBridge.present)
    chipset.hostBridge = &machine.Emplace<HostBridge>(machine, settings.hostBridge.topOfLowUsableMemory,
                                                      settings.hostBridge.registerFc);
  if (settings.lpc.present)
    chipset.lpc = &machine.Emplace<LpcBridge>(machine, settings.lpc.deviceId, settings.lpc.decodes);
  // Depends on the bridge, not on settings.lpc.present: the copies exist even without the LPC
  // function. Both get the same decode values, so they start out equal.
  if (chipset.p2sb != nullptr) {
    chipset.lpcMirror = &machine.Emplace<LpcMirror>(machine, settings.lpc.decodes);
    chipset.p2sb->AttachTarget(LpcMirror::PortId, *chipset.lpcMirror);
  }
  if (settings.cnvi.present) chipset.cnvi = &machine.Emplace<CnviWifi>(machine);
  if (settings.hda.present) chipset.hda = &machine.Emplace<HdaController>(machine);
  for (const BoardPciFunctionSettings& function : settings.boardFunctions)
    chipset.boardFunctions.push_back(&machine.Emplace<BoardPciFunction>(machine, function));
  chipset.spiFlash = &machine.Emplace<SpiFlashController>(machine, settings.spi.status);
  if (settings.ec.present) chipset.ec = &machine.Emplace<EmbeddedController>(machine, settings.ec);
  chipset.pmc = &machine.Emplace<Pmc>(machine, settings.pmc);
  // Built even when the settings mark it absent; the model itself then stays off the PCI bus.
  chipset.crashLogSram = &machine.Emplace<CrashLogSram>(machine, CrashLogSramOf(settings));
  const auto& rootPorts = settings.rootPorts;
  for (unsigned i = 0; i < PcieRootPort::PortCount; ++i) {
    if (!rootPorts.ports[i].present) continue;
    chipset.rootPorts[i] = &machine.Emplace<PcieRootPort>(machine, i, rootPorts.functions[i], rootPorts.ports[i]);
  }
  if (chipset.p2sb != nullptr) {
    for (unsigned c = 0; c < chipset.rootPortControllers.size(); ++c) {
      std::array<uint8_t, RootPortController::PortsPerController> functions{};
      // Each controller gets its own slice of the function map. With four ports per controller,
      // controller 1 would take entries 4-7. Ports that are not present keep their entry here.
      for (unsigned k = 0; k < functions.size(); ++k)
        functions[k] = rootPorts.functions[c * RootPortController::PortsPerController + k];
      chipset.rootPortControllers[c] = &machine.Emplace<RootPortController>(machine, c, functions);
      chipset.p2sb->AttachTarget(chipset.rootPortControllers[c]->PortId(), *chipset.rootPortControllers[c]);
    }
  }
  return chipset;
}

}  // namespace platform
