// The flash part as the processor sees it below 4 GiB: the 16 MiB BIOS window at 0xFF000000,
// which the chipset decodes to the SPI flash for reads.
//
// Covers: reads of any width anywhere in the window: each piece of content (a firmware volume)
// at its address, erased flash (0xFF) everywhere else.
// Leaves out: flash cycles through the SPI controller (program, erase, status), the descriptor's
// regions and their protections, and windows smaller than 16 MiB.
// Reads of bytes that no piece holds (erased flash between and behind the volumes) are counted,
// the first few kept with their address, so that a parser that walks past a volume's end shows.
// Chosen: a write through the window is a guest error and changes nothing: the part is only ever
// changed by SPI cycles, never by memory writes. Content must lie inside the window on 4 KiB
// boundaries (the flash's erase blocks) and pieces must not overlap; FlashContentProblem names the
// first piece that breaks this, and the window refuses to map such a layout.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/machine/address_space.h"
#include "platform/machine/device.h"

namespace platform {

class Machine;

// Bytes the flash holds at an address of the window; the bytes must outlive the window.
struct FlashContent {
  std::string name;  // how a message names the piece, e.g. "volume 1"
  uint32_t address = 0;
  std::span<const uint8_t> bytes;
};

inline constexpr uint32_t FlashWindowBase = 0xFF000000;
inline constexpr uint64_t FlashWindowSize = 0x01000000;
inline constexpr uint32_t FlashContentAlignment = 0x1000;
inline constexpr uint8_t FlashErasedByte = 0xFF;

// Why the pieces cannot share the window (outside it, misaligned, overlapping), or none.
std::optional<std::string> FlashContentProblem(std::span<const FlashContent> contents);

// The window's 16 MiB as a flash programmer would write them into the part. Throws
// std::invalid_argument for a layout that FlashContentProblem refuses.
std::vector<uint8_t> FlashWindowImage(std::span<const FlashContent> contents);

// A read of the window that reached a byte outside every piece.
struct FlashOutsideRead {
  uint32_t address = 0;
  unsigned bytes = 0;
  bool operator==(const FlashOutsideRead&) const = default;
};

class FlashWindow final : public Device, public MmioHandler {
 public:
  static constexpr size_t KeptOutsideReads = 16;

  // Throws std::invalid_argument for a layout that FlashContentProblem refuses.
  FlashWindow(Machine& machine, std::vector<FlashContent> contents);
  ~FlashWindow() override;

  std::string_view Name() const override { return "flash window"; }
  uint32_t MmioRead(uint32_t offset, AccessWidth width) override;
  void MmioWrite(uint32_t offset, AccessWidth width, uint32_t value) override;

  // The byte at an offset of the window.
  uint8_t ByteAt(uint32_t offset) const;
  // The bytes from an offset of the window on, as ByteAt gives them one by one; the caller keeps
  // them inside the window.
  void CopyBytes(uint32_t offset, std::span<uint8_t> out) const;

  uint64_t OutsideReadCount() const { return outsideReadCount_; }
  const std::vector<FlashOutsideRead>& FirstOutsideReads() const { return firstOutsideReads_; }

 private:
  // The piece that holds the address, or null.
  const FlashContent* PieceAt(uint64_t address) const;

  Machine& machine_;
  std::vector<FlashContent> contents_;  // by address
  RegionId region_;
  uint64_t outsideReadCount_ = 0;
  std::vector<FlashOutsideRead> firstOutsideReads_;
};

}  // namespace platform
