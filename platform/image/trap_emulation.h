// What a trapped instruction of the image does, done on the simulated machine: the same
// processor operations of the host backend (PortIn8, MemRead32, ReadMsr, Cpuid, ReadIdtBase, ...)
// that the host build's module calls, so that the access log, the virtual clock and the device
// models see one boot as they would see the other.
//
// Emulated: IN, OUT, INS and OUTS (with REP), RDMSR, WRMSR, MOV to and from CR0, CR3 and CR4,
// WBINVD, CLI, STI, and the patched CPUID, SIDT, PUSHFD, POPFD and PAUSE; and any access to a
// device window by MOV, MOVZX, MOVSX or an arithmetic instruction (ADD, OR, ADC, SBB, AND, SUB,
// XOR, CMP, TEST, INC, DEC, NOT, NEG) of 8, 16 or 32 bits, read, written or read and written back
// as one access each. Anything else is refused with the reason, and the boot stops there.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "platform/image/trap_registers.h"
#include "platform/image/trap_sites.h"

namespace platform {

// Decides whether an address belongs to the simulated machine's memory map rather than to this
// process: the accesses the emulation carries out as device cycles.
using DeviceAddressTest = bool (*)(uint32_t address);

struct TrapEmulationResult {
  bool emulated = false;
  std::string refusal;  // why not, when not
};

// `code` holds the bytes from the trapped instruction on (as the loaded copy has them), `site` the
// patch table's entry when the trap is one of the patched ones. On success the registers are
// those after the instruction, EIP past it.
TrapEmulationResult EmulateTrappedInstruction(TrapRegisters& registers, std::span<const uint8_t> code, const TrapSite* site,
                                              DeviceAddressTest isDevice);

}  // namespace platform
