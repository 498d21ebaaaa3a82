// The PMC's memory-mapped register window at 0xFE000000 (64 KiB) with its IPC mailbox.
//
// Covers: the mailbox's command word (+0x00), status word (+0x04: bit 0 busy, bit 1 error), the
// four-word write buffer (+0x80) and read buffer (+0x90), and the crash-log command 0xA6 with
// sub-commands 1 (discovery: the board's discovery value in read words 0 and 1), 4 (clear) and
// 6 (re-arm). A command keeps the mailbox busy for the board's latency in virtual time. Every
// other offset of the window is plain storage that the board presets (straps and what earlier
// firmware programmed, such as the byte at +0x1024 the ME policy reads).
// Faults the board may choose: busy for ever, or the error bit raised by every command.
// Leaves out: every other IPC command, interrupts on completion, the write-data size beyond
// checking it.
// Chosen: an unknown command or sub-command completes with the error bit (and is logged as a
// guest error); the read buffer keeps its contents until a command replaces them; a write to the
// command word while a command is still running is logged as a guest error and ignored (the
// busy-for-ever fault takes every command and never finishes any).
#pragma once

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/machine/address_space.h"
#include "platform/machine/device.h"

namespace platform {

class Machine;

enum class PmcFault : uint8_t { None, StuckBusy, Error };

struct PmcSettings {
  // The crash-log discovery value the PMC answers sub-command 1 with.
  uint64_t crashLogDiscovery = 0;
  uint64_t commandLatencyNs = 2000;
  PmcFault fault = PmcFault::None;
};

// One command word written while the mailbox was idle, with the write buffer as it stood.
struct PmcIpcRequest {
  uint32_t command;
  std::array<uint32_t, 4> writeBuffer;
  uint8_t Code() const { return static_cast<uint8_t>(command); }
  uint8_t SubCommand() const { return static_cast<uint8_t>((command >> 12) & 0xF); }
};

class Pmc final : public Device, public MmioHandler {
 public:
  static constexpr uint32_t Base = 0xFE000000;
  static constexpr uint32_t WindowSize = 0x10000;
  static constexpr uint32_t CommandOffset = 0x00;
  static constexpr uint32_t StatusOffset = 0x04;
  static constexpr uint32_t WriteBufferOffset = 0x80;
  static constexpr uint32_t ReadBufferOffset = 0x90;
  static constexpr uint32_t StatusBusy = 1u << 0;
  static constexpr uint32_t StatusError = 1u << 1;
  static constexpr uint8_t CrashLogCommand = 0xA6;
  static constexpr uint8_t CrashLogDiscover = 1;
  static constexpr uint8_t CrashLogClear = 4;
  static constexpr uint8_t CrashLogRearm = 6;

  Pmc(Machine& machine, const PmcSettings& settings = {});
  ~Pmc() override;

  std::string_view Name() const override { return "PMC"; }
  uint32_t MmioRead(uint32_t offset, AccessWidth width) override;
  void MmioWrite(uint32_t offset, AccessWidth width, uint32_t value) override;

  const std::vector<PmcIpcRequest>& Requests() const { return requests_; }
  bool Cleared() const { return cleared_; }
  bool Rearmed() const { return rearmed_; }
  uint32_t Status() const;
  // Reads of the status word by software, so that a bounded wait can be counted without the log.
  uint64_t StatusReads() const { return statusReads_; }
  // Host side: the storage behind the offsets the mailbox does not use, by physical address.
  void Store(uint32_t address, AccessWidth width, uint32_t value);
  uint32_t Load(uint32_t address, AccessWidth width) const;

 private:
  static bool IsMailbox(uint32_t offset);
  void Execute(uint32_t command);

  Machine& machine_;
  PmcSettings settings_;
  RegionId region_;
  std::vector<uint8_t> storage_;
  std::array<uint32_t, 4> writeBuffer_{};
  std::array<uint32_t, 4> readBuffer_{};
  uint32_t command_ = 0;
  uint64_t busyUntilNs_ = 0;
  bool error_ = false;
  bool cleared_ = false;
  bool rearmed_ = false;
  uint64_t statusReads_ = 0;
  std::vector<PmcIpcRequest> requests_;
};

}  // namespace platform
