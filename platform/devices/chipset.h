// The chipset devices every boot needs, built from one settings record. The defaults are a board
// as it leaves reset on the way into this module: P2SB visible with its private-register window
// at 0xFD000000, both trace hubs visible with BAR 0 and status 0 (not in use), the ME interface
// present with dword 0x6C = 0 (tracing not locked), the PM timer stepping 1 us per read, the host
// bridge with 2 GiB of low DRAM (TOLUD 0x80000000, locked), the LPC bridge of a 0x4D80-family PCH
// with every I/O decode closed (and so its copies behind port 0x88), no CNVi wireless function at
// 0:20:3 (a board with a discrete wireless card), the HDA controller at 0:31:3, no function the
// board describes itself, the SPI controller's flash status with a valid, unlocked descriptor, the
// GPIO communities with every pad at its reset state (gpio_pad_settings.h), and eight PCI Express
// root ports at 0:28.0-7 (port i at function i, as their controllers behind ports 0x80 and 0x81
// say) with an NVMe drive behind port 0 and the wireless card behind port 4, the other slots empty.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "platform/devices/board_pci_function.h"
#include "platform/devices/cnvi_wifi.h"
#include "platform/devices/embedded_controller.h"
#include "platform/devices/crash_log_sram.h"
#include "platform/devices/gpio_community.h"
#include "platform/devices/gpio_pad_settings.h"
#include "platform/devices/hda_controller.h"
#include "platform/devices/host_bridge.h"
#include "platform/devices/lpc_bridge.h"
#include "platform/devices/lpc_mirror.h"
#include "platform/devices/management_engine.h"
#include "platform/devices/p2sb_bridge.h"
#include "platform/devices/pcie_root_port.h"
#include "platform/devices/pmc.h"
#include "platform/devices/pm_timer.h"
#include "platform/devices/post_code_port.h"
#include "platform/devices/root_port_controller.h"
#include "platform/devices/spi_flash_controller.h"
#include "platform/devices/trace_hub.h"

namespace platform {

class Machine;

struct ChipsetSettings {
  struct P2sb {
    DevicePresence presence = DevicePresence::Visible;
    uint16_t deviceId = P2sbBridge::DefaultDeviceId;
  } p2sb;
  std::array<TraceHubSettings, 2> traceHubs{};
  struct Me {
    bool present = true;
    uint32_t status6C = 0;
  } me;
  struct Timer {
    uint64_t readStepNs = PmTimer::DefaultReadStepNs;
    uint32_t initialCount = 0;
  } pmTimer;
  struct Host {
    bool present = true;
    uint32_t topOfLowUsableMemory = HostBridge::DefaultTopOfLowUsableMemory;
    uint8_t registerFc = 0;
  } hostBridge;
  struct Lpc {
    bool present = true;
    uint16_t deviceId = LpcBridge::DefaultDeviceId;
    // What earlier firmware left in the decode registers, in the bridge and in its copies alike.
    LpcDecodeValues decodes;
  } lpc;
  struct Cnvi {
    bool present = false;
  } cnvi;
  struct Spi {
    uint16_t status = SpiFlashController::DefaultStatus;
  } spi;
  struct Hda {
    bool present = true;
  } hda;
  // The functions the board describes itself (board_pci_function.h), none at reset; each must have
  // no problem and sit where no model of its own is.
  std::vector<BoardPciFunctionSettings> boardFunctions;
  // The pads' power-on state, in the group table that the PCH device ID selects.
  GpioSettings gpio;
  // The EC with its command set and faults; the default knows no command.
  EmbeddedControllerSettings ec;
  // The IPC mailbox's answers and faults; the crash log the PMC left in its SRAM. A discovery value
  // of mechanism 1 places the SRAM's region table at its bits 48-63.
  PmcSettings pmc;
  CrashLogSramSettings crashLogSram;
  // The PCI Express root ports: what each link does and the device behind it, and the function
  // number each port answers at in device 28 (a permutation of 0-7), which their controllers hold.
  struct RootPorts {
    std::array<RootPortSettings, PcieRootPort::PortCount> ports = DefaultRootPorts();
    std::array<uint8_t, PcieRootPort::PortCount> functions{0, 1, 2, 3, 4, 5, 6, 7};
  } rootPorts;
};

// The device ID the module reads at 0:31:0 (all ones without the bridge), and the GPIO group
// table it selects by it.
uint16_t PchDeviceIdOf(const ChipsetSettings& settings);
GpioTableId GpioTableOf(const ChipsetSettings& settings);
// The SRAM as the board describes it, with the region table placed where the discovery value says.
CrashLogSramSettings CrashLogSramOf(const ChipsetSettings& settings);

// Models installed on the machine; a device that the settings leave absent is null.
struct Chipset {
  PmTimer* pmTimer = nullptr;
  PostCodePort* postCodes = nullptr;
  P2sbBridge* p2sb = nullptr;
  std::array<TraceHub*, 2> traceHubs{};
  ManagementEngine* me = nullptr;
  HostBridge* hostBridge = nullptr;
  LpcBridge* lpc = nullptr;
  // Installed with the P2SB bridge, whose sideband fabric reaches it.
  LpcMirror* lpcMirror = nullptr;
  CnviWifi* cnvi = nullptr;
  HdaController* hda = nullptr;
  std::vector<BoardPciFunction*> boardFunctions;
  SpiFlashController* spiFlash = nullptr;
  EmbeddedController* ec = nullptr;
  // One per community port of the selected table, attached to the P2SB (none without it).
  std::vector<GpioCommunity*> gpioCommunities;
  // The PMC's register window with its IPC mailbox; the rest of the window is preset storage.
  Pmc* pmc = nullptr;
  CrashLogSram* crashLogSram = nullptr;
  // A port the board lacks is null; the controllers are installed with the P2SB bridge.
  std::array<PcieRootPort*, PcieRootPort::PortCount> rootPorts{};
  std::array<RootPortController*, 2> rootPortControllers{};
};

Chipset InstallChipset(Machine& machine, const ChipsetSettings& settings = {});

}  // namespace platform
