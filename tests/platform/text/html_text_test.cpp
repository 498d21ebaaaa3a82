// The pieces of the report pages' markup: escaping of every text a board can choose, and the
// base64 of their data: URIs.
#include <gtest/gtest.h>

#include <string>

#include "platform/text/base64_text.h"
#include "platform/text/html_builder.h"

namespace {

TEST(HtmlText, EscapeLeavesNoMarkupCharacterOfItsOwn) {
  const struct {
    const char* text;
    const char* escaped;
  } cases[] = {
      {"", ""},
      {"Setup", "Setup"},
      {"<script>alert(1)</script>", "&lt;script&gt;alert(1)&lt;/script&gt;"},
      {"a & b", "a &amp; b"},
      {"&amp;", "&amp;amp;"},  // an entity the board wrote stays the text it wrote
      {"\" onload=\"x", "&quot; onload=&quot;x"},
      {"it's", "it&#39;s"},
      {"caf\xC3\xA9", "caf\xC3\xA9"},  // other bytes pass as they are: the page is UTF-8
  };
  for (const auto& c : cases) EXPECT_EQ(platform::HtmlEscape(c.text), c.escaped) << c.text;
}

TEST(HtmlText, BuilderEscapesTextAndAttributesButNotMarkup) {
  platform::HtmlBuilder html;
  html.Open("td", {{"title", "a\"<b>"}}).Text("x<y").Close("td").Element("p", "&", {{"class", "quiet"}}).Raw("<br>");
  EXPECT_EQ(html.Markup(), "<td title=\"a&quot;&lt;b&gt;\">x&lt;y</td><p class=\"quiet\">&amp;</p><br>");
}

TEST(HtmlText, Base64OfTheStandardsVectorsAndEveryByte) {
  const struct {
    std::string bytes;
    const char* encoded;
  } cases[] = {
      {"", ""},           {"f", "Zg=="},         {"fo", "Zm8="},         {"foo", "Zm9v"},
      {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"},
      {std::string("\x00\xFF\xFE", 3), "AP/+"},  // high bytes are not sign-extended
      {std::string("\xFB\xEF\xBE", 3), "++++"},
  };
  for (const auto& c : cases) EXPECT_EQ(platform::Base64(c.bytes), c.encoded) << c.encoded;
}

}  // namespace
