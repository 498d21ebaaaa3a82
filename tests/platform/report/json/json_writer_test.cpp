// The JSON writer against nlohmann's dump(2), whose bytes saved reports have always had: every
// string, number and shape the writer writes comes out as the library prints the same tree.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <limits>
#include <random>
#include <string>

#include "platform/board/input_error.h"
#include "platform/report/json/json_writer.h"
#include "platform/text/hex_text.h"
#include "platform/text/number_text.h"

namespace {

using json = nlohmann::ordered_json;
using platform::JsonWriter;

// The writer's calls for a tree: what a printer does for the values it holds.
void Write(JsonWriter& out, const json& value) {
  switch (value.type()) {
    case json::value_t::object:
      out.BeginObject();
      for (const auto& [key, member] : value.items()) Write(out.Key(key), member);
      out.EndObject();
      return;
    case json::value_t::array:
      out.BeginArray();
      for (const json& element : value) Write(out, element);
      out.EndArray();
      return;
    case json::value_t::string: out.Value(value.get_ref<const std::string&>()); return;
    case json::value_t::boolean: out.Value(value.get<bool>()); return;
    case json::value_t::number_integer: out.Value(value.get<int64_t>()); return;
    case json::value_t::number_unsigned: out.Value(value.get<uint64_t>()); return;
    default: out.Value(nullptr); return;
  }
}

std::string Written(const json& value) {
  JsonWriter out;
  Write(out, value);
  return out.Take();
}

// Strings as a board, a file name or a debug line may bring them, each as a value and as a key.
TEST(JsonWriter, EscapesStringsAsTheLibraryDoes) {
  std::vector<std::string> texts = {"",
                                    "plain ASCII text: 0x9600, [Setup]",
                                    "quote \" and backslash \\ and slash /",
                                    "tab\tnewline\nreturn\rbackspace\bform feed\f",
                                    std::string("NUL \0 inside", 12),
                                    "DEL \x7f stays",
                                    "\xc3\xa9 \xc3\xbc two-byte, \xe6\x97\xa5\xe6\x9c\xac three-byte",
                                    "\xf0\x9f\x98\x80 four-byte, then a control \x01 and a quote \"",
                                    "\"\\\x1f\""};
  for (int c = 0; c < 0x20; ++c) texts.push_back(std::string("<") + static_cast<char>(c) + ">");
  for (const std::string& text : texts) {
    EXPECT_EQ(Written(json(text)), json(text).dump()) << testing::PrintToString(text);
    const json object = {{text, text}};
    EXPECT_EQ(Written(object), object.dump(2)) << testing::PrintToString(text);
  }
}

// The library throws on text that is not UTF-8 and peisim aborted on it; the writer refuses it as
// bad input, which peisim reports with status 2 and the text made visible.
TEST(JsonWriter, RefusesTextThatIsNotUtf8NamingIt) {
  for (const std::string text : {"scenario-\xff.toml", "cut short \xc3", "\xe6\x97 lone lead", "\x80 stray"}) {
    JsonWriter out;
    try {
      out.Value(text);
      ADD_FAILURE() << "accepted " << testing::PrintToString(text);
    } catch (const platform::InputError& error) {
      EXPECT_NE(std::string(error.what()).find(platform::VisibleText(text)), std::string::npos) << error.what();
    }
  }
}

TEST(JsonWriter, WritesNumbersAsTheLibraryDoes) {
  const json numbers = json::array({0, 1, -1, std::numeric_limits<int64_t>::min(), std::numeric_limits<int64_t>::max(),
                                    std::numeric_limits<uint64_t>::max(), uint8_t{255}, int8_t{-128}, uint16_t{65535},
                                    true, false, nullptr});
  EXPECT_EQ(Written(numbers), numbers.dump(2));
  // The integer types themselves, as the printers pass them, not only the tree's two.
  JsonWriter out;
  out.BeginArray().Value(uint8_t{7}).Value(int16_t{-2}).Value(uint32_t{4000000000u}).Value(size_t{12}).EndArray();
  EXPECT_EQ(out.Text(), json::array({7, -2, 4000000000u, 12}).dump(2));
}

TEST(JsonWriter, HexValuesAreTheReportsHexText) {
  const struct {
    uint64_t value;
    int digits;
  } cases[] = {{0, 0}, {0, 2}, {0x2E, 2}, {0x12E, 2}, {0x9600, 8}, {0xFFFFFFFF, 8}, {0x100000000, 8},
               {0xFEDCBA9876543210, 16}, {0xFEDCBA9876543210, 4}, {0x1F, 20}, {0xABCDEF, 1}};
  for (const auto& c : cases) {
    JsonWriter out;
    out.HexValue(c.value, c.digits);
    EXPECT_EQ(out.Text(), json(platform::FixedHex(c.value, c.digits)).dump()) << c.value << " " << c.digits;
  }
  for (const std::vector<uint8_t>& bytes : {std::vector<uint8_t>{}, std::vector<uint8_t>{0x00, 0x0F, 0xA5, 0xFF}}) {
    JsonWriter out;
    out.HexBytesValue(bytes);
    EXPECT_EQ(out.Text(), json(platform::HexBytes(bytes)).dump());
  }
}

// Trees of every shape, empty and nested containers among them, deep enough to pass the indent the
// writer keeps at hand for one append.
TEST(JsonWriter, LaysOutNestedObjectsAndArraysAsDumpTwoDoes) {
  std::mt19937 random(2027);
  const auto pick = [&random](unsigned n) { return std::uniform_int_distribution<unsigned>(0, n - 1)(random); };
  std::function<json(int)> tree = [&](int depth) -> json {
    switch (depth > 0 ? pick(7) : 4 + pick(3)) {
      case 0:
      case 1: {
        json object = json::object();
        for (unsigned i = pick(4); i > 0; --i) object["k" + std::to_string(pick(100))] = tree(depth - 1);
        return object;
      }
      case 2:
      case 3: {
        json array = json::array();
        for (unsigned i = pick(4); i > 0; --i) array.push_back(tree(depth - 1));
        return array;
      }
      case 4: return "s" + std::to_string(pick(1000));
      case 5: return pick(2) == 0;
      default: return pick(3) == 0 ? json(nullptr) : json(pick(100000));
    }
  };
  for (int round = 0; round < 200; ++round) {
    const json value = tree(round < 100 ? 5 : 12);
    ASSERT_EQ(Written(value), value.dump(2)) << value.dump();
  }
  json deep = "bottom";
  for (int level = 0; level < 80; ++level) deep = (level % 2 == 0) ? json::array({deep}) : json({{"down", deep}});
  EXPECT_EQ(Written(deep), deep.dump(2));
}

TEST(JsonWriter, WrittenTreeIsTheStreamReadBack) {
  const json tree = platform::WrittenTree([](JsonWriter& out) {
    out.BeginObject().Field("name", "Setup").HexField("offset", 0x2E, 4).Field("sizes", std::vector<int>{1, 2}).EndObject();
  });
  EXPECT_EQ(tree, json({{"name", "Setup"}, {"offset", "0x002E"}, {"sizes", {1, 2}}}));
}

}  // namespace
