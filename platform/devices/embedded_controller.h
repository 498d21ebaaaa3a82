// The board's embedded controller behind the legacy EC ports 0x62 (data) and 0x66 (status on
// read, command on write).
//
// Covers: the status bits a host polls (bit 0 output buffer full, bit 1 input buffer full, bit 3
// set while the last byte taken was a command), the command set the board chooses (each command
// answers with its reply bytes, one at a time through the output buffer), data bytes written as
// arguments, and the board's faults: a stale byte already waiting in the output buffer at reset,
// an input buffer that never drains (nothing written is ever taken), and an EC that takes every
// command but never answers.
// Leaves out: the burst, SCI and SMI status bits and their events, the ACPI EC address space and
// the EC's own firmware.
// Chosen: the EC takes a byte the moment it is written (a real one takes microseconds; nothing
// the host does can tell), so the input-buffer-full bit is only ever seen with the stuck-input
// fault. A read of the data port with the output buffer empty returns the last byte read and is
// recorded as a guest error, as is a command the board did not give the EC (it then answers
// nothing) and a byte written while the input buffer is still full (it is lost).
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/machine/address_space.h"
#include "platform/machine/device.h"

namespace platform {

class Machine;

struct EmbeddedControllerSettings {
  bool present = true;
  // Command byte -> the bytes the EC answers it with.
  std::map<uint8_t, std::vector<uint8_t>> commands;
  // Faults.
  std::optional<uint8_t> staleOutput;  // in the output buffer at reset
  bool inputNeverDrains = false;
  bool noAnswer = false;
};

// What the EC was given, in order.
struct EcReceivedByte {
  enum class Kind : uint8_t { Command, Data };
  Kind kind;
  uint8_t value;
  bool operator==(const EcReceivedByte&) const = default;
};

class EmbeddedController final : public Device {
 public:
  static constexpr uint16_t DataPort = 0x62;
  static constexpr uint16_t CommandPort = 0x66;
  static constexpr uint8_t StatusOutputFull = 1u << 0;
  static constexpr uint8_t StatusInputFull = 1u << 1;
  static constexpr uint8_t StatusCommand = 1u << 3;

  EmbeddedController(Machine& machine, EmbeddedControllerSettings settings);
  ~EmbeddedController() override;

  std::string_view Name() const override { return "embedded controller"; }

  uint8_t Status() const;
  const std::vector<EcReceivedByte>& Received() const { return received_; }
  // Bytes still waiting to be read, the one in the output buffer first.
  std::vector<uint8_t> PendingOutput() const;
  uint64_t StatusReads() const { return statusReads_; }

 private:
  class DataHandler final : public IoHandler {
   public:
    explicit DataHandler(EmbeddedController& ec) : ec_(ec) {}
    uint32_t IoRead(uint16_t offset, AccessWidth width) override;
    void IoWrite(uint16_t offset, AccessWidth width, uint32_t value) override;

   private:
    EmbeddedController& ec_;
  };
  class CommandHandler final : public IoHandler {
   public:
    explicit CommandHandler(EmbeddedController& ec) : ec_(ec) {}
    uint32_t IoRead(uint16_t offset, AccessWidth width) override;
    void IoWrite(uint16_t offset, AccessWidth width, uint32_t value) override;

   private:
    EmbeddedController& ec_;
  };

  void CheckWidth(uint16_t port, AccessWidth width, std::string_view what);
  void Take(EcReceivedByte::Kind kind, uint8_t value);
  uint8_t ReadData();

  Machine& machine_;
  EmbeddedControllerSettings settings_;
  DataHandler data_{*this};
  CommandHandler command_{*this};
  RegionId dataRange_;
  RegionId commandRange_;
  std::deque<uint8_t> output_;
  bool inputFull_ = false;
  bool lastWasCommand_ = false;
  uint8_t lastRead_ = 0;
  uint64_t statusReads_ = 0;
  std::vector<EcReceivedByte> received_;
};

}  // namespace platform
