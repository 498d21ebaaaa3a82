// FormatText, one table of cases: format, argument words as an IA-32 caller pushes them, buffer
// size, and the text (or the refusal) expected. Every case also checks that nothing is written
// past the terminating NUL.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "module/debug/format_text.h"
#include "module/debug/time_record.h"
#include "module/pi/efi_types.h"

namespace {

// Runs each row of one table through FormatTextArgs and compares the text, the returned count and
// the bytes behind the terminator. A row gives its arguments as raw 32-bit words; the small
// helpers here turn pointers, 64-bit values and negative numbers into such words, so a pointer
// argument needs a build whose addresses fit in 32 bits. The test body pads the words with zeros
// to a fixed eight, which lets each row use the same call. Refused rows leave early, because their
// buffer never receives a terminator that could be read back.
uint32_t Word(const void* pointer) { return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(pointer)); }
uint32_t Low(uint64_t value) { return static_cast<uint32_t>(value); }
// 5000000000 is 0x12A05F200, so Low yields 0x2A05F200 and High yields 1. Rows must list Low first
// to match the order in which "%ld" takes its words.
uint32_t High(uint64_t value) { return static_cast<uint32_t>(value >> 32); }
// The conversion is modulo 2^32: -42 becomes 0xFFFFFFD6, and "%d" has to read that word back as
// negative.
uint32_t Signed(int32_t value) { return static_cast<uint32_t>(value); }

// The samples sit at namespace scope because the table stores only their addresses; a temporary
// would be gone by the time a test formats it.
const EFI_GUID SampleGuid = MakeGuid("0FD5C346-8260-4067-9469-CF9168A34290");
const TimeRecord SampleTime{2024, 3, 7, 9, 5};
const char16_t WideText[] = u"Hi\x0141";  // the high byte of the last character is dropped
const char16_t WideAbc[] = u"abc";

// These two strings lie on either side of the limit: exactly FormatTextLimit characters are
// accepted, one more is refused. Keep both above Cases, whose rows copy them while this file's
// globals are initialised in order.
const std::string LongestFormat(FormatTextLimit, 'a');
const std::string TooLongFormat(FormatTextLimit + 1, 'a');

// Room for 63 characters and the NUL. A row that expects more must give its own size, as
// ArgumentsAfterRecursiveFormatting does with 80 for its 66 characters.
constexpr UINTN DefaultSize = 64;

// Rows fill this by position, so a new field belongs at the end with a default; otherwise existing
// rows would silently shift their values.
struct FormatCase {
  const char* Label;
  std::string Format;
  // At most eight words, since the test copies them into an array of eight without a bounds check.
  // Words a row leaves out reach the call as zero.
  std::vector<uint32_t> Words;
  std::string Expected;          // ignored when Refused
  // The size told to the formatter, not the size of the allocation, which is larger so that an
  // overrun can be seen.
  UINTN Size = DefaultSize;
  bool Refused = false;          // result 0 and the buffer untouched
  // Passes a null target while the real buffer still exists and is still checked for stray writes.
  bool NullBuffer = false;
  bool NullFormat = false;
};

// GoogleTest finds this overload by argument-dependent lookup and prints the label in failure
// reports instead of a dump of the struct's bytes.
void PrintTo(const FormatCase& c, std::ostream* os) { *os << c.Label; }

// The format is a std::string so that a NUL inside it survives; FormatText sees it as a C string.
std::string WithNul(const char* before, const char* after) { return std::string(before) + '\0' + after; }

// Many rows end in "|" or a second directive so that trailing blanks and the number of words
// consumed become visible. With the words 2, 1, 7, "%lx %d" joins the first two into 0x100000002
// and prints 7 next, while "%x %d" prints 2 and 1. In "%,012d" grouping turns 1234567 into nine
// characters, and the three left over are blanks because grouping cancels zero fill. The width
// 99999999999 does not fit in 32 bits; the row expects 63 blanks, a full buffer, rather than a
// wrapped width.
const FormatCase Cases[] = {
    // Numbers.
    {"HexZeroFilled", "%08x", {0x1A2B}, "00001A2B"},
    {"HexUpperCase", "%x", {0xABC}, "ABC"},
    {"HexCapitalZeroFillsToWidth", "%4X", {5}, "0005"},
    {"HexCapitalWithoutWidth", "%X", {0xAB}, "AB"},
    {"HexCapitalLeftJustifiedDropsZeros", "%-8X|", {0xAB}, "AB      |"},
    {"HexPlusPrefix", "%+x", {0xAB}, "+AB"},
    {"SignedNegative", "%d", {Signed(-42)}, "-42"},
    {"SignedAllOnesWord", "%d", {0xFFFFFFFF}, "-1"},
    {"SignedMinimum", "%d", {0x80000000}, "-2147483648"},
    {"SignedPlus", "%+d", {42}, "+42"},
    {"SignedBlank", "% d", {42}, " 42"},
    {"PlusWinsOverBlank", "% +d", {5}, "+5"},
    {"RightJustified", "%5d", {42}, "   42"},
    {"LeftJustified", "%-5d|", {42}, "42   |"},
    {"ZeroFillCountsSign", "%05d", {Signed(-42)}, "-0042"},
    {"ZeroFillWithPlus", "%+05d", {7}, "+0007"},
    {"ZeroFillIgnoredWhenLeftJustified", "%-05d|", {42}, "42   |"},
    {"ZeroFillIgnoredWithPrecision", "%08.3d", {42}, "     042"},
    {"PrecisionCountsSign", "%.3d", {Signed(-5)}, "-005"},
    {"ZeroWithPrecisionZero", "%.0d", {0}, ""},
    {"ZeroWithPrecisionZeroKeepsWidth", "%3.0d|", {0}, "   |"},
    {"ZeroWithPrecisionZeroKeepsSign", "%+.0d", {0}, "+"},
    {"UnsignedDropsPlus", "%+u", {5}, "5"},
    {"UnsignedAllOnes", "%u", {0xFFFFFFFF}, "4294967295"},
    {"UnsignedKeepsBlank", "% u", {5}, " 5"},
    // 64-bit arguments: two words, low first.
    {"WideHex", "%lx", {Low(0x123456789ABCDEF0ull), High(0x123456789ABCDEF0ull)}, "123456789ABCDEF0"},
    {"WideHexCapitalL", "%LX", {Low(0xABCull), High(0xABCull)}, "ABC"},
    {"WideSignedMinusOne", "%ld", {0xFFFFFFFF, 0xFFFFFFFF}, "-1"},
    {"WideSignedMinimum", "%ld", {0, 0x80000000}, "-9223372036854775808"},
    {"WideUnsignedMaximum", "%lu", {0xFFFFFFFF, 0xFFFFFFFF}, "18446744073709551615"},
    {"WideDecimalAbove32Bits", "%ld", {Low(5000000000ull), High(5000000000ull)}, "5000000000"},
    {"WideTakesTwoWords", "%lx %d", {2, 1, 7}, "100000002 7"},
    {"NarrowTakesOneWord", "%x %d", {2, 1, 7}, "2 1"},
    // Grouping.
    {"Grouped", "%,d", {1234567}, "1,234,567"},
    {"GroupedShort", "%,d", {123}, "123"},
    {"GroupedZero", "%,d", {0}, "0"},
    {"GroupedNegative", "%,d", {Signed(-1234)}, "-1,234"},
    {"GroupedWithWidth", "%,10d", {1234567}, " 1,234,567"},
    {"GroupedLeftJustified", "%,-8d|", {1234}, "1,234   |"},
    {"GroupedIgnoresZeroFill", "%,012d", {1234567}, "   1,234,567"},
    {"GroupedIgnoresPrecision", "%,.5d", {12}, "12"},
    {"GroupedPrecisionZeroStillPrintsZero", "%,.0d", {0}, "0"},
    {"GroupedWide", "%,ld", {Low(1234567890123ull), High(1234567890123ull)}, "1,234,567,890,123"},
    {"GroupedUnsigned", "%,u", {4000000000u}, "4,000,000,000"},
    {"HexNeverGroups", "%,x", {0x12345}, "12345"},
    // Width and precision from arguments.
    {"StarWidth", "%*d", {6, 42}, "    42"},
    {"StarWidthLeft", "%-*d|", {4, 7}, "7   |"},
    {"StarWidthAndPrecision", "%*.*d", {6, 3, 7}, "   007"},
    {"StarPrecisionOnText", "%.*a", {2, Word("abcdef")}, "ab"},
    {"NegativeStarWidthFillsNothing", "%*d|", {Signed(-5), 42}, "42|"},
    {"NegativeStarWidthLeftFillsNothing", "%-*d|", {Signed(-3), 42}, "42|"},
    {"NegativeStarWidthOnText", "%*a|", {Signed(-4), Word("ab")}, "ab|"},
    {"NegativeStarPrecisionLimitsNothing", "%.*a", {Signed(-1), Word("abc")}, "abc"},
    {"NegativeStarPrecisionOnNumber", "%.*d", {Signed(-1), 0}, "0"},
    {"WidthOverflowSaturates", "%99999999999d", {5}, std::string(DefaultSize - 1, ' ')},
    // Pointers.
    {"Pointer", "%p", {0x1234}, "1234"},
    {"PointerZeroFillsToWidth", "%8p", {0x1234}, "00001234"},
    {"PointerIgnoresSignFlags", "% +8p", {0xAB}, "000000AB"},
    {"PointerIgnoresWide", "%lp%d", {0x1234, 99}, "123499"},
    // Characters and strings.
    {"Character", "%c", {'A'}, "A"},
    {"CharacterLowByte", "%c", {0x4142}, "B"},
    {"CharacterWidth", "%3c|%-3c|", {'x', 'y'}, "  x|y  |"},
    {"CharacterNulPrintsNothing", "[%c]", {0}, "[]"},
    {"AsciiString", "%a", {Word("hello")}, "hello"},
    {"AsciiNull", "%a", {0}, "<null string>"},
    {"AsciiPrecisionCuts", "%.3a", {Word("abcdef")}, "abc"},
    {"AsciiPrecisionPadsWithBlanks", "%.5a", {Word("ab")}, "   ab"},
    {"AsciiWidthAndPrecision", "%8.3a|", {Word("abcdef")}, "     abc|"},
    {"AsciiLeftJustified", "%-6a|", {Word("ab")}, "ab    |"},
    {"AsciiPrecisionOnNull", "%.4a", {0}, "<nul"},
    {"Utf16LowBytes", "%s", {Word(WideText)}, "HiA"},
    {"Utf16CapitalS", "%S", {Word(WideText)}, "HiA"},
    {"Utf16Precision", "%.2s", {Word(WideAbc)}, "ab"},
    {"Utf16Null", "%s", {0}, "<null string>"},
    // GUIDs, times, statuses.
    {"Guid", "%g", {Word(&SampleGuid)}, "0FD5C346-8260-4067-9469-CF9168A34290"},
    {"GuidNull", "%g", {0}, "<null guid>"},
    {"GuidPrecision", "%.8g", {Word(&SampleGuid)}, "0FD5C346"},
    {"GuidWidth", "%38g|", {Word(&SampleGuid)}, "  0FD5C346-8260-4067-9469-CF9168A34290|"},
    {"Time", "%t", {Word(&SampleTime)}, "03/07/2024  09:05"},
    {"TimeNull", "%t", {0}, "<null time>"},
    {"TimeWidth", "%20t", {Word(&SampleTime)}, "   03/07/2024  09:05"},
    {"StatusNotFound", "%r", {0x8000000E}, "Not Found"},
    {"StatusLastError", "%r", {0x80000021}, "Compromised Data"},
    {"StatusErrorWithoutText", "%r", {0x80000022}, "80000022"},
    {"StatusWarning", "%r", {5}, "Warning Stale Data"},
    {"StatusWarningWithoutText", "%r", {6}, "00000006"},
    {"StatusSuccess", "%r", {0}, "Success"},
    {"StatusLeftJustified", "%-12r|", {0}, "Success     |"},
    {"ArgumentsAfterRecursiveFormatting", "%g %r %t %d", {Word(&SampleGuid), 0x80000022, Word(&SampleTime), 42},
     "0FD5C346-8260-4067-9469-CF9168A34290 80000022 03/07/2024  09:05 42", 80},
    // Other type characters.
    {"UnknownType", "%z", {}, "z"},
    {"UnknownTypeWidth", "%3z", {}, "  z"},
    {"Percent", "100%%", {}, "100%"},
    {"LonePercentAtEnd", "abc%", {}, "abc"},
    {"NulInsideDirective", WithNul("ab%-5", "cd"), {}, "ab"},
    {"NulRightAfterPercent", WithNul("ab%", "x"), {}, "ab"},
    {"NulAfterStar", WithNul("ab%*", "d"), {9}, "ab"},
    // Line ends.
    {"LineFeed", "a\nb", {}, "a\r\nb"},
    {"CarriageReturnAlone", "a\rb", {}, "a\rb"},
    {"CarriageReturnLineFeed", "a\r\nb", {}, "a\r\nb"},
    {"LineFeedCarriageReturn", "a\n\rb", {}, "a\r\nb"},
    {"TwoLineFeeds", "\n\n", {}, "\r\n\r\n"},
    {"LineFeedThenPairIsTwoLines", "\n\r\n", {}, "\r\n\r\n"},
    {"CarriageReturnAtEnd", "a\r", {}, "a\r"},
    {"LineFeedAfterPercent", "a%\nb", {}, "a\r\nb"},
    {"PairAfterPercent", "a%\r\nb", {}, "a\r\nb"},
    {"LineFeedCarriageReturnAfterPercent", "a%\n\rb", {}, "a\r\nb"},
    {"CarriageReturnAfterPercent", "a%\rb", {}, "a\rb"},
    // After "%" a width pads the line end like any text, but no precision cuts the pair or the lone
    // carriage return: a precision shorter than the pair still leaves a whole line end.
    {"LineEndAfterPercentTakesWidth", "%4\n", {}, "  \r\n"},
    {"LineEndAfterPercentLeftJustified", "[%-4\n]", {}, "[\r\n  ]"},
    {"LineFeedPrecisionOne", "[%.1\n]", {}, "[\r\n]"},
    {"LineFeedPrecisionZero", "[%.0\n]", {}, "[\r\n]"},
    {"PairPrecisionZero", "[%.0\r\n]", {}, "[\r\n]"},
    {"PairPrecisionOne", "[%.1\r\n]", {}, "[\r\n]"},
    {"LineFeedCarriageReturnPrecisionOne", "[%.1\n\r]", {}, "[\r\n]"},
    {"CarriageReturnPrecisionZero", "[%.0\r]", {}, "[\r]"},
    {"LineFeedStarPrecisionOne", "[%.*\n]", {1}, "[\r\n]"},
    {"LineFeedWidthAndPrecisionOne", "[%4.1\n]", {}, "[  \r\n]"},
    {"LineFeedLeftWidthPrecisionZero", "[%-3.0\n]", {}, "[\r\n ]"},
    {"LineFeedPrecisionAboveLengthPads", "[%.3\n]", {}, "[ \r\n]"},
    {"PostCodeLine", "POSTCODE=<%08x>\n", {0x9600}, "POSTCODE=<00009600>\r\n"},
    // Buffer size: text is cut, the result counts what was written.
    {"SizeCutsPlainText", "abcdef", {}, "abc", 4},
    {"SizeOneWritesOnlyNul", "abc", {}, "", 1},
    {"SizeCutsNumber", "%08x", {0x1A2B}, "00001", 6},
    {"SizeCutsLineEndPair", "a\nb", {}, "a\r", 3},
    {"SizeCutsLineEndPairAfterPercent", "a%.1\nb", {}, "a\r", 3},
    {"SizeCutsPaddedLineEndPair", "%3\n", {}, " \r", 3},
    {"SizeFitsExactly", "%r", {0x8000000E}, "Not Found", 10},
    {"SizeCutsStatusText", "%r", {0x8000000E}, "Not Foun", 9},
    {"SizeCutsPadding", "%-10d|", {5}, "5      ", 8},
    {"SizeCutsLeadingPadding", "%10d", {5}, "    ", 5},
    {"SizeCutsBeforeSign", "%+6d", {5}, "    ", 5},
    {"SizeCutsGrouping", "%,d", {1234567}, "1,23", 5},
    {"SizeAtLimit", "abc", {}, "abc", FormatTextLimit},
    {"FormatAtLimit", LongestFormat, {}, "aaa", 4},
    // Refusals: result 0, buffer untouched.
    {"SizeZero", "abc", {}, "", 0, true},
    {"SizeOverLimit", "abc", {}, "", FormatTextLimit + 1, true},
    {"FormatOverLimit", TooLongFormat, {}, "", DefaultSize, true},
    {"NullFormat", "", {}, "", DefaultSize, true, false, true},
    {"NullBuffer", "abc", {}, "", DefaultSize, true, true},
};

// Holds no state: each row becomes its own test and builds its buffer in the body, so nothing
// carries over from one row to the next.
class FormatTextTable : public testing::TestWithParam<FormatCase> {};

// No expected text contains this character, so a byte that still holds it counts as not written.
constexpr char Untouched = '#';
// Extra bytes behind the larger of the row's size and DefaultSize. An overrun lands in memory the
// test owns and is reported instead of corrupting the heap.
constexpr UINTN Guard = 16;

TEST_P(FormatTextTable, ProducesExpectedText) {
  const FormatCase& c = GetParam();
  // A row with size 4 still gets 64 + 16 = 80 bytes, so even a formatter that ignored the small
  // size would be caught within the vector.
  std::vector<char> buffer(std::max<UINTN>(c.Size, DefaultSize) + Guard, Untouched);
  // The call below passes all eight words whatever the row needs; the zeros make an argument read
  // too many predictable instead of random.
  std::array<uint32_t, 8> w{};
  std::copy(c.Words.begin(), c.Words.end(), w.begin());

  char* target = c.NullBuffer ? nullptr : buffer.data();
  // The callee sees the text only up to the first NUL. For NulInsideDirective that is "ab%-5"; if
  // "cd" turned up in the output, the parser would have stepped over the terminator.
  const char* format = c.NullFormat ? nullptr : c.Format.c_str();
  const UINTN result = FormatTextArgs(target, c.Size, format, w[0], w[1], w[2], w[3], w[4], w[5], w[6], w[7]);

  // This check has to come before the text comparison: a refused call leaves the buffer full of
  // '#' with no NUL, and reading it as a C string would run off its end.
  if (c.Refused) {
    EXPECT_EQ(result, 0u);
    // Compares the whole allocation, guard included, not just the first Size bytes.
    EXPECT_EQ(std::string(buffer.begin(), buffer.end()), std::string(buffer.size(), Untouched));
    return;
  }
  EXPECT_EQ(std::string(buffer.data()), c.Expected);
  // The count leaves out the NUL and includes characters the formatter added: "a\nb" is three
  // characters long but yields 4, for "a\r\nb".
  EXPECT_EQ(result, c.Expected.size());
  // The NUL needs a place of its own inside the size. SizeCutsNumber has size 6 and result 5: byte
  // 5 is the NUL, and the loop checks bytes 6 to 79.
  ASSERT_LT(result, c.Size);
  for (UINTN i = result + 1; i < buffer.size(); ++i) {
    // ASSERT ends the test at the first stray byte, where EXPECT would report a long overrun once
    // per byte.
    ASSERT_EQ(buffer[i], Untouched) << "byte " << i << " written beyond the NUL";
  }
}

// The label becomes the last part of the test name, so it must be unique in the table and use only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, FormatTextTable, testing::ValuesIn(Cases),
                         [](const testing::TestParamInfo<FormatCase>& info) { return std::string(info.param.Label); });

}  // namespace
