// The numbers of the board forms (--set changes and the scenario keys made into them): decimal or
// 0x-hex, with a bound, refused with an InputError that names what the number is. The forms throw
// their refusals without the change; ApplySetOption and ApplyBoardChange put it in front.
#pragma once

#include <cstdint>
#include <string_view>

namespace platform {

// How a refusal words the bound: 0x-hex, as offsets, sizes and register values are given, or
// decimal, where the form's own numbers are decimal by nature (a PCI bus, device and function).
enum class FormBound { Hex, Decimal };

// The text without the blanks (spaces and tabs) around it: every form ignores those.
std::string_view FormTrim(std::string_view text);

// Blanks around the text are ignored. A refusal reads "WHAT 'TEXT' is not a number" or "WHAT TEXT is
// larger than 0xMAX" (or "than MAX"), followed by ` note` when a note is given (the other values a
// form takes, or the range that holds).
uint64_t FormNumber(std::string_view text, std::string_view what, uint64_t max, std::string_view note = {},
                    FormBound bound = FormBound::Hex);

// A value that must fit a register or field of `bytes` bytes: "value TEXT does not fit in a byte"
// (or "in 16 bits", ...) when it does not.
uint64_t FormRegisterValue(std::string_view text, unsigned bytes);

// The same for sizes and addresses, which may end in K, M or G.
uint64_t FormSize(std::string_view text, std::string_view what, uint64_t max);

// A 16-bit PCI vendor or device ID: hex digits, as lspci prints them and the docs write them
// ("144D"), or 0x-hex. "WHAT 'TEXT' is not a hex ID" otherwise.
uint16_t FormHexId(std::string_view text, std::string_view what);

// An EFI_STATUS in either width: 32 bits as the IA-32 module sees it, or the 64-bit form, whose
// error bit 63 is bit 31 of the 32-bit one (0x800000000000000E is 0x8000000E). A 64-bit value with
// other high bits, or with bit 31 set under the error bit, is no status of either width.
uint32_t FormStatus(std::string_view text, std::string_view what);

}  // namespace platform
