// Bytes of the board forms (PCD tables, board settings, EC answers and tables, HOB data), written as
// pairs of hex digits in memory order: "0102FF" is 01, 02, FF. Refused with an InputError, as the
// numbers of form_number.h are.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace platform {

// At most `most` bytes; an empty text is no bytes, and blanks around the text are ignored. A
// refusal reads "write the bytes as pairs of hex digits in memory order, without 0x", "odd number
// of hex digits (N)", "more than MOST bytes" or "'ZZ' is not a pair of hex digits", after "WHAT: "
// when what is given.
std::vector<uint8_t> FormHexBytes(std::string_view text, size_t most, std::string_view what = {});

}  // namespace platform
