/*
 * Presents separate pieces of flash content as one fixed address window in which the gaps read as
 * erased flash. One check vets the pieces, and both the flat image builder and the window's
 * constructor throw when it finds a problem. The window does not build the flat image: it keeps
 * the pieces sorted by address and finds the right one by binary search on each access. Bus reads
 * that touch a gap are also counted, while bus writes are reported and change nothing.
 */
#include "platform/devices/flash_window.h"

#include <fmt/format.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <stdexcept>

#include "platform/machine/machine.h"

namespace platform {
namespace {

// One past the last byte, in 64 bits: a piece of 0x10000 bytes at 0xFFFF0000 ends at 0x100000000,
// which 32 bits would wrap to 0.
uint64_t EndOf(const FlashContent& content) { return uint64_t{content.address} + content.bytes.size(); }

std::string Place(const FlashContent& content) {
  return fmt::format("{} at 0x{:08X} (0x{:X} bytes)", content.name, content.address, content.bytes.size());
}

std::vector<FlashContent> ByAddress(std::vector<FlashContent> contents) {
  std::stable_sort(contents.begin(), contents.end(),
                   [](const FlashContent& a, const FlashContent& b) { return a.address < b.address; });
  return contents;
}

}  // namespace

std::optional<std::string> FlashContentProblem(std::span<const FlashContent> contents) {
  constexpr uint64_t WindowEnd = uint64_t{FlashWindowBase} + FlashWindowSize;
  for (const FlashContent& content : contents) {
    // The end is exclusive, so a piece may finish exactly at the window's end; the message prints
    // the last address inside instead.
    if (content.address < FlashWindowBase || EndOf(content) > WindowEnd)
      return fmt::format("{} leaves the flash window 0x{:08X}-0x{:08X}", Place(content), FlashWindowBase, WindowEnd - 1);
    if (content.address % FlashContentAlignment != 0)
      return fmt::format("{} does not start on a 0x{:X}-byte flash block", Place(content), FlashContentAlignment);
  }
  // In board order, so that the message names the later of two pieces as the one that collides.
  for (size_t i = 0; i < contents.size(); ++i)
    for (size_t j = 0; j < i; ++j)
      if (contents[i].address < EndOf(contents[j]) && contents[j].address < EndOf(contents[i]))
        return fmt::format("{} overlaps {}", Place(contents[i]), Place(contents[j]));
  return std::nullopt;
}

std::vector<uint8_t> FlashWindowImage(std::span<const FlashContent> contents) {
  // Has to come before the copy, which checks no bounds: a piece below the window's base would
  // make the subtraction wrap and write outside the image.
  if (auto problem = FlashContentProblem(contents)) throw std::invalid_argument(*problem);
  std::vector<uint8_t> image(FlashWindowSize, FlashErasedByte);
  // Empty pieces are skipped because their data pointer may be null, which memcpy does not allow
  // even for zero bytes.
  for (const FlashContent& content : contents)
    if (!content.bytes.empty())
      std::memcpy(image.data() + (content.address - FlashWindowBase), content.bytes.data(), content.bytes.size());
  return image;
}

FlashWindow::FlashWindow(Machine& machine, std::vector<FlashContent> contents)
    : machine_(machine), contents_(ByAddress(std::move(contents))) {
  // Checked before mapping, so a constructor that throws leaves no region behind; the destructor
  // would not run to unmap it. The pieces are already sorted here, so an overlap message follows
  // address order, not the order the caller gave.
  if (auto problem = FlashContentProblem(contents_)) throw std::invalid_argument(*problem);
  region_ = machine_.Memory().Map(FlashWindowBase, FlashWindowSize, *this, "flash window");
}

FlashWindow::~FlashWindow() { machine_.Memory().Unmap(region_); }

// Relies on contents_ being sorted. With pieces at 0x0000 and 0x3000 from the base, each 0x1000
// bytes long, address 0x1800 selects the first, which ended at 0x1000, so the result is null.
const FlashContent* FlashWindow::PieceAt(uint64_t address) const {
  // The last piece that starts at or below the address is the only one that can hold it.
  auto after = std::upper_bound(contents_.begin(), contents_.end(), address,
                                [](uint64_t a, const FlashContent& content) { return a < content.address; });
  if (after == contents_.begin()) return nullptr;
  const FlashContent& content = *std::prev(after);
  return address < EndOf(content) ? &content : nullptr;
}

// Leaves the outside-read record untouched, unlike a bus read. An offset beyond the window gives
// the erased byte, as no piece reaches there.
uint8_t FlashWindow::ByteAt(uint32_t offset) const {
  const uint64_t address = uint64_t{FlashWindowBase} + offset;
  const FlashContent* piece = PieceAt(address);
  return piece != nullptr ? piece->bytes[address - piece->address] : FlashErasedByte;
}

// Works in runs, each ending at a piece's edge or with the request. If a lone piece covers the
// first 0x1000 bytes, copying 0x30 bytes from offset 0xFF0 takes 0x10 from the piece and fills
// 0x20 as erased. Both kinds of run are at least one byte long, which is what ends the loop.
void FlashWindow::CopyBytes(uint32_t offset, std::span<uint8_t> out) const {
  uint64_t address = uint64_t{FlashWindowBase} + offset;
  size_t done = 0;
  while (done < out.size()) {
    const size_t left = out.size() - done;
    if (const FlashContent* piece = PieceAt(address)) {
      const size_t run = static_cast<size_t>(std::min<uint64_t>(left, EndOf(*piece) - address));
      std::copy_n(piece->bytes.begin() + static_cast<ptrdiff_t>(address - piece->address), run, out.begin() + done);
      done += run;
      address += run;
      continue;
    }
    // Erased up to the next piece, if one starts before the run ends.
    auto next = std::upper_bound(contents_.begin(), contents_.end(), address,
                                 [](uint64_t a, const FlashContent& content) { return a < content.address; });
    const size_t run =
        static_cast<size_t>(next == contents_.end() ? left : std::min<uint64_t>(left, next->address - address));
    std::fill_n(out.begin() + done, run, FlashErasedByte);
    done += run;
    address += run;
  }
}

uint32_t FlashWindow::MmioRead(uint32_t offset, AccessWidth width) {
  uint32_t value = 0;
  bool outside = false;
  // Stops at the window's end; bytes of the access beyond it stay 0 and do not count as outside.
  for (unsigned i = 0; i < Bytes(width) && uint64_t{offset} + i < FlashWindowSize; ++i) {
    const uint64_t address = uint64_t{FlashWindowBase} + offset + i;
    const FlashContent* piece = PieceAt(address);
    if (piece == nullptr) outside = true;
    const uint8_t byte = piece != nullptr ? piece->bytes[address - piece->address] : FlashErasedByte;
    value |= uint32_t{byte} << (8 * i);
  }
  // Counted once per access, even if a single byte of it fell in a gap. The counter keeps running
  // after the list of first reads is full, so the list stays bounded however much software scans.
  if (outside) {
    ++outsideReadCount_;
    if (firstOutsideReads_.size() < KeptOutsideReads) firstOutsideReads_.push_back({FlashWindowBase + offset, Bytes(width)});
  }
  return value;
}

// Contents stay as they were, so a later read returns the old bytes.
void FlashWindow::MmioWrite(uint32_t offset, AccessWidth width, uint32_t value) {
  machine_.GuestErrors().Report(fmt::format(
      "flash window: {}-byte write of 0x{:X} at 0x{:08X}; flash is changed only by SPI cycles, not through the window",
      Bytes(width), value, FlashWindowBase + offset));
}

}  // namespace platform
