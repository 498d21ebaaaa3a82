// Memory types by the names the processor's manuals give them, for reports, `peisim mtrr` and
// whatever else reads or writes a cache map.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// "UC", "WC", "WT", "WP", "WB"; "reserved (N)" for another code; "undefined" for nullopt (an overlap
// of variable MTRRs that the processor does not define).
std::string CacheTypeName(std::optional<uint32_t> type);

// "[0x7B800000, +0x800000) UC": a range of one memory type as a cache request or an MTRR gives it,
// by its base and length.
std::string CacheRangeText(uint64_t base, uint64_t length, std::optional<uint32_t> type);

// A memory type as a person writes it: UC, WC, WT, WP or WB in any case, or their codes 0, 1, 4, 5
// and 6 (decimal or 0x-hex). Nothing else is a memory type.
std::optional<uint32_t> ParseMemoryType(std::string_view text);

// "UC, WC, WT, WP, WB": what ParseMemoryType takes, for refusal messages.
inline constexpr std::string_view MemoryTypeChoices = "UC, WC, WT, WP, WB or their codes 0, 1, 4, 5, 6";

}  // namespace platform
