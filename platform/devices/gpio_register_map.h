// The register map of one GPIO community, derived once from the rows of its group table: every
// register that a group of that port lays out, with the hardware's name. The community model
// decodes by it; tests hold it against the layout of the tables.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/devices/gpio_group_table.h"

namespace platform {

enum class GpioRegisterKind : uint8_t {
  Storage,  // inside the community but not one of the registers below
  PadOwnership,
  HostOwnership,
  GpeEnable,
  SmiEnable,
  NmiEnable,
  ConfigLock,
  OutputLock,
  PadDw0,
  PadDw1,
  PadDw2,
};

// The hardware's name: "PAD_OWN", "HOSTSW_OWN", "GPI_GPE_EN", ..., "PAD_CFG_DW0".
const char* GpioRegisterName(GpioRegisterKind kind);

struct GpioRegisterPlacement {
  uint16_t offset = 0;
  GpioRegisterKind kind = GpioRegisterKind::Storage;
  uint8_t group = 0;   // index in the table
  uint16_t index = 0;  // pad number for PAD_CFG_DWk, register index otherwise
};

// Every register of the groups on `port`, group by group in table order, each group's registers
// in the order of its row. An offset appears twice only where two rows of the table lay out the
// same register.
std::vector<GpioRegisterPlacement> GpioRegisterMap(GpioTableId table, uint8_t port);

// The sideband ports of the table's communities, ascending.
std::vector<uint8_t> GpioCommunityPorts(GpioTableId table);

// "PAD_CFG_DW0 of pad 3.5 (+0x7B0)", "PADCFGLOCK 1 of group 11 (+0x090)".
std::string GpioRegisterText(const GpioRegisterPlacement& placement);

}  // namespace platform
