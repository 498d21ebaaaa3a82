/*
 * Splits a register window between a command mailbox and plain byte storage. A guest fills the
 * write buffer, then writes the command word; Execute records the request, sets the busy time and
 * error flag, and applies the effect at once. Busy is worked out from the clock whenever the
 * status is read, so no event has to end a command.
 */
#include "platform/devices/pmc.h"

#include <fmt/format.h>

#include "platform/machine/machine.h"

namespace platform {

namespace {

constexpr uint32_t WriteDataSizeShift = 16;
constexpr uint32_t WriteDataSizeMask = 0xFF;

}  // namespace

Pmc::Pmc(Machine& machine, const PmcSettings& settings)
    : machine_(machine), settings_(settings), storage_(WindowSize, 0) {
  region_ = machine.Memory().Map(Base, WindowSize, *this, "PMC registers");
}

Pmc::~Pmc() { machine_.Memory().Unmap(region_); }

// Covers 0x00-0x07 and 0x80-0x9F; 0x08-0x7F between them is storage.
bool Pmc::IsMailbox(uint32_t offset) {
  return offset < StatusOffset + 4 || (offset >= WriteBufferOffset && offset < ReadBufferOffset + 16);
}

uint32_t Pmc::Status() const {
  uint32_t status = error_ ? StatusError : 0;
  // The stuck fault shows only in the status; Execute checks the time alone and so still takes
  // commands.
  if (settings_.fault == PmcFault::StuckBusy || machine_.NowNs() < busyUntilNs_) status |= StatusBusy;
  return status;
}

uint32_t Pmc::MmioRead(uint32_t offset, AccessWidth width) {
  // Load and Store take physical addresses, hence the added base.
  if (!IsMailbox(offset)) return Load(Base + offset, width);
  if (width != AccessWidth::Dword || (offset & 3) != 0) {
    machine_.GuestErrors().Report(fmt::format("PMC: {}-byte read at mailbox offset 0x{:X}", Bytes(width), offset));
    return 0;
  }
  if (offset == CommandOffset) return command_;
  if (offset == StatusOffset) {
    ++statusReads_;
    return Status();
  }
  if (offset < ReadBufferOffset) return writeBuffer_[(offset - WriteBufferOffset) / 4];
  return readBuffer_[(offset - ReadBufferOffset) / 4];
}

void Pmc::MmioWrite(uint32_t offset, AccessWidth width, uint32_t value) {
  if (!IsMailbox(offset)) return Store(Base + offset, width, value);
  if (width != AccessWidth::Dword || (offset & 3) != 0) {
    machine_.GuestErrors().Report(fmt::format("PMC: {}-byte write at mailbox offset 0x{:X}", Bytes(width), offset));
    return;
  }
  if (offset == CommandOffset) return Execute(value);
  // Past this check only the write buffer, 0x80-0x8F, is left.
  if (offset == StatusOffset || offset >= ReadBufferOffset) {
    machine_.GuestErrors().Report(fmt::format("PMC: write of 0x{:08X} to read-only mailbox offset 0x{:X}", value, offset));
    return;
  }
  writeBuffer_[(offset - WriteBufferOffset) / 4] = value;
}

void Pmc::Execute(uint32_t command) {
  // A PMC that hangs does so on a command it took: only a command still running refuses the next.
  if (machine_.NowNs() < busyUntilNs_) {
    machine_.GuestErrors().Report(fmt::format("PMC: command 0x{:08X} written while busy", command));
    return;
  }
  command_ = command;
  // Recorded before the command is checked, so Requests also holds unknown and failing ones.
  requests_.push_back({command, writeBuffer_});
  busyUntilNs_ = machine_.NowNs() + settings_.commandLatencyNs;
  // Each accepted command starts with a fresh error bit. Under the error fault it stops here,
  // leaving the read buffer and the cleared and rearmed flags untouched.
  error_ = settings_.fault == PmcFault::Error;
  if (error_) return;

  const PmcIpcRequest& request = requests_.back();
  // 0x001040A6 is code 0xA6, sub-command 4 and size 16, the largest accepted.
  const uint32_t writeSize = (command >> WriteDataSizeShift) & WriteDataSizeMask;
  if (request.Code() != CrashLogCommand || writeSize > 16) {
    machine_.GuestErrors().Report(fmt::format("PMC: unknown IPC command 0x{:08X}", command));
    error_ = true;
    return;
  }
  switch (request.SubCommand()) {
    case CrashLogDiscover:
      // The low half goes first: 0x1122334455667788 gives 0x55667788 in word 0 and 0x11223344 in
      // word 1.
      readBuffer_ = {static_cast<uint32_t>(settings_.crashLogDiscovery),
                     static_cast<uint32_t>(settings_.crashLogDiscovery >> 32), 0, 0};
      break;
    case CrashLogClear:
      cleared_ = true;
      break;
    case CrashLogRearm:
      rearmed_ = true;
      break;
    default:
      machine_.GuestErrors().Report(fmt::format("PMC: unknown crash-log sub-command {}", request.SubCommand()));
      error_ = true;
  }
}

// Bytes go in low end first, and those outside the window are dropped. Values stored at mailbox
// offsets do not reach guest reads, which MmioRead answers from the mailbox fields.
void Pmc::Store(uint32_t address, AccessWidth width, uint32_t value) {
  for (unsigned i = 0; i < Bytes(width); ++i) {
    const uint64_t at = uint64_t{address} + i;
    if (at >= Base && at < uint64_t{Base} + WindowSize) storage_[at - Base] = static_cast<uint8_t>(value >> (8 * i));
  }
}

// The reverse of Store; bytes outside the window read as 0.
uint32_t Pmc::Load(uint32_t address, AccessWidth width) const {
  uint32_t value = 0;
  for (unsigned i = 0; i < Bytes(width); ++i) {
    const uint64_t at = uint64_t{address} + i;
    if (at >= Base && at < uint64_t{Base} + WindowSize) value |= uint32_t{storage_[at - Base]} << (8 * i);
  }
  return value;
}

}  // namespace platform
