// One GPIO group of the PCH: the sideband port of its community and where its registers start in
// that community's private-register space. The hardware's group description carries five more
// offsets (registers this module never touches); they are left out here.
#pragma once

#include <cstdint>

// An offset of this value: the group has no such register.
inline constexpr uint16_t GpioNoRegister = 0xFFFF;

struct GpioGroupInfo {
  uint16_t Port;           // sideband port ID of the community (low byte used)
  uint16_t OwnOffset;      // pad ownership, 4 bits a pad, 8 pads a register
  uint16_t HostOwnOffset;  // host ownership, 1 bit a pad: 1 GPIO driver, 0 ACPI
  uint16_t GpeEnOffset;
  uint16_t SmiEnOffset;
  uint16_t NmiEnOffset;
  uint16_t CfgLockOffset;  // configuration lock, registers 8 bytes apart
  uint16_t TxLockOffset;   // output-state lock, registers 8 bytes apart
  uint16_t PadCfgOffset;   // DW0 of pad 0; each pad has 16 bytes
  uint16_t PadCount;
};

// The per-group registers, by the numbers the register operations take. Kinds 2 and 4 are
// registers of the hardware's group description that this module does not use.
enum class GpioRegisterKind : uint8_t {
  HostOwnership = 0,
  GpeEnable = 1,
  SmiEnable = 3,
  NmiEnable = 5,
  ConfigLock = 6,
  OutputLock = 7,
};
