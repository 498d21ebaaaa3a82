/*
 * Decodes the first instruction in a byte span and renders instructions as AT&T text, both through
 * one shared Zydis decoder and formatter. The text overload that takes bytes decodes first and
 * falls back to a short hex listing.
 */
#include "platform/image/x86_decoder.h"

#include <fmt/format.h>

namespace platform {
namespace {

// Decoders and formatters are plain data once initialised, read-only afterwards: a signal
// handler may use them.
struct Decoders {
  ZydisDecoder decoder;
  ZydisFormatter formatter;
  Decoders() {
    ZydisDecoderInit(&decoder, ZYDIS_MACHINE_MODE_LEGACY_32, ZYDIS_STACK_WIDTH_32);
    ZydisFormatterInit(&formatter, ZYDIS_FORMATTER_STYLE_ATT);
  }
};

const Decoders& Shared() {
  // Built once, on the first call; later calls only hand out the same const object.
  static const Decoders decoders;
  return decoders;
}

}  // namespace

bool DecodeInstruction(std::span<const uint8_t> code, DecodedInstruction& out) {
  return ZYAN_SUCCESS(ZydisDecoderDecodeFull(&Shared().decoder, code.data(), code.size(), &out.instruction, out.operands));
}

std::string InstructionText(const DecodedInstruction& decoded) {
  char text[96];
  // Only visible operands are passed, so implicit ones stay out of the text. Without a runtime
  // address, relative branches print as displacements, not absolute targets.
  if (!ZYAN_SUCCESS(ZydisFormatterFormatInstruction(&Shared().formatter, &decoded.instruction, decoded.operands,
                                                    decoded.instruction.operand_count_visible, text, sizeof text,
                                                    ZYDIS_RUNTIME_ADDRESS_NONE, nullptr)))
    return "(unprintable)";
  return text;
}

std::string InstructionText(std::span<const uint8_t> code) {
  DecodedInstruction decoded;
  if (DecodeInstruction(code, decoded)) return InstructionText(decoded);
  std::string bytes;
  // Shows at most four bytes; an empty span gives "(no instruction: )".
  for (size_t i = 0; i < code.size() && i < 4; ++i) bytes += fmt::format("{}{:02x}", i == 0 ? "" : " ", code[i]);
  return fmt::format("(no instruction: {})", bytes);
}

}  // namespace platform
