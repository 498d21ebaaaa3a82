#include "platform/image/trap_emulation.h"

#include <fmt/format.h>

#include <cstring>
#include <optional>

#include "module/core/hw_access.h"
#include "platform/image/x86_decoder.h"

namespace platform {
namespace {

// A register operand as a slice of one of the eight general registers.
struct RegisterSlice {
  uint32_t* full = nullptr;
  unsigned shift = 0;
  unsigned bits = 32;

  uint32_t Read() const { return bits == 32 ? *full : (*full >> shift) & ((1u << bits) - 1); }
  void Write(uint32_t value) const {
    if (bits == 32) {
      *full = value;
      return;
    }
    const uint32_t mask = ((1u << bits) - 1) << shift;
    *full = (*full & ~mask) | ((value << shift) & mask);
  }
};

std::optional<RegisterSlice> Slice(TrapRegisters& r, ZydisRegister reg) {
  uint32_t* const general[] = {&r.eax, &r.ecx, &r.edx, &r.ebx, &r.esp, &r.ebp, &r.esi, &r.edi};
  if (reg >= ZYDIS_REGISTER_EAX && reg <= ZYDIS_REGISTER_EDI) return RegisterSlice{general[reg - ZYDIS_REGISTER_EAX], 0, 32};
  if (reg >= ZYDIS_REGISTER_AX && reg <= ZYDIS_REGISTER_DI) return RegisterSlice{general[reg - ZYDIS_REGISTER_AX], 0, 16};
  if (reg >= ZYDIS_REGISTER_AL && reg <= ZYDIS_REGISTER_BL) return RegisterSlice{general[reg - ZYDIS_REGISTER_AL], 0, 8};
  if (reg >= ZYDIS_REGISTER_AH && reg <= ZYDIS_REGISTER_BH) return RegisterSlice{general[reg - ZYDIS_REGISTER_AH], 8, 8};
  return std::nullopt;
}

uint32_t Truncate(uint64_t value, unsigned bits) { return bits >= 32 ? static_cast<uint32_t>(value) : static_cast<uint32_t>(value) & ((1u << bits) - 1); }

uint32_t SignExtend(uint32_t value, unsigned bits) {
  if (bits >= 32) return value;
  const uint32_t sign = 1u << (bits - 1);
  return (value ^ sign) - sign;
}

uint32_t DeviceRead(uint32_t address, unsigned bytes) {
  switch (bytes) {
    case 1: return MemRead8(address);
    case 2: return MemRead16(address);
    default: return MemRead32(address);
  }
}

void DeviceWrite(uint32_t address, unsigned bytes, uint32_t value) {
  switch (bytes) {
    case 1: MemWrite8(address, static_cast<uint8_t>(value)); break;
    case 2: MemWrite16(address, static_cast<uint16_t>(value)); break;
    default: MemWrite32(address, value); break;
  }
}

uint32_t PortRead(uint16_t port, unsigned bytes) {
  switch (bytes) {
    case 1: return PortIn8(port);
    case 2: return PortIn16(port);
    default: return PortIn32(port);
  }
}

void PortWrite(uint16_t port, unsigned bytes, uint32_t value) {
  switch (bytes) {
    case 1: PortOut8(port, static_cast<uint8_t>(value)); break;
    case 2: PortOut16(port, static_cast<uint16_t>(value)); break;
    default: PortOut32(port, value); break;
  }
}

// The arithmetic instruction carried out on this processor, on the values the device gave, so
// that result and flags are exactly the instruction's own.
template <typename T>
T Arithmetic(ZydisMnemonic mnemonic, T destination, T source, uint32_t& flags) {
  uint32_t f = (flags & ArithmeticFlags) | 0x2;
#define PEISIM_ARITHMETIC(op)                                                                       \
  asm("pushl %[f]\n\tpopfl\n\t" op " %[s], %[d]\n\tpushfl\n\tpopl %[f]" : [d] "+q"(destination), [f] "+r"(f) \
      : [s] "q"(source) : "cc")
#define PEISIM_UNARY(op) asm("pushl %[f]\n\tpopfl\n\t" op " %[d]\n\tpushfl\n\tpopl %[f]" : [d] "+q"(destination), [f] "+r"(f) : : "cc")
  switch (mnemonic) {
    case ZYDIS_MNEMONIC_ADD: PEISIM_ARITHMETIC("add"); break;
    case ZYDIS_MNEMONIC_OR: PEISIM_ARITHMETIC("or"); break;
    case ZYDIS_MNEMONIC_ADC: PEISIM_ARITHMETIC("adc"); break;
    case ZYDIS_MNEMONIC_SBB: PEISIM_ARITHMETIC("sbb"); break;
    case ZYDIS_MNEMONIC_AND: PEISIM_ARITHMETIC("and"); break;
    case ZYDIS_MNEMONIC_SUB: PEISIM_ARITHMETIC("sub"); break;
    case ZYDIS_MNEMONIC_XOR: PEISIM_ARITHMETIC("xor"); break;
    case ZYDIS_MNEMONIC_CMP: PEISIM_ARITHMETIC("cmp"); break;
    case ZYDIS_MNEMONIC_TEST: PEISIM_ARITHMETIC("test"); break;
    case ZYDIS_MNEMONIC_INC: PEISIM_UNARY("inc"); break;
    case ZYDIS_MNEMONIC_DEC: PEISIM_UNARY("dec"); break;
    case ZYDIS_MNEMONIC_NOT: PEISIM_UNARY("not"); break;
    case ZYDIS_MNEMONIC_NEG: PEISIM_UNARY("neg"); break;
    default: break;
  }
#undef PEISIM_ARITHMETIC
#undef PEISIM_UNARY
  flags = (flags & ~ArithmeticFlags) | (f & ArithmeticFlags);
  return destination;
}

uint32_t ArithmeticOfWidth(ZydisMnemonic mnemonic, unsigned bits, uint32_t destination, uint32_t source, uint32_t& flags) {
  switch (bits) {
    case 8: return Arithmetic<uint8_t>(mnemonic, static_cast<uint8_t>(destination), static_cast<uint8_t>(source), flags);
    case 16: return Arithmetic<uint16_t>(mnemonic, static_cast<uint16_t>(destination), static_cast<uint16_t>(source), flags);
    default: return Arithmetic<uint32_t>(mnemonic, destination, source, flags);
  }
}

bool WritesBack(ZydisMnemonic mnemonic) { return mnemonic != ZYDIS_MNEMONIC_CMP && mnemonic != ZYDIS_MNEMONIC_TEST; }

bool IsArithmetic(ZydisMnemonic mnemonic) {
  switch (mnemonic) {
    case ZYDIS_MNEMONIC_ADD: case ZYDIS_MNEMONIC_OR: case ZYDIS_MNEMONIC_ADC: case ZYDIS_MNEMONIC_SBB:
    case ZYDIS_MNEMONIC_AND: case ZYDIS_MNEMONIC_SUB: case ZYDIS_MNEMONIC_XOR: case ZYDIS_MNEMONIC_CMP:
    case ZYDIS_MNEMONIC_TEST: case ZYDIS_MNEMONIC_INC: case ZYDIS_MNEMONIC_DEC: case ZYDIS_MNEMONIC_NOT:
    case ZYDIS_MNEMONIC_NEG:
      return true;
    default:
      return false;
  }
}

class Emulation {
 public:
  Emulation(TrapRegisters& registers, const DecodedInstruction& decoded, DeviceAddressTest isDevice)
      : r_(registers), d_(decoded), isDevice_(isDevice) {}

  TrapEmulationResult Run() {
    const ZydisDecodedInstruction& instruction = d_.instruction;
    switch (instruction.mnemonic) {
      case ZYDIS_MNEMONIC_IN: return In();
      case ZYDIS_MNEMONIC_OUT: return Out();
      case ZYDIS_MNEMONIC_INSB: case ZYDIS_MNEMONIC_INSW: case ZYDIS_MNEMONIC_INSD: return PortString(true);
      case ZYDIS_MNEMONIC_OUTSB: case ZYDIS_MNEMONIC_OUTSW: case ZYDIS_MNEMONIC_OUTSD: return PortString(false);
      case ZYDIS_MNEMONIC_RDMSR: {
        const uint64_t value = ReadMsr(r_.ecx);
        r_.eax = static_cast<uint32_t>(value);
        r_.edx = static_cast<uint32_t>(value >> 32);
        return Done();
      }
      case ZYDIS_MNEMONIC_WRMSR: WriteMsr(r_.ecx, (uint64_t{r_.edx} << 32) | r_.eax); return Done();
      case ZYDIS_MNEMONIC_WBINVD: WriteBackInvalidateCaches(); return Done();
      case ZYDIS_MNEMONIC_CLI: DisableInterrupts(); return Done();
      case ZYDIS_MNEMONIC_STI: EnableInterrupts(); return Done();
      case ZYDIS_MNEMONIC_CPUID: {
        uint32_t eax, ebx, ecx, edx;
        Cpuid(r_.eax, &eax, &ebx, &ecx, &edx);
        r_.eax = eax, r_.ebx = ebx, r_.ecx = ecx, r_.edx = edx;
        return Done();
      }
      case ZYDIS_MNEMONIC_SIDT: return Sidt();
      case ZYDIS_MNEMONIC_PUSHFD:
        r_.esp -= 4;
        Store32(r_.esp, ReadEflags());
        return Done();
      case ZYDIS_MNEMONIC_POPFD: return Popfd();
      case ZYDIS_MNEMONIC_PAUSE: CpuPause(); return Done();
      case ZYDIS_MNEMONIC_HLT: return Refuse("HLT: the processor halted");
      case ZYDIS_MNEMONIC_MOV:
        if (Control(0) || Control(1)) return ControlRegister();
        return Move();
      case ZYDIS_MNEMONIC_MOVZX: case ZYDIS_MNEMONIC_MOVSX: return MoveExtended();
      default:
        if (IsArithmetic(instruction.mnemonic)) return ArithmeticOnDevice();
        return Refuse("an instruction the emulation does not carry out");
    }
  }

 private:
  TrapEmulationResult Done() {
    r_.eip += d_.instruction.length;
    return {true, {}};
  }
  TrapEmulationResult Refuse(std::string why) { return {false, std::move(why)}; }

  const ZydisDecodedOperand& Operand(unsigned i) const { return d_.operands[i]; }
  bool Control(unsigned i) const {
    const ZydisDecodedOperand& op = Operand(i);
    return i < d_.instruction.operand_count_visible && op.type == ZYDIS_OPERAND_TYPE_REGISTER &&
           ZydisRegisterGetClass(op.reg.value) == ZYDIS_REGCLASS_CONTROL;
  }

  static void Store32(uint32_t address, uint32_t value) { std::memcpy(reinterpret_cast<void*>(uintptr_t{address}), &value, 4); }
  static uint32_t Load32(uint32_t address) {
    uint32_t value;
    std::memcpy(&value, reinterpret_cast<const void*>(uintptr_t{address}), 4);
    return value;
  }

  std::optional<uint32_t> Address(const ZydisDecodedOperand& op) const {
    ZydisRegisterContext context{};
    const std::pair<ZydisRegister, uint32_t> values[] = {
        {ZYDIS_REGISTER_EAX, r_.eax}, {ZYDIS_REGISTER_ECX, r_.ecx}, {ZYDIS_REGISTER_EDX, r_.edx}, {ZYDIS_REGISTER_EBX, r_.ebx},
        {ZYDIS_REGISTER_ESP, r_.esp}, {ZYDIS_REGISTER_EBP, r_.ebp}, {ZYDIS_REGISTER_ESI, r_.esi}, {ZYDIS_REGISTER_EDI, r_.edi},
        {ZYDIS_REGISTER_EIP, r_.eip}};
    for (const auto& [reg, value] : values) context.values[reg] = value;
    ZyanU64 address = 0;
    if (!ZYAN_SUCCESS(ZydisCalcAbsoluteAddressEx(&d_.instruction, &op, r_.eip, &context, &address))) return std::nullopt;
    return static_cast<uint32_t>(address);
  }

  // The one memory operand of the instruction, at a device address, with its width in bytes.
  struct DeviceOperand {
    uint32_t address;
    unsigned bytes;
  };
  std::optional<DeviceOperand> Device(const ZydisDecodedOperand& op, std::string& why) const {
    const std::optional<uint32_t> address = Address(op);
    if (!address) {
      why = "a memory operand whose address cannot be worked out";
      return std::nullopt;
    }
    if (op.size != 8 && op.size != 16 && op.size != 32) {
      why = fmt::format("a {}-bit access to 0x{:08X}; device registers take 8, 16 or 32 bits", op.size, *address);
      return std::nullopt;
    }
    if (!isDevice_(*address)) {
      why = fmt::format("an access to 0x{:08X}, which is neither a device window nor memory of this boot", *address);
      return std::nullopt;
    }
    return DeviceOperand{*address, op.size / 8u};
  }

  std::optional<uint32_t> Value(const ZydisDecodedOperand& op, unsigned bits) {
    if (op.type == ZYDIS_OPERAND_TYPE_IMMEDIATE) return Truncate(op.imm.value.u, bits);
    if (op.type == ZYDIS_OPERAND_TYPE_REGISTER)
      if (const auto slice = Slice(r_, op.reg.value)) return slice->Read();
    return std::nullopt;
  }

  uint16_t PortOperand(const ZydisDecodedOperand& op) {
    return op.type == ZYDIS_OPERAND_TYPE_IMMEDIATE ? static_cast<uint16_t>(op.imm.value.u) : static_cast<uint16_t>(r_.edx);
  }

  TrapEmulationResult In() {
    const auto destination = Slice(r_, Operand(0).reg.value);
    if (!destination) return Refuse("IN to an unknown register");
    destination->Write(PortRead(PortOperand(Operand(1)), destination->bits / 8));
    return Done();
  }

  TrapEmulationResult Out() {
    const auto source = Slice(r_, Operand(1).reg.value);
    if (!source) return Refuse("OUT from an unknown register");
    PortWrite(PortOperand(Operand(0)), source->bits / 8, source->Read());
    return Done();
  }

  // INS and OUTS move between a port and this boot's memory (a buffer of the module), one element
  // per repetition.
  TrapEmulationResult PortString(bool in) {
    const ZydisMnemonic m = d_.instruction.mnemonic;
    const unsigned bytes = (m == ZYDIS_MNEMONIC_INSB || m == ZYDIS_MNEMONIC_OUTSB) ? 1 : (m == ZYDIS_MNEMONIC_INSW || m == ZYDIS_MNEMONIC_OUTSW) ? 2 : 4;
    const bool repeated = (d_.instruction.attributes & ZYDIS_ATTRIB_HAS_REP) != 0;
    const int step = (r_.eflags & DirectionFlag) != 0 ? -static_cast<int>(bytes) : static_cast<int>(bytes);
    uint32_t count = repeated ? r_.ecx : 1;
    const uint16_t port = static_cast<uint16_t>(r_.edx);
    for (; count != 0; --count) {
      uint32_t& pointer = in ? r_.edi : r_.esi;
      if (isDevice_(pointer)) return Refuse(fmt::format("a port string instruction with its buffer at device address 0x{:08X}", pointer));
      void* element = reinterpret_cast<void*>(uintptr_t{pointer});
      if (in) {
        const uint32_t value = PortRead(port, bytes);
        std::memcpy(element, &value, bytes);
      } else {
        uint32_t value = 0;
        std::memcpy(&value, element, bytes);
        PortWrite(port, bytes, value);
      }
      pointer += static_cast<uint32_t>(step);
      if (repeated) --r_.ecx;
    }
    return Done();
  }

  TrapEmulationResult ControlRegister() {
    const bool toControl = Control(0);
    const ZydisRegister control = Operand(toControl ? 0 : 1).reg.value;
    const auto general = Slice(r_, Operand(toControl ? 1 : 0).reg.value);
    if (!general) return Refuse("MOV with a control register and an unknown register");
    switch (control) {
      case ZYDIS_REGISTER_CR0: toControl ? WriteCr0(general->Read()) : general->Write(ReadCr0()); break;
      case ZYDIS_REGISTER_CR3: toControl ? WriteCr3(general->Read()) : general->Write(ReadCr3()); break;
      case ZYDIS_REGISTER_CR4: toControl ? WriteCr4(general->Read()) : general->Write(ReadCr4()); break;
      default: return Refuse("MOV with a control register the machine does not model");
    }
    return Done();
  }

  // SIDT stores the limit and the base; the machine models the base alone, and the limit reads 0.
  TrapEmulationResult Sidt() {
    const std::optional<uint32_t> address = Address(Operand(0));
    if (!address || isDevice_(*address)) return Refuse("SIDT to a place that is not memory of this boot");
    const uint16_t limit = 0;
    const uint32_t base = ReadIdtBase();
    auto* place = reinterpret_cast<uint8_t*>(uintptr_t{*address});
    std::memcpy(place, &limit, 2);
    std::memcpy(place + 2, &base, 4);
    return Done();
  }

  // POPFD takes the arithmetic flags and the direction flag from the stack; the interrupt flag is
  // the machine's, set or cleared as the popped value says.
  TrapEmulationResult Popfd() {
    const uint32_t value = Load32(r_.esp);
    r_.esp += 4;
    r_.eflags = (r_.eflags & ~(ArithmeticFlags | DirectionFlag)) | (value & (ArithmeticFlags | DirectionFlag));
    if ((value & EflagsInterruptEnable) != 0)
      EnableInterrupts();
    else
      DisableInterrupts();
    return Done();
  }

  TrapEmulationResult Move() {
    std::string why;
    if (Operand(0).type == ZYDIS_OPERAND_TYPE_MEMORY) {
      const auto device = Device(Operand(0), why);
      if (!device) return Refuse(why);
      const auto value = Value(Operand(1), device->bytes * 8);
      if (!value) return Refuse("MOV to a device from an unknown operand");
      DeviceWrite(device->address, device->bytes, *value);
      return Done();
    }
    if (Operand(1).type == ZYDIS_OPERAND_TYPE_MEMORY) {
      const auto device = Device(Operand(1), why);
      if (!device) return Refuse(why);
      const auto destination = Slice(r_, Operand(0).reg.value);
      if (!destination) return Refuse("MOV from a device into an unknown register");
      destination->Write(DeviceRead(device->address, device->bytes));
      return Done();
    }
    return Refuse("a MOV that touches no memory");
  }

  TrapEmulationResult MoveExtended() {
    std::string why;
    if (Operand(1).type != ZYDIS_OPERAND_TYPE_MEMORY) return Refuse("a MOVZX or MOVSX that reads no memory");
    const auto device = Device(Operand(1), why);
    if (!device) return Refuse(why);
    const auto destination = Slice(r_, Operand(0).reg.value);
    if (!destination) return Refuse("MOVZX or MOVSX into an unknown register");
    uint32_t value = DeviceRead(device->address, device->bytes);
    if (d_.instruction.mnemonic == ZYDIS_MNEMONIC_MOVSX) value = SignExtend(value, device->bytes * 8);
    destination->Write(value);
    return Done();
  }

  // One read of the device, the operation here, and (but for CMP and TEST) one write back of the
  // result when the memory operand is the destination.
  TrapEmulationResult ArithmeticOnDevice() {
    const ZydisMnemonic m = d_.instruction.mnemonic;
    std::string why;
    const unsigned visible = d_.instruction.operand_count_visible;
    const bool memoryFirst = Operand(0).type == ZYDIS_OPERAND_TYPE_MEMORY;
    const unsigned memoryIndex = memoryFirst ? 0 : 1;
    if (memoryIndex >= visible || Operand(memoryIndex).type != ZYDIS_OPERAND_TYPE_MEMORY)
      return Refuse("an arithmetic instruction that touches no memory");
    if ((d_.instruction.attributes & ZYDIS_ATTRIB_HAS_LOCK) != 0) return Refuse("a locked read-modify-write of a device");
    const auto device = Device(Operand(memoryIndex), why);
    if (!device) return Refuse(why);
    const unsigned bits = device->bytes * 8;
    const uint32_t fromDevice = DeviceRead(device->address, device->bytes);
    if (visible == 1) {
      const uint32_t result = ArithmeticOfWidth(m, bits, fromDevice, 0, r_.eflags);
      DeviceWrite(device->address, device->bytes, result);
      return Done();
    }
    const ZydisDecodedOperand& other = Operand(memoryFirst ? 1 : 0);
    const auto otherValue = Value(other, bits);
    if (!otherValue) return Refuse("an arithmetic instruction with an operand the emulation cannot read");
    if (memoryFirst) {
      const uint32_t result = ArithmeticOfWidth(m, bits, fromDevice, *otherValue, r_.eflags);
      if (WritesBack(m)) DeviceWrite(device->address, device->bytes, result);
    } else {
      const uint32_t result = ArithmeticOfWidth(m, bits, *otherValue, fromDevice, r_.eflags);
      if (WritesBack(m)) Slice(r_, other.reg.value)->Write(result);
    }
    return Done();
  }

  TrapRegisters& r_;
  const DecodedInstruction& d_;
  DeviceAddressTest isDevice_;
};

}  // namespace

TrapEmulationResult EmulateTrappedInstruction(TrapRegisters& registers, std::span<const uint8_t> code, const TrapSite* site,
                                              DeviceAddressTest isDevice) {
  DecodedInstruction decoded;
  const std::span<const uint8_t> bytes = site != nullptr ? std::span<const uint8_t>(site->bytes.data(), site->length) : code;
  if (!DecodeInstruction(bytes, decoded)) return {false, "bytes that are no instruction"};
  return Emulation(registers, decoded, isDevice).Run();
}

}  // namespace platform
