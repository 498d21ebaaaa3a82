// The one x86 decoder of the image runner (Zydis, IA-32 mode): what both the scan for trap sites
// and the emulation of a trapped instruction read an instruction with, and how either writes one
// down for a person (AT&T syntax, as objdump shows the image).
#pragma once

#include <Zydis/Zydis.h>

#include <cstdint>
#include <span>
#include <string>

namespace platform {

struct DecodedInstruction {
  ZydisDecodedInstruction instruction;
  ZydisDecodedOperand operands[ZYDIS_MAX_OPERAND_COUNT];
};

// False for bytes that are no instruction (or run past the end of `code`).
bool DecodeInstruction(std::span<const uint8_t> code, DecodedInstruction& out);

// "inl (%dx), %eax"; the bytes' hexadecimal where they decode to nothing.
std::string InstructionText(std::span<const uint8_t> code);
std::string InstructionText(const DecodedInstruction& decoded);

}  // namespace platform
