// A generic sideband endpoint for any port ID: registers that hold what is written.
//
// Covers: one register space shared by the private-register window, the memory and private-control
// messages and the GPIO lock/unlock message (which writes the addressed register, as the GPIO
// communities' lock registers are written by message and read back through the window); a separate
// space for PCI configuration messages. Registers never written read 0.
// Leaves out: any meaning of the registers.
// Chosen, so that failure paths can be reached: the file can be told to answer every message with
// a given response status (it then changes nothing and returns no data) and to keep the engine
// busy for a number of status polls per message (UINT32_MAX: for good). Window accesses are not
// affected by either. Every message it receives is recorded.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/devices/sideband_target.h"
#include "platform/machine/device.h"

namespace platform {

struct SidebandReceived {
  uint8_t opcode;
  uint64_t offset;
  uint32_t data;  // written data; 0 for reads
  bool operator==(const SidebandReceived&) const = default;
};

class SidebandRegisterFile final : public Device, public SidebandTarget {
 public:
  explicit SidebandRegisterFile(std::string name);

  std::string_view Name() const override { return name_; }

  uint32_t WindowRead(uint16_t offset, AccessWidth width) override;
  void WindowWrite(uint16_t offset, AccessWidth width, uint32_t value) override;
  SidebandResponse MemoryRead(uint64_t offset, uint32_t& data) override;
  SidebandResponse MemoryWrite(uint64_t offset, uint32_t data) override;
  SidebandResponse PciConfigRead(uint64_t offset, uint32_t& data) override;
  SidebandResponse PciConfigWrite(uint64_t offset, uint32_t data) override;
  SidebandResponse PrivateControlRead(uint64_t offset, uint32_t& data) override;
  SidebandResponse PrivateControlWrite(uint64_t offset, uint32_t data) override;
  SidebandResponse GpioLockUnlock(uint64_t offset, uint32_t data) override;
  uint32_t BusyPolls() const override { return busyPolls_; }

  // Host side.
  uint32_t Register(uint64_t offset) const { return Load(registers_, offset); }
  void SetRegister(uint64_t offset, uint32_t value) { Store(registers_, offset, value, 4); }
  uint32_t PciRegister(uint64_t offset) const { return Load(pciConfig_, offset); }
  void SetPciRegister(uint64_t offset, uint32_t value) { Store(pciConfig_, offset, value, 4); }
  void SetResponse(SidebandResponse response) { response_ = response; }
  void SetBusyPolls(uint32_t polls) { busyPolls_ = polls; }
  const std::vector<SidebandReceived>& Received() const { return received_; }

 private:
  using Space = std::map<uint64_t, uint8_t>;
  static uint32_t Load(const Space& space, uint64_t offset, unsigned bytes = 4);
  static void Store(Space& space, uint64_t offset, uint32_t value, unsigned bytes);
  SidebandResponse Read(uint8_t opcode, const Space& space, uint64_t offset, uint32_t& data);
  SidebandResponse Write(uint8_t opcode, Space& space, uint64_t offset, uint32_t data);

  std::string name_;
  Space registers_;
  Space pciConfig_;
  SidebandResponse response_ = SidebandResponse::Successful;
  uint32_t busyPolls_ = 0;
  std::vector<SidebandReceived> received_;
};

}  // namespace platform
