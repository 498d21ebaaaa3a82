// The parsers every board form shares: the bytes and the PCI locations. Each form's own tests show
// that it reaches them; these show what the parsers take and how they refuse.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/board/form_hex_bytes.h"
#include "platform/board/form_pci_location.h"
#include "platform/board/input_error.h"

namespace platform {
namespace {

// Feeds tables of text to FormHexBytes and FormPciLocation and checks either the parsed value or
// the exact refusal. A row with a null refusal expects a value; the others go through RefusalOf,
// which turns a thrown InputError into its message. RefusalOf returns an empty string if nothing
// is thrown, and no row expects that, so text accepted by mistake fails its row. An exception of
// another type is not caught here.
template <typename Parse>
std::string RefusalOf(Parse parse) {
  try {
    parse();
  } catch (const InputError& refusal) {
    return refusal.what();
  }
  return {};
}

TEST(FormHexBytes, TakesPairsInMemoryOrderAndRefusesWhatIsNot) {
  const struct {
    const char* text;
    // Counts bytes, not digits: 01fFa0 just fits a limit of 3, while 010203 is one byte over a
    // limit of 2.
    size_t most;
    // A label that goes in front of the refusal with a colon; when it is empty the message starts
    // directly with the problem.
    const char* what;
    // Blanks around the text are dropped, but one inside it counts as a character: 0 1F has four,
    // and its first pair '0 ' is refused.
    std::vector<uint8_t> bytes;
    const char* refusal;  // the whole message, or null for bytes taken
  } cases[] = {
      {"01fFa0", 3, "", {0x01, 0xFF, 0xA0}, nullptr},
      {"", 4, "", {}, nullptr},
      {" 7E\t", 1, "", {0x7E}, nullptr},
      {"0x01", 4, "", {}, "write the bytes as pairs of hex digits in memory order, without 0x"},
      {"0X01", 4, "", {}, "write the bytes as pairs of hex digits in memory order, without 0x"},
      {"123", 4, "", {}, "odd number of hex digits (3)"},
      {"010203", 2, "", {}, "more than 2 bytes"},
      {"01zz", 4, "", {}, "'zz' is not a pair of hex digits"},
      {"0 1F", 4, "", {}, "'0 ' is not a pair of hex digits"},
      {"+1", 4, "", {}, "'+1' is not a pair of hex digits"},
      {"1g", 4, "answer bytes", {}, "answer bytes: '1g' is not a pair of hex digits"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    if (c.refusal == nullptr) {
      EXPECT_EQ(FormHexBytes(c.text, c.most, c.what), c.bytes);
    } else {
      EXPECT_EQ(RefusalOf([&] { (void)FormHexBytes(c.text, c.most, c.what); }), c.refusal);
    }
  }
}

TEST(FormPciLocation, TakesBusDeviceFunctionWithinTheFormsBounds) {
  // Leaves the bounds at their defaults, which the refusals show as 0xFF for the bus, 0x1F for the
  // device and 0x7 for the function.
  constexpr FormPciLimits Function = {.form = "F"};
  // Changes only how a bound is printed, 255 in place of 0xFF. The refused number is still quoted
  // as it was written, such as 0x8.
  constexpr FormPciLimits Decimal = {.form = "F", .bound = FormBound::Decimal};
  // Widens device and function to a full byte, so 2:200.255 is taken and function 256 is the first
  // one refused.
  constexpr FormPciLimits AnyByte = {.form = "F", .deviceMax = 0xFF, .functionMax = 0xFF};
  const struct {
    // Separators are judged before numbers: 0.20:3 fails as a whole location, while 0:0. has the
    // right shape and fails only for its empty function.
    const char* text;
    FormPciLimits limits;
    FormPciNumbers numbers;
    const char* refusal;  // the whole message, or null for a location taken
  } cases[] = {
      {"0:31.7", Function, {0, 31, 7}, nullptr},
      {"0xFF:0x1F.0x7", Function, {0xFF, 0x1F, 7}, nullptr},
      {" 1 : 2 . 3 ", Function, {1, 2, 3}, nullptr},
      {"2:200.255", AnyByte, {2, 200, 255}, nullptr},
      {"0:20", Function, {}, "location '0:20' is not B:D.F (expected F)"},
      {"0.20:3", Function, {}, "location '0.20:3' is not B:D.F (expected F)"},
      {"256:0.0", Function, {}, "bus 256 is larger than 0xFF (expected F)"},
      {"0:32.0", Function, {}, "device 32 is larger than 0x1F (expected F)"},
      {"0:0.8", Function, {}, "function 8 is larger than 0x7 (expected F)"},
      {"256:0.0", Decimal, {}, "bus 256 is larger than 255 (expected F)"},
      {"0:32.0", Decimal, {}, "device 32 is larger than 31 (expected F)"},
      {"0:0.0x8", Decimal, {}, "function 0x8 is larger than 7 (expected F)"},
      {"0:0.256", AnyByte, {}, "function 256 is larger than 0xFF (expected F)"},
      {"x:0.0", Function, {}, "bus 'x' is not a number (decimal or 0x-hex) (expected F)"},
      {"0:0.", Function, {}, "function '' is empty (expected F)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    if (c.refusal == nullptr) {
      const FormPciNumbers at = FormPciLocation(c.text, c.limits);
      // Comparing the three numbers one by one lets a failure show which of them is wrong.
      EXPECT_EQ(at.bus, c.numbers.bus);
      EXPECT_EQ(at.device, c.numbers.device);
      EXPECT_EQ(at.function, c.numbers.function);
    } else {
      EXPECT_EQ(RefusalOf([&] { (void)FormPciLocation(c.text, c.limits); }), c.refusal);
    }
  }
}

}  // namespace
}  // namespace platform
