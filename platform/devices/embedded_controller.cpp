/*
 * Models the controller as two port handlers working on one shared state. Writes to either port go
 * through Take, which records the byte and, for a known command, queues its reply. Data reads pop
 * that queue, and the status byte is worked out afresh from the same state at each read.
 */
#include "platform/devices/embedded_controller.h"

#include <fmt/format.h>

#include "platform/machine/machine.h"

namespace platform {

EmbeddedController::EmbeddedController(Machine& machine, EmbeddedControllerSettings settings)
    : machine_(machine),
      settings_(std::move(settings)),
      dataRange_(machine.Io().Map(DataPort, 1, data_, "EC data")),
      commandRange_(machine.Io().Map(CommandPort, 1, command_, "EC command/status")) {
  // Queued before any command can arrive, so the host reads this byte ahead of the first reply.
  if (settings_.staleOutput) output_.push_back(*settings_.staleOutput);
}

EmbeddedController::~EmbeddedController() {
  machine_.Io().Unmap(commandRange_);
  machine_.Io().Unmap(dataRange_);
}

// After a command with a two-byte reply this gives 0x09, output full plus command; once both bytes
// are read, 0x08.
uint8_t EmbeddedController::Status() const {
  uint8_t status = 0;
  if (!output_.empty()) status |= StatusOutputFull;
  if (inputFull_) status |= StatusInputFull;
  if (lastWasCommand_) status |= StatusCommand;
  return status;
}

std::vector<uint8_t> EmbeddedController::PendingOutput() const { return {output_.begin(), output_.end()}; }

// Reports only; the access still goes ahead, and a wider write is cut to its low byte.
void EmbeddedController::CheckWidth(uint16_t port, AccessWidth width, std::string_view what) {
  if (width != AccessWidth::Byte)
    machine_.GuestErrors().Report(
        fmt::format("EC: {}-byte {} at port 0x{:02X}; the EC ports take byte accesses", Bytes(width), what, port));
}

void EmbeddedController::Take(EcReceivedByte::Kind kind, uint8_t value) {
  const bool command = kind == EcReceivedByte::Kind::Command;
  if (inputFull_) {
    machine_.GuestErrors().Report(fmt::format("EC: {} byte 0x{:02X} written while the input buffer is full; lost",
                                              command ? "command" : "data", value));
    return;
  }
  // The first byte written gets stuck here without being recorded or changing the command bit.
  // Later ones end in the lost-byte report above.
  if (settings_.inputNeverDrains) {
    // The byte sits in the input buffer for good: the EC firmware has stopped.
    inputFull_ = true;
    return;
  }
  received_.push_back({kind, value});
  lastWasCommand_ = command;
  // Data bytes are recorded but trigger no reply. With noAnswer set, the return comes before the
  // lookup, so unknown commands are not reported either.
  if (!command || settings_.noAnswer) return;
  const auto found = settings_.commands.find(value);
  if (found == settings_.commands.end()) {
    machine_.GuestErrors().Report(fmt::format("EC: command 0x{:02X} is not one this EC knows; no answer", value));
    return;
  }
  // Appended, so a reply waits behind bytes the host has not read yet.
  output_.insert(output_.end(), found->second.begin(), found->second.end());
}

// An empty queue repeats the last byte read, or 0 if there was none, and leaves the queue as it
// is.
uint8_t EmbeddedController::ReadData() {
  if (output_.empty()) {
    machine_.GuestErrors().Report("EC: data port read with the output buffer empty");
    return lastRead_;
  }
  lastRead_ = output_.front();
  output_.pop_front();
  return lastRead_;
}

uint32_t EmbeddedController::DataHandler::IoRead(uint16_t, AccessWidth width) {
  ec_.CheckWidth(DataPort, width, "read");
  return ec_.ReadData();
}

void EmbeddedController::DataHandler::IoWrite(uint16_t, AccessWidth width, uint32_t value) {
  ec_.CheckWidth(DataPort, width, "write");
  ec_.Take(EcReceivedByte::Kind::Data, static_cast<uint8_t>(value));
}

uint32_t EmbeddedController::CommandHandler::IoRead(uint16_t, AccessWidth width) {
  ec_.CheckWidth(CommandPort, width, "read");
  // Counts accesses of any width, including those just reported.
  ++ec_.statusReads_;
  return ec_.Status();
}

void EmbeddedController::CommandHandler::IoWrite(uint16_t, AccessWidth width, uint32_t value) {
  ec_.CheckWidth(CommandPort, width, "write");
  ec_.Take(EcReceivedByte::Kind::Command, static_cast<uint8_t>(value));
}

}  // namespace platform
