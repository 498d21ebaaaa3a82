/*
 * Expands the compact group rows of a table into a flat list with one placement per register, and
 * turns placements into text. GpioRegisterMap walks the rows of one port and hands the bit and
 * lock registers to two helpers that differ in their stride. The order of the list matters:
 * GpioCommunity keeps the first placement it meets for an offset.
 */
#include "platform/devices/gpio_register_map.h"

#include <fmt/format.h>

#include <algorithm>

namespace platform {

namespace {

// Registers follow each other every 4 bytes: 40 pads need two, at base and base + 4. A group
// without pads adds none.
void AddBitRegisters(std::vector<GpioRegisterPlacement>& map, uint8_t group, const GpioGroupRow& row, uint16_t base,
                     GpioRegisterKind kind) {
  // Without this test the marker 0xFFFF would be taken as a real offset.
  if (base == NoGpioRegister) return;
  for (unsigned r = 0; r < GpioRegisterCount(row.padCount); ++r)
    map.push_back({static_cast<uint16_t>(GpioBitRegisterOffset(base, r)), kind, group, static_cast<uint16_t>(r)});
}

// Same count as above but 8 bytes apart, so 40 pads give base and base + 8; the dwords between are
// left to the other lock.
void AddLockRegisters(std::vector<GpioRegisterPlacement>& map, uint8_t group, const GpioGroupRow& row, uint16_t base,
                      GpioRegisterKind kind) {
  if (base == NoGpioRegister) return;
  for (unsigned r = 0; r < GpioRegisterCount(row.padCount); ++r)
    map.push_back({static_cast<uint16_t>(GpioLockRegisterOffset(base, r)), kind, group, static_cast<uint16_t>(r)});
}

}  // namespace

const char* GpioRegisterName(GpioRegisterKind kind) {
  switch (kind) {
    case GpioRegisterKind::Storage: return "register";
    case GpioRegisterKind::PadOwnership: return "PAD_OWN";
    case GpioRegisterKind::HostOwnership: return "HOSTSW_OWN";
    case GpioRegisterKind::GpeEnable: return "GPI_GPE_EN";
    case GpioRegisterKind::SmiEnable: return "GPI_SMI_EN";
    case GpioRegisterKind::NmiEnable: return "GPI_NMI_EN";
    case GpioRegisterKind::ConfigLock: return "PADCFGLOCK";
    case GpioRegisterKind::OutputLock: return "PADCFGLOCKTX";
    case GpioRegisterKind::PadDw0: return "PAD_CFG_DW0";
    case GpioRegisterKind::PadDw1: return "PAD_CFG_DW1";
    case GpioRegisterKind::PadDw2: return "PAD_CFG_DW2";
  }
  // Reached only for a value outside the enumeration.
  return "?";
}

std::vector<GpioRegisterPlacement> GpioRegisterMap(GpioTableId table, uint8_t port) {
  std::vector<GpioRegisterPlacement> map;
  const auto groups = GpioGroups(table);
  // Ascending group order puts the lower group's placement first when two rows share an offset.
  for (size_t g = 0; g < groups.size(); ++g) {
    const GpioGroupRow& row = groups[g];
    if (row.port != port) continue;
    const auto group = static_cast<uint8_t>(g);
    // Eight pads to a register, rounded up: 20 pads take three.
    for (unsigned r = 0; r < GpioOwnershipRegisterCount(row.padCount); ++r)
      map.push_back({static_cast<uint16_t>(row.ownOffset + 4 * r), GpioRegisterKind::PadOwnership, group,
                     static_cast<uint16_t>(r)});
    AddBitRegisters(map, group, row, row.hostOwnOffset, GpioRegisterKind::HostOwnership);
    AddBitRegisters(map, group, row, row.gpeEnOffset, GpioRegisterKind::GpeEnable);
    AddBitRegisters(map, group, row, row.smiEnOffset, GpioRegisterKind::SmiEnable);
    AddBitRegisters(map, group, row, row.nmiEnOffset, GpioRegisterKind::NmiEnable);
    AddLockRegisters(map, group, row, row.cfgLockOffset, GpioRegisterKind::ConfigLock);
    AddLockRegisters(map, group, row, row.txLockOffset, GpioRegisterKind::OutputLock);
    for (unsigned pad = 0; pad < row.padCount; ++pad) {
      constexpr GpioRegisterKind Dwords[] = {GpioRegisterKind::PadDw0, GpioRegisterKind::PadDw1,
                                             GpioRegisterKind::PadDw2};
      // DW3 gets no placement, so the community treats that dword as Storage.
      for (unsigned k = 0; k < 3; ++k)
        map.push_back({static_cast<uint16_t>(GpioPadConfigOffset(row, pad, k)), Dwords[k], group,
                       static_cast<uint16_t>(pad)});
    }
  }
  return map;
}

// A port is added at its first row only, so a community with several groups is listed once;
// sorting then drops the table order.
std::vector<uint8_t> GpioCommunityPorts(GpioTableId table) {
  std::vector<uint8_t> ports;
  for (const GpioGroupRow& row : GpioGroups(table))
    if (std::find(ports.begin(), ports.end(), row.port) == ports.end()) ports.push_back(row.port);
  std::sort(ports.begin(), ports.end());
  return ports;
}

// The index is worded by kind: a pad number for the configuration dwords, a register number in the
// default case. Storage belongs to no group, so it shows the offset alone.
std::string GpioRegisterText(const GpioRegisterPlacement& placement) {
  switch (placement.kind) {
    case GpioRegisterKind::Storage: return fmt::format("register +0x{:03X}", placement.offset);
    case GpioRegisterKind::PadDw0:
    case GpioRegisterKind::PadDw1:
    case GpioRegisterKind::PadDw2:
      return fmt::format("{} of pad {}.{} (+0x{:03X})", GpioRegisterName(placement.kind), placement.group,
                         placement.index, placement.offset);
    default:
      return fmt::format("{} {} of group {} (+0x{:03X})", GpioRegisterName(placement.kind), placement.index,
                         placement.group, placement.offset);
  }
}

}  // namespace platform
