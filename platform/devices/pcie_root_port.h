// A PCH PCI Express root port (0:28.F, F from its controller's port configuration register): a
// PCI-to-PCI bridge whose link trains, or not, as the board says, and behind which the board's
// device answers configuration cycles while the link is up.
//
// Covers: the type-1 header registers software uses (IDs, command, status, class, header type,
// bus numbers at 0x18, capability pointer) and a capability chain 0x40 (PCI Express: link
// capabilities 0x4C, link control 0x50, link status 0x52, link control 2 0x70, link status 2 0x72)
// -> 0x80 (MSI) -> 0x90 (subsystem vendor ID, its IDs at 0x94) -> 0xA0 (power management); the
// miscellaneous port configuration register at 0xD8. Link control's link-disable bit takes the
// link down; clearing it, or writing retrain link (which reads back 0), makes the port train. The
// device behind the port (PcieEndpoint) is reached at device 0, function 0 of the secondary bus
// while the link is up and the secondary and subordinate numbers forward that bus; anything else
// reads all ones, as a root complex answers an unsupported request.
// Leaves out: memory and I/O windows, hot plug, power states, the rest of the PCI Express
// capability's registers (a guest error to touch), link widths other than x4, and the meaning of
// 0xD8 beyond holding what is written to its low half.
// Chosen: the board picks what the link does (RootPortLink). A port whose device trains only at
// 2.5 GT/s starts to train as soon as software sets link control 2's target speed to 1, without a
// retrain, unless the board says it waits for the retrain (AfterSlowRetrain). Firmware writes the bus-number dword whole, so the latency-timer byte (read-only 0)
// takes such writes without complaint. Two ports given the same secondary bus: the one programmed
// last answers. Every span of lent bus numbers is recorded as a session (link disables, retrains,
// speed and 0xD8 changes, when the device first answered a vendor-ID read), for the report.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/devices/pcie_endpoint.h"
#include "platform/machine/device.h"
#include "platform/machine/pci_function.h"
#include "platform/machine/pci_location.h"

namespace platform {

class Machine;

enum class RootPortLink : uint8_t {
  Present,           // the device answers from the start
  AfterRetrain,      // the link comes up only when it is trained again
  AfterSpeedChange,  // the link trains only at 2.5 GT/s (link control 2 target speed 1)
  AfterSlowRetrain,  // as AfterSpeedChange, but the port does not train by itself on the change
  Never,             // an empty slot
};

struct RootPortSettings {
  bool present = true;  // false: the board has no such port
  RootPortLink link = RootPortLink::Never;
  PcieEndpointSettings endpoint;
  bool operator==(const RootPortSettings&) const = default;
};

// The board's eight ports: an NVMe drive behind port 0 and the discrete wireless card behind
// port 4, both trained at once; the other slots are empty.
std::array<RootPortSettings, 8> DefaultRootPorts();

// What happened while the port had bus numbers lent to it.
struct RootPortSession {
  uint64_t startNs = 0;
  std::optional<uint64_t> endNs;  // empty while the numbers are still lent
  uint8_t secondaryBus = 0;
  unsigned linkDisables = 0;
  unsigned retrains = 0;
  bool speedChanged = false;
  bool portConfigurationChanged = false;
  // The counts above when the device first answered a vendor-ID read, if it did.
  struct Answer {
    unsigned retrains;
    bool speedChanged;
    uint64_t atNs;
  };
  std::optional<Answer> answered;
};

class PcieRootPort final : public Device {
 public:
  static constexpr uint8_t DeviceNumber = 28;
  static constexpr unsigned PortCount = 8;
  static constexpr uint16_t VendorId = 0x8086;
  static constexpr uint16_t FirstDeviceId = 0x4DB8;  // root port i: 0x4DB8 + i

  static constexpr uint16_t BusNumbersOffset = 0x18;
  static constexpr uint16_t LinkCapabilitiesOffset = 0x4C;
  static constexpr uint16_t LinkControlOffset = 0x50;
  static constexpr uint16_t LinkStatusOffset = 0x52;
  static constexpr uint16_t LinkControl2Offset = 0x70;
  static constexpr uint16_t SubsystemIdsOffset = 0x94;
  static constexpr uint16_t PortConfigurationOffset = 0xD8;

  static constexpr uint16_t LinkDisable = 1u << 4;
  static constexpr uint16_t RetrainLink = 1u << 5;
  static constexpr uint16_t TargetSpeedMask = 0x000F;
  static constexpr uint16_t LinkActive = 1u << 13;  // link status: data link layer link active
  static constexpr uint16_t ResetTargetSpeed = 3;   // 8 GT/s
  static constexpr uint32_t ResetPortConfiguration = 0x00002000;

  PcieRootPort(Machine& machine, unsigned index, uint8_t function, const RootPortSettings& settings);
  ~PcieRootPort() override;

  std::string_view Name() const override { return name_; }
  unsigned Index() const { return index_; }
  PciLocation Location() const { return location_; }
  PciFunction& Function() { return function_; }
  PcieEndpoint& Endpoint() { return endpoint_; }
  const PcieEndpoint& Endpoint() const { return endpoint_; }
  RootPortLink LinkBehaviour() const { return link_; }
  bool LinkUp() const { return linkUp_; }
  // Where the device answers now, if anywhere.
  std::optional<PciLocation> EndpointLocation() const { return endpointAt_; }
  const std::vector<RootPortSession>& Sessions() const { return sessions_; }

 private:
  void OnConfigWrite(uint16_t offset, AccessWidth width, uint32_t oldValue, uint32_t newValue);
  void OnLinkControl(uint16_t oldValue, uint16_t newValue);
  void OnBusNumbers(uint32_t oldValue, uint32_t newValue);
  // onSpeedChange: the attempt the port makes by itself when the target speed changes.
  void Train(bool onSpeedChange = false);
  bool DeviceTrains(bool onSpeedChange) const;
  void SetLinkUp(bool up);
  std::optional<PciLocation> ForwardedLocation() const;
  void Route();
  RootPortSession* OpenSession();

  Machine& machine_;
  unsigned index_;
  std::string name_;
  PciLocation location_;
  RootPortLink link_;
  PciFunction function_;
  PcieEndpoint endpoint_;
  bool linkUp_ = false;
  bool disabled_ = false;
  // The registers as the last write left them, to see what a write changed.
  uint32_t busNumbers_ = 0;
  uint16_t linkControl_ = 0;
  uint16_t targetSpeed_ = ResetTargetSpeed;
  std::optional<PciLocation> endpointAt_;
  std::vector<RootPortSession> sessions_;
};

}  // namespace platform
