// The microcode volume is flash contents that a bad update tool or a failed write may have left in
// any state. The input is the processor's signature (4 bytes) and platform id (1 byte), then the
// bytes of the volume at 0xFFCD0000; the volume's length field is held to the bytes given, so the
// walk has exactly those bytes to itself. It must read nothing outside them (not the erased flash
// behind them, not an address that no device decodes), and a patch it offers must lie inside them.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "module/board_policy/microcode_patch.h"
#include "module/pi/microcode_update.h"
#include "platform/devices/flash_window.h"
#include "platform/machine/machine.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  constexpr size_t Identity = 5;
  // Room for the header fields the walk reads first; small enough that every access of the walk
  // fits the access log.
  constexpr size_t MinVolume = 0x40;
  constexpr size_t MaxVolume = 0x8000;
  if (size < Identity + MinVolume || size > Identity + MaxVolume) return 0;
  uint32_t signature = 0;
  std::memcpy(&signature, data, 4);
  const uint8_t platformId = data[4] & 7;
  std::vector<uint8_t> volume(data + Identity, data + size);
  uint64_t length = 0;
  std::memcpy(&length, volume.data() + 0x20, 8);
  if (length > volume.size()) length = volume.size();
  std::memcpy(volume.data() + 0x20, &length, 8);

  platform::Machine machine;
  platform::ActiveMachineScope scope(machine);
  machine.SetCpuid(1, signature, 0, 0, 0);
  machine.SetMsr(MsrPlatformId, uint64_t{platformId} << PlatformIdShift);
  const std::vector<platform::FlashContent> contents = {{"microcode volume", MicrocodeVolumeAddress, volume}};
  machine.Emplace<platform::FlashWindow>(machine, contents);

  const uint32_t patch = FindMicrocodePatch();

  const uint64_t begin = MicrocodeVolumeAddress;
  const uint64_t end = begin + volume.size();
  if (machine.Log().Dropped() != 0) std::abort();
  for (const platform::AccessRecord& access : machine.Log().Entries()) {
    if (access.kind != platform::AccessKind::Memory) continue;
    if (access.direction != platform::AccessDirection::Read) std::abort();
    if (access.address < begin || access.address + platform::Bytes(access.width) > end) std::abort();
  }
  if (!machine.GuestErrors().Messages().empty()) std::abort();
  if (patch != 0 && (patch < begin || uint64_t{patch} + MicrocodeHeaderSize > end)) std::abort();
  return 0;
}
