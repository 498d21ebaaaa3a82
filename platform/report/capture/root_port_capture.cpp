/*
 * Builds one entry for each port index by joining three sources: the port model, its controller
 * and the policy block. Ports without a model still get an entry, with a function number and,
 * where the block reaches that far, a flag, but no endpoint or checks.
 */
#include "platform/report/capture/root_port_capture.h"

#include "platform/devices/chipset.h"

namespace platform {

namespace {

constexpr size_t RootPortEntrySize = 44;
constexpr size_t CheckFlagOffset = 0x43;

// Sorts a session by how its answer came. A speed change takes precedence, and two or more
// retrains then set it apart; without one, any retrain at all gives AfterRetrain.
RootPortFinding Finding(const RootPortSession& session) {
  if (!session.answered) return RootPortFinding::Never;
  if (session.answered->speedChanged)
    return session.answered->retrains >= 2 ? RootPortFinding::AfterSecondRetrain : RootPortFinding::AfterSpeedChange;
  return session.answered->retrains == 0 ? RootPortFinding::AtOnce : RootPortFinding::AfterRetrain;
}

}  // namespace

std::vector<RootPortReport> CaptureRootPorts(const Chipset& chipset, const PolicyReport& policy, uint64_t endNs) {
  const PolicyBlockReport* block = policy.FindBlock(PolicyStage::PostMem, "PchRootPortBlock");
  std::vector<RootPortReport> ports;
  for (unsigned i = 0; i < PcieRootPort::PortCount; ++i) {
    RootPortReport port;
    port.port = i;
    const PcieRootPort* model = chipset.rootPorts[i];
    port.present = model != nullptr;
    const RootPortController* controller = chipset.rootPortControllers[i / RootPortController::PortsPerController];
    if (model != nullptr) {
      port.function = model->Location().function.value;
      port.link = model->LinkBehaviour();
    } else {
      // The controller holds one nibble per port, with the function in its low three bits. With
      // four ports per controller, port 5 is shifted by 4.
      port.function = controller != nullptr
                          ? static_cast<uint8_t>((controller->PortConfiguration() >> (4 * (i % RootPortController::PortsPerController))) & 7)
                          : static_cast<uint8_t>(i);
    }
    // Port 1's flag lies at 0x43 + 44 = 0x6F. A block too short for it leaves the flag unset.
    const size_t flagAt = CheckFlagOffset + RootPortEntrySize * i;
    if (block != nullptr && flagAt < block->bytes.size()) port.flag = block->bytes[flagAt];
    if (port.present) {
      const PcieEndpointSettings& device = model->Endpoint().Settings();
      RootPortEndpointReport endpoint{device.vendorId, device.deviceId, device.capabilities, device.lastNext, false};
      // One answered session is enough to count the vendor ID as read.
      for (const RootPortSession& session : model->Sessions()) endpoint.vendorIdRead |= session.answered.has_value();
      port.endpoint = std::move(endpoint);
      for (const RootPortSession& session : model->Sessions()) {
        const uint64_t end = session.endNs.value_or(endNs);
        // Nanoseconds become whole microseconds, rounded down: 2,999 ns gives 2. The last field
        // tells a session that ended from one cut off by endNs.
        port.checks.push_back({session.secondaryBus, Finding(session), (end - session.startNs) / 1000,
                               session.endNs.has_value()});
      }
    }
    ports.push_back(std::move(port));
  }
  return ports;
}

}  // namespace platform
