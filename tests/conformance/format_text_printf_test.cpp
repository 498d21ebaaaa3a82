// The directives FormatText shares with the C library's printf, each checked against snprintf with
// the same arguments. Where the spelling differs but the meaning is the same, the row names both:
// FormatText's "x" has upper-case digits (printf "%X"), its "l" is 64-bit (printf "ll"), its "a" is
// an ASCII string (printf "s"), and its "X" zero-fills to the width (printf "%0NX").
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>

#include "module/debug/format_text.h"

namespace {

// The two texts made from one set of arguments, copied out of the local buffers so that they can
// be compared after Render returns.
struct Outputs {
  std::string Ours;
  std::string Library;
};

// One row of the table. Render holds the format strings and arguments and formats only when
// called, so a wrong count is reported inside the running test and not while the table is being
// built.
struct SharedDirective {
  std::string Label;
  std::function<Outputs()> Render;
};

// GoogleTest finds this overload by the argument's namespace and prints the label for a parameter,
// where it would otherwise dump the object's bytes.
void PrintTo(const SharedDirective& d, std::ostream* os) { *os << d.Label; }

// Well above the longest text in the table, the 26 characters of WideWidth, so no row depends on
// how either function cuts off its output.
constexpr size_t BufferSize = 128;

// Both functions receive the same arguments through variadic calls, which convert nothing to suit
// the directive: a row must pass the type its format reads, such as 5000000000ll for "%lld". The
// lambda copies the arguments, but of a string only the pointer, so strings must live as long as
// the table does.
template <typename... Args>
SharedDirective Same(const char* label, const char* ours, const char* library, Args... args) {
  return {label, [=] {
            char mine[BufferSize];
            char theirs[BufferSize];
            const UINTN length = FormatTextArgs(mine, BufferSize, ours, args...);
            const int expected = std::snprintf(theirs, BufferSize, library, args...);
            // The returned count is checked apart from the text, since a wrong count can come with
            // the right characters. EXPECT is needed here because ASSERT returns no value, which a
            // lambda returning Outputs cannot do.
            EXPECT_EQ(static_cast<int>(length), expected) << "count of " << ours << " against " << library;
            return Outputs{mine, theirs};
          }};
}

const char* const Hello = "hello";
const char* const Letters = "abcdef";

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
#pragma GCC diagnostic ignored "-Wformat-security"

// The closing bar makes trailing blanks visible in a failure message. Star arguments come before
// the value: 8, 3, -7 under "%*.*d|" give four blanks, then "-007|". HexWidthOfCapital and
// HexWidthOfSmall pin the two fill rules: 0xABC in width 5 is "00ABC" with "X" but two blanks and
// "ABC" with "x". WideThenNarrow shows that "l" takes the whole 64-bit argument, as the 7 after it
// must still be read correctly.
const SharedDirective Directives[] = {
    Same("DecimalZero", "%d", "%d", 0),
    Same("Decimal", "%d", "%d", 42),
    Same("DecimalNegative", "%d", "%d", -42),
    Same("DecimalMinimum", "%d", "%d", INT_MIN),
    Same("DecimalMaximum", "%d", "%d", INT_MAX),
    Same("Unsigned", "%u", "%u", 4294967295u),
    Same("UnsignedWidth", "%12u|", "%12u|", 4294967295u),
    Same("Width", "%5d", "%5d", 42),
    Same("WidthNegative", "%5d", "%5d", -42),
    Same("WidthNarrowerThanNumber", "%2d", "%2d", 12345),
    Same("LeftJustified", "%-5d|", "%-5d|", 42),
    Same("LeftJustifiedNegative", "%-6d|", "%-6d|", -42),
    Same("ZeroFill", "%05d", "%05d", 42),
    Same("ZeroFillNegative", "%05d", "%05d", -42),
    Same("ZeroFillLeftJustified", "%-05d|", "%-05d|", 42),
    Same("Plus", "%+d", "%+d", 42),
    Same("PlusNegative", "%+d", "%+d", -42),
    Same("PlusZero", "%+d", "%+d", 0),
    Same("PlusZeroFill", "%+05d", "%+05d", 7),
    Same("Blank", "% d", "% d", 42),
    Same("BlankNegative", "% d", "% d", -42),
    Same("BlankZeroFill", "% 05d", "% 05d", 42),
    Same("PlusOverBlank", "%+ d", "%+ d", 42),
    Same("Precision", "%.3d", "%.3d", 7),
    Same("PrecisionNegative", "%.3d", "%.3d", -7),
    Same("PrecisionZeroOfZero", "%.0d|", "%.0d|", 0),
    Same("PrecisionZeroOfZeroWidth", "%5.0d|", "%5.0d|", 0),
    Same("PrecisionZeroOfZeroPlus", "%+.0d|", "%+.0d|", 0),
    Same("WidthAndPrecision", "%8.3d|", "%8.3d|", -42),
    Same("ZeroFillIgnoredWithPrecision", "%08.3d|", "%08.3d|", 42),
    Same("LeftWidthAndPrecision", "%-8.3d|", "%-8.3d|", 42),
    Same("StarWidth", "%*d|", "%*d|", 6, 42),
    Same("StarPrecision", "%.*d|", "%.*d|", 4, 7),
    Same("StarWidthAndPrecision", "%*.*d|", "%*.*d|", 8, 3, -7),
    Same("Hex", "%x", "%X", 0xDEADBEEFu),
    Same("HexZero", "%x", "%X", 0u),
    Same("HexCapital", "%X", "%X", 0xABCu),
    Same("HexZeroFill", "%08X", "%08X", 0x1A2Bu),
    Same("HexWidthOfCapital", "%5X", "%05X", 0xABCu),
    Same("HexWidthOfSmall", "%5x", "%5X", 0xABCu),
    Same("HexLeftJustified", "%-8X|", "%-8X|", 0xABu),
    Same("HexPrecision", "%.6X", "%.6X", 0xABu),
    Same("HexPrecisionZeroOfZero", "%.0X|", "%.0X|", 0u),
    Same("WideHex", "%lX", "%llX", 0x123456789ABCDEF0ull),
    Same("WideHexZeroFill", "%016lX", "%016llX", 0xABCull),
    Same("WideDecimal", "%ld", "%lld", 5000000000ll),
    Same("WideDecimalMinimum", "%ld", "%lld", LLONG_MIN),
    Same("WideUnsignedMaximum", "%lu", "%llu", ULLONG_MAX),
    Same("WideWidth", "%25ld|", "%25lld|", -1234567890123ll),
    Same("WideThenNarrow", "%lX %d", "%llX %d", 0x100000002ull, 7),
    Same("String", "%a", "%s", Hello),
    Same("StringEmpty", "[%a]", "[%s]", ""),
    Same("StringWidth", "%8a|", "%8s|", Hello),
    Same("StringLeftJustified", "%-8a|", "%-8s|", Hello),
    Same("StringPrecisionCuts", "%.3a", "%.3s", Letters),
    Same("StringPrecisionZero", "[%.0a]", "[%.0s]", Letters),
    Same("StringWidthAndPrecision", "%8.3a|", "%8.3s|", Letters),
    Same("StringStarPrecision", "%.*a", "%.*s", 2, Letters),
    Same("Character", "%c", "%c", 'A'),
    Same("CharacterWidth", "%3c|", "%3c|", 'x'),
    Same("CharacterLeftJustified", "%-3c|", "%-3c|", 'x'),
    Same("Percent", "100%%", "100%%"),
    Same("Mixed", "%a=%d (%X)", "%s=%d (%X)", Hello, -3, 0xFFu),
};

#pragma GCC diagnostic pop

class FormatTextAgainstPrintf : public testing::TestWithParam<SharedDirective> {};

// A differing count does not stop the test, so one run can report both a wrong count and a wrong
// text.
TEST_P(FormatTextAgainstPrintf, SameText) {
  const Outputs outputs = GetParam().Render();
  EXPECT_EQ(outputs.Ours, outputs.Library);
}

// The label becomes the last part of the test's name, so it must be unique in the table and made
// of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Directives, FormatTextAgainstPrintf, testing::ValuesIn(Directives),
                         [](const testing::TestParamInfo<SharedDirective>& info) { return info.param.Label; });

}  // namespace
