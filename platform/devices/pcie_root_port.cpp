/*
 * Models a bridge whose configuration writes drive a link state and decide where the device behind
 * it is attached on the PCI bus. A write reaches OnConfigWrite, which compares the registers with
 * the copies kept from the last write and calls the bus-number, link-control or target-speed
 * handling. Those paths end in Route, directly or through SetLinkUp, and Route alone attaches the
 * endpoint. The same handlers open, update and close the sessions, of which only the last can be
 * open.
 */
#include "platform/devices/pcie_root_port.h"

#include <fmt/format.h>

#include "platform/machine/machine.h"
#include "platform/machine/pci_standard_header.h"

namespace platform {

namespace {

constexpr uint8_t PciExpressCapabilityId = 0x10;
constexpr uint8_t MsiCapabilityId = 0x05;
constexpr uint8_t SubsystemCapabilityId = 0x0D;
constexpr uint8_t PowerManagementCapabilityId = 0x01;

// The ID fills bits 0-7, the next pointer bits 8-15 and the capability's own first word bits
// 16-31: 0x10, 0x80 and 0x0142 give 0x01428010.
constexpr uint32_t CapabilityHeader(uint8_t id, uint8_t next, uint16_t rest = 0) {
  return id | uint32_t{next} << 8 | uint32_t{rest} << 16;
}

// PCI Express capability version 2, device/port type 4 (root port), slot implemented.
constexpr uint16_t RootPortCapabilities = 0x0142;
// 8 GT/s, x4, port number in bits 24-31 (set per port).
constexpr uint32_t LinkCapabilitiesValue = 0x00000043;
constexpr uint16_t NegotiatedWidthX4 = 4u << 4;
constexpr uint16_t LinkControlWritable = 0x00F3;  // ASPM, link disable, retrain, common clock, extended sync
constexpr uint16_t StatusCapabilitiesList = 1u << 4;

// One table serves every port; the constructor replaces the device ID and link capabilities, which
// depend on the index.
constexpr PciRegister RootPortRegisters[] = {
    {PciVendorIdOffset, AccessWidth::Word, PcieRootPort::VendorId, 0x0000, "VID"},
    {PciDeviceIdOffset, AccessWidth::Word, PcieRootPort::FirstDeviceId, 0x0000, "DID"},
    {PciCommandOffset, AccessWidth::Word, 0x0000, PciCommandIoSpace | PciCommandMemorySpace | PciCommandBusMaster,
     "PCICMD"},
    {PciStatusOffset, AccessWidth::Word, StatusCapabilitiesList, 0x0000, "PCISTS"},
    {PciClassRevisionOffset, AccessWidth::Dword, 0x06040000, 0x00000000, "RID_CC"},  // PCI-to-PCI bridge
    {PciHeaderTypeDwordOffset, AccessWidth::Dword, uint32_t{PciHeaderMultiFunction | 0x01} << 16, 0x00000000, "HTYPE"},
    {PcieRootPort::BusNumbersOffset, AccessWidth::Dword, 0x00000000, 0x00FFFFFF, "BNUM", true},
    {PcieCapabilityPointerOffset, AccessWidth::Dword, 0x40, 0x00000000, "CAPP"},
    {0x40, AccessWidth::Dword, CapabilityHeader(PciExpressCapabilityId, 0x80, RootPortCapabilities), 0, "CLIST_XCAP"},
    {0x44, AccessWidth::Dword, 0x00008000, 0x00000000, "DCAP"},
    {0x48, AccessWidth::Dword, 0x00000000, 0x0000FFFF, "DCTL_DSTS"},
    {PcieRootPort::LinkCapabilitiesOffset, AccessWidth::Dword, LinkCapabilitiesValue, 0x00000000, "LCAP"},
    {PcieRootPort::LinkControlOffset, AccessWidth::Word, 0x0000, LinkControlWritable, "LCTL"},
    {PcieRootPort::LinkStatusOffset, AccessWidth::Word, 0x0000, 0x0000, "LSTS"},
    {PcieRootPort::LinkControl2Offset, AccessWidth::Word, PcieRootPort::ResetTargetSpeed, 0x003F, "LCTL2"},
    {0x72, AccessWidth::Word, 0x0000, 0x0000, "LSTS2"},
    {0x80, AccessWidth::Dword, CapabilityHeader(MsiCapabilityId, 0x90), 0x00000000, "MID_MC"},
    {0x90, AccessWidth::Dword, CapabilityHeader(SubsystemCapabilityId, 0xA0), 0x00000000, "SVCAP"},
    {PcieRootPort::SubsystemIdsOffset, AccessWidth::Dword, 0x00000000, 0xFFFFFFFF, "SVID"},
    {0xA0, AccessWidth::Dword, CapabilityHeader(PowerManagementCapabilityId, 0x00, 0x0003), 0x00000000, "PMCAP_PMC"},
    {PcieRootPort::PortConfigurationOffset, AccessWidth::Dword, PcieRootPort::ResetPortConfiguration, 0x0000FFFF, "MPC"},
};

}  // namespace

// Ports not named here keep the defaults of RootPortSettings: present, but with a link that never
// trains.
std::array<RootPortSettings, 8> DefaultRootPorts() {
  std::array<RootPortSettings, 8> ports{};
  ports[0].link = RootPortLink::Present;
  ports[0].endpoint.vendorId = 0x144D;
  ports[0].endpoint.deviceId = 0xA808;
  ports[0].endpoint.classRevision = 0x01080200;  // NVM Express controller
  ports[0].endpoint.capabilities = {{0x40, 0x01}, {0x50, 0x05}, {0x70, 0x10}, {0xB0, 0x11}};
  // Only the link is set, so the endpoint keeps the default IDs and capability list of
  // PcieEndpointSettings.
  ports[4].link = RootPortLink::Present;
  return ports;
}

// Members are built in the order the class declares them, so name_ must stay declared before
// function_, which is given it.
PcieRootPort::PcieRootPort(Machine& machine, unsigned index, uint8_t function, const RootPortSettings& settings)
    : machine_(machine),
      index_(index),
      name_(fmt::format("PCI Express root port {} (0:{}.{})", index, DeviceNumber, function)),
      location_(PciBus(0), PciDeviceNumber(DeviceNumber), PciFunctionNumber(function)),
      link_(settings.link),
      function_(name_, RootPortRegisters),
      endpoint_(fmt::format("device behind root port {}", index), settings.endpoint) {
  function_.SetResetValue(PciDeviceIdOffset, static_cast<uint16_t>(FirstDeviceId + index));
  // Port numbers start at 1: index 4 gives 0x05000043 here and device ID 0x4DBC above.
  function_.SetResetValue(LinkCapabilitiesOffset, LinkCapabilitiesValue | uint32_t{static_cast<uint8_t>(index + 1)} << 24);
  function_.SetWriteHook([this](uint16_t offset, AccessWidth width, uint32_t oldValue, uint32_t newValue) {
    OnConfigWrite(offset, width, oldValue, newValue);
  });
  endpoint_.SetVendorIdReadHook([this] {
    // Only the first answer in an open session is kept, with the counts as they stood then; later
    // reads leave it alone.
    if (sessions_.empty() || sessions_.back().endNs || sessions_.back().answered) return;
    RootPortSession& session = sessions_.back();
    session.answered = RootPortSession::Answer{session.retrains, session.speedChanged, machine_.NowNs()};
  });
  machine_.Pci().Attach(location_, function_);
  // This comes last because it writes link status and routes. The bus numbers are still 0, so even
  // a link that is up attaches nothing yet. An AfterRetrain port starts down, since Train is not
  // called here.
  SetLinkUp(link_ == RootPortLink::Present);
}

// Each location is released only if this port's own function is still found there; another port
// programmed with the same secondary bus may have taken the endpoint's place.
PcieRootPort::~PcieRootPort() {
  if (endpointAt_ && machine_.Pci().Find(*endpointAt_) == &endpoint_.Function()) machine_.Pci().Detach(*endpointAt_);
  if (machine_.Pci().Find(location_) == &function_) machine_.Pci().Detach(location_);
}

// Returns null when no bus numbers are lent. The pointer leads into sessions_, so it must not be
// kept across the push_back in OnBusNumbers.
RootPortSession* PcieRootPort::OpenSession() {
  if (sessions_.empty() || sessions_.back().endNs) return nullptr;
  return &sessions_.back();
}

void PcieRootPort::OnConfigWrite(uint16_t offset, AccessWidth width, uint32_t oldValue, uint32_t newValue) {
  // Compared with what the registers held before, whatever part of them this access covered.
  const uint32_t busNumbers = function_.Peek(BusNumbersOffset, AccessWidth::Dword);
  if (busNumbers != busNumbers_) {
    OnBusNumbers(busNumbers_, busNumbers);
    busNumbers_ = busNumbers;
  }
  // Chosen by the access, not by a changed value: the stored copy never holds retrain link, and
  // writing that bit repeatedly must train each time.
  if (PciFunction::Touches(offset, width, LinkControlOffset, AccessWidth::Word))
    OnLinkControl(linkControl_, static_cast<uint16_t>(function_.Peek(LinkControlOffset, AccessWidth::Word)));
  const uint16_t speed = function_.Peek(LinkControl2Offset, AccessWidth::Word) & TargetSpeedMask;
  if (speed != targetSpeed_) {
    targetSpeed_ = speed;
    if (RootPortSession* session = OpenSession()) session->speedChanged = true;
    // A disabled port only remembers the new speed. DeviceTrains reads it from the register when
    // the link is enabled again.
    if (!disabled_) Train(true);
  }
  // Rewriting the value already held does not count as a change.
  if (PciFunction::Touches(offset, width, PortConfigurationOffset, AccessWidth::Dword) && oldValue != newValue)
    if (RootPortSession* session = OpenSession()) session->portConfigurationChanged = true;
}

void PcieRootPort::OnLinkControl(uint16_t oldValue, uint16_t newValue) {
  // Link disable wins over retrain link: a write of 0x30 takes the link down and counts no
  // retrain. Only the bit going from 0 to 1 counts as a disable, so writing 0x10 twice counts one.
  if ((newValue & LinkDisable) != 0) {
    if ((oldValue & LinkDisable) == 0)
      if (RootPortSession* session = OpenSession()) ++session->linkDisables;
    disabled_ = true;
    SetLinkUp(false);
  } else if (disabled_ || (newValue & RetrainLink) != 0) {
    if ((newValue & RetrainLink) != 0)
      if (RootPortSession* session = OpenSession()) ++session->retrains;
    disabled_ = false;
    Train();
  }
  // Retrain link always reads 0.
  linkControl_ = static_cast<uint16_t>(newValue & ~RetrainLink);
  function_.Poke(LinkControlOffset, AccessWidth::Word, linkControl_);
}

void PcieRootPort::OnBusNumbers(uint32_t oldValue, uint32_t newValue) {
  // Secondary bus 0 means not programmed. 0x00030200 forwards buses 2 to 3; 0x00010200 does not,
  // as 2 is above 1.
  const auto forwards = [](uint32_t value) {
    const uint8_t secondary = static_cast<uint8_t>(value >> 8), subordinate = static_cast<uint8_t>(value >> 16);
    return secondary != 0 && secondary <= subordinate;
  };
  // Sessions follow the change between forwarding and not forwarding. Going from 0x00010100
  // straight to 0x00020200 keeps the session open, and its secondaryBus stays 1.
  if (!forwards(oldValue) && forwards(newValue)) {
    RootPortSession session;
    session.startNs = machine_.NowNs();
    session.secondaryBus = static_cast<uint8_t>(newValue >> 8);
    sessions_.push_back(session);
  } else if (forwards(oldValue) && !forwards(newValue)) {
    if (RootPortSession* session = OpenSession()) session->endNs = machine_.NowNs();
  }
  // Needed in every case, because a change between two forwarding values moves the device to
  // another bus.
  Route();
}

// Tells whether a training attempt made now succeeds, judged by the target speed in the register
// and not by the stored copy.
bool PcieRootPort::DeviceTrains(bool onSpeedChange) const {
  const bool slow = (function_.Peek(LinkControl2Offset, AccessWidth::Word) & TargetSpeedMask) == 1;
  switch (link_) {
    case RootPortLink::Present:
    case RootPortLink::AfterRetrain:
      return true;
    case RootPortLink::AfterSpeedChange:
      // Holds in both directions: a target speed of 1 brings the link up, and going back to 3
      // trains again and takes it down.
      return slow;
    case RootPortLink::AfterSlowRetrain:
      // Writing speed 1 alone calls Train(true) and leaves the link down; a later write of retrain
      // link calls Train() and brings it up.
      return slow && !onSpeedChange;
    case RootPortLink::Never:
      return false;
  }
  return false;
}

void PcieRootPort::Train(bool onSpeedChange) { SetLinkUp(DeviceTrains(onSpeedChange)); }

void PcieRootPort::SetLinkUp(bool up) {
  linkUp_ = up;
  const uint16_t speed = function_.Peek(LinkControl2Offset, AccessWidth::Word) & TargetSpeedMask;
  // At target speed 3 an active link reads 0x2043, at speed 1 it reads 0x2041. A target speed of 0
  // is reported as 1, and a link that is down reads 0.
  function_.Poke(LinkStatusOffset, AccessWidth::Word,
                 up ? static_cast<uint16_t>(LinkActive | NegotiatedWidthX4 | (speed == 0 ? 1 : speed)) : 0);
  Route();
}

std::optional<PciLocation> PcieRootPort::ForwardedLocation() const {
  const uint32_t numbers = function_.Peek(BusNumbersOffset, AccessWidth::Dword);
  const uint8_t secondary = static_cast<uint8_t>(numbers >> 8), subordinate = static_cast<uint8_t>(numbers >> 16);
  // With the link up, 0x00030200 gives bus 2, device 0, function 0. Either a link that is down or
  // numbers that do not forward give no location.
  if (!linkUp_ || secondary == 0 || secondary > subordinate) return std::nullopt;
  return PciLocation(PciBus(secondary), PciDeviceNumber(0), PciFunctionNumber(0));
}

void PcieRootPort::Route() {
  const std::optional<PciLocation> wanted = ForwardedLocation();
  // Retraining a link that stays up ends here, so the device is not detached and attached again.
  if (wanted == endpointAt_) return;
  // The old place is given up before the new one is taken, and only while the endpoint is still
  // the function found there.
  if (endpointAt_ && machine_.Pci().Find(*endpointAt_) == &endpoint_.Function()) machine_.Pci().Detach(*endpointAt_);
  endpointAt_ = wanted;
  if (endpointAt_) machine_.Pci().Attach(*endpointAt_, endpoint_.Function());
}

}  // namespace platform
