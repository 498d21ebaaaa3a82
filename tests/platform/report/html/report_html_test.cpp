// The HTML page of a boot report and of a comparison: on the default board's boot, with texts a
// board chooses (names, debug lines, variables) made hostile, and with small fixtures where the
// default boot does not show a case (a pad configured but not locked, an open security item, two
// cache maps).
#include <algorithm>
#include <gtest/gtest.h>
#include <png.h>

#include <fmt/format.h>

#include <map>
#include <regex>
#include <sstream>
#include <string>

#include "tests/integration/boot_test_support.h"
#include "platform/board/default_board.h"
#include "platform/board/set_option.h"
#include "platform/boot/boot_runner.h"
#include "platform/report/model/policy_fill.h"
#include "platform/report/diff/report_diff.h"
#include "platform/report/diff/report_diff_html.h"
#include "platform/report/diff/report_diff_text.h"
#include "platform/report/html/report_html.h"
#include "platform/text/html_builder.h"
#include "tools/peisim/module_map.h"

namespace platform {
namespace {


// Keeps one default boot for the whole suite, made before the first test and deleted after the
// last. The tests share it, so it is handed out as const, and a test that needs other contents
// changes its own copy.
class ReportHtml : public testing::Test {
 protected:
  static void SetUpTestSuite() { defaultBoot_ = new BootReport(BootWith({})); }
  static void TearDownTestSuite() { delete defaultBoot_; }
  static const BootReport& DefaultBoot() { return *defaultBoot_; }

 private:
  static inline BootReport* defaultBoot_ = nullptr;
};

// Counts the places where the part starts. The search resumes one character after each hit, so
// overlapping hits count too: "aa" occurs twice in "aaa".
size_t Count(const std::string& text, const std::string& part) {
  size_t count = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

// The markup of the element that opens with `start`, up to the end tag (no nesting of the same tag).
std::string ElementFrom(const std::string& page, const std::string& start, const std::string& tag) {
  const size_t begin = page.find(start);
  // A missing element gives an empty string, so a later search for expected text in it fails
  // instead of matching elsewhere on the page.
  if (begin == std::string::npos) return {};
  const size_t end = page.find("</" + tag + ">", begin);
  // The result starts with the start text itself and stops before the end tag. Without an end tag
  // it runs to the end of the page.
  return page.substr(begin, end == std::string::npos ? std::string::npos : end - begin);
}

TEST_F(ReportHtml, EverySectionIsThereUnderItsIdWithItsEntryInTheContents) {
  const std::string page = ReportToHtml(DefaultBoot());
  const std::string contents = ElementFrom(page, "<nav id=\"contents\">", "nav");
  for (const char* id : {"glance", "security", "cache-map", "policy", "gpio", "lpc", "root-ports", "hda", "logo",
                         "flash-protection", "extraction", "crash-log", "microcode", "ec-service", "pci-interrupts",
                         "subsystem-ids", "hobs", "ppis", "notifications", "pcd-writes", "msr-writes",
                         "debug-output"}) {
    // Exactly one is required, so a section written twice under the same id fails just as a
    // missing one does.
    EXPECT_EQ(Count(page, fmt::format("<section id=\"{}\">", id)), 1u) << id;
    EXPECT_EQ(Count(contents, fmt::format("<a href=\"#{}\">", id)), 1u) << id;
  }
  EXPECT_EQ(page.find("id=\"trace\""), std::string::npos) << "the trace only when the report carries it";

  // The trace is optional in the report, so it is set on a copy. Its "<-" must come out as
  // "&lt;-", even inside the pre element.
  BootReport traced = DefaultBoot();
  traced.trace = std::vector<std::string>{"io write 0x80 <- 0x9600"};
  EXPECT_NE(ReportToHtml(traced).find("<section id=\"trace\"><h2>Hardware access trace</h2><pre>io write 0x80 &lt;- 0x9600"),
            std::string::npos);
}

TEST_F(ReportHtml, TextsFromTheBoardAreEscapedEverywhere) {
  BootReport report = DefaultBoot();
  const std::string hostile = "<script>alert('&')</script>";
  // Each special character is escaped exactly once. Escaping the ampersand after the others would
  // turn "&lt;" into "&amp;lt;", and the search for this text would fail.
  const std::string escaped = "&lt;script&gt;alert(&#39;&amp;&#39;)&lt;/script&gt;";
  // Each text gets its own leading word, so the loop below can tell which place on the page failed
  // to escape it.
  report.debugLines.push_back("debug " + hostile);
  report.bootErrors.push_back("boot error " + hostile);
  report.hobs.front().name = "hob " + hostile;
  report.callbacks.front().callback = "callback " + hostile;
  // The next line takes the first change, which an empty list does not have.
  ASSERT_FALSE(report.policy.changes.empty());
  report.policy.changes.front().sources.push_back({"var" + hostile, 0x2E, 1});
  // The key carries an extra double quote because it ends up in an id attribute, where a raw quote
  // would close the value early.
  report.security.items.push_back({"key\"" + hostile, "title " + hostile, SecurityVerdict::Open, "reason " + hostile,
                                   {{"name " + hostile, "value " + hostile}}});
  const std::string page = ReportToHtml(report);
  // The page has no script of its own, so a single "<script" anywhere means that a board text got
  // through raw.
  EXPECT_EQ(page.find("<script"), std::string::npos);
  for (const char* where : {"debug ", "boot error ", "hob ", "callback ", "var", "title ", "reason ", "name ", "value "})
    EXPECT_NE(page.find(where + escaped), std::string::npos) << where;
  EXPECT_NE(page.find("id=\"security-key&quot;" + escaped + "\""), std::string::npos) << "inside an attribute";
}

TEST_F(ReportHtml, PageFetchesNothing) {
  const std::string page = ReportToHtml(DefaultBoot());
  EXPECT_EQ(page.find("http:"), std::string::npos);
  EXPECT_EQ(page.find("https:"), std::string::npos);
  EXPECT_EQ(page.find("url("), std::string::npos);
  EXPECT_EQ(page.find("<link"), std::string::npos);
  EXPECT_EQ(page.find("<script"), std::string::npos);
  // The raw string needs the delimiter "re" because the pattern itself contains a closing
  // parenthesis followed by a quote, which would end a plain raw string.
  const std::regex source(R"re(src="([^"]*)")re");
  size_t sources = 0;
  // Searching backwards from position 0 can only match at the very start, so this is a test for
  // the prefix "data:".
  for (auto it = std::sregex_iterator(page.begin(), page.end(), source); it != std::sregex_iterator(); ++it, ++sources)
    EXPECT_EQ((*it)[1].str().rfind("data:", 0), 0u) << (*it)[1].str().substr(0, 40);
  // The exact count also proves that the loop above looked at something. With no src on the page
  // it would have checked nothing.
  EXPECT_EQ(sources, 1u) << "the logo";
  const std::regex link(R"re(href="([^"]*)")re");
  // Links may only lead to places within the page itself, as the entries of the contents do.
  for (auto it = std::sregex_iterator(page.begin(), page.end(), link); it != std::sregex_iterator(); ++it)
    EXPECT_EQ((*it)[1].str().front(), '#') << (*it)[1].str();
}

// The default map: WB below 640K, UC video hole, WP option ROMs, WB to the SMRAM hole, UC to 4 GiB,
// WB above. Each range is a rect of its type's class with its addresses, and the ranges in the
// first MiB and above 4 GiB are wide enough to see.
TEST_F(ReportHtml, CacheMapBarHasARectPerRangeOfItsTypeWithItsAddress) {
  const std::vector<CacheMapRange>& map = DefaultBoot().cacheMap;
  ASSERT_EQ(map.size(), 6u);
  // The keys are the x86 memory type encodings: 0 is uncacheable, 5 write-protected and 6
  // write-back. A range of another type makes at() throw, which fails the test.
  const std::map<uint32_t, std::string> typeClass = {{0, "mt-uc"}, {5, "mt-wp"}, {6, "mt-wb"}};
  const std::string svg = ElementFrom(ReportToHtml(DefaultBoot()), "<figure class=\"cache-map\">", "figure");
  ASSERT_FALSE(svg.empty());
  // The groups are the class, x, width, base and end, in that order. The y and height are matched
  // but not captured, and the attributes must come in exactly this order for a rect to be found.
  const std::regex rect(
      R"re(<rect class="([a-z-]+)" x="([0-9.]+)" y="[0-9.]+" width="([0-9.]+)" height="[0-9.]+" data-base="(0x[0-9A-F]+)" data-end="(0x[0-9A-F]+)")re");
  // The matches hold iterators into svg rather than copies of the text, so svg must stay alive and
  // unchanged while they are used.
  std::vector<std::smatch> rects;
  for (auto it = std::sregex_iterator(svg.begin(), svg.end(), rect); it != std::sregex_iterator(); ++it)
    rects.push_back(*it);
  // This must stop the test on a mismatch, since the loop indexes rects by the position in the
  // map.
  ASSERT_EQ(rects.size(), map.size());
  double previousEnd = 0;
  for (size_t i = 0; i < map.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(rects[i][1].str(), typeClass.at(*map[i].type));
    EXPECT_EQ(rects[i][4].str(), fmt::format("0x{:X}", map[i].base));
    EXPECT_EQ(rects[i][5].str(), fmt::format("0x{:X}", map[i].end));
    EXPECT_NE(svg.find(fmt::format(">0x{:X}</text>", map[i].base)), std::string::npos) << "address label";
    const double x = std::stod(rects[i][2].str()), width = std::stod(rects[i][3].str());
    EXPECT_GE(width, 20.0) << "every range of the default map shows";
    // The first range has no predecessor and is compared with itself. From the second on, x must
    // equal the end of the range before, within 0.02, as the coordinates are read back from
    // decimal text.
    EXPECT_NEAR(x, previousEnd == 0 ? x : previousEnd, 0.02) << "ranges follow each other in address order";
    previousEnd = x + width;
  }
  // Beside the bar: the registers that make it.
  const std::string page = ReportToHtml(DefaultBoot());
  // Variable range 2 uses the register pair at 0x200 + 2 * 2. The mask 0x7FFF800000 leaves
  // 0x800000 below 2^39, which is the 8 MiB shown.
  EXPECT_NE(page.find("<td>2 (0x204/0x205)</td><td>0x7B800000</td><td>0x7FFF800000</td><td>8 MiB</td><td>UC</td>"),
            std::string::npos);
  // One fixed-range register describes eight pieces: 8 times 16 KiB is 0x20000, the distance from
  // 0xA0000 to 0xC0000.
  EXPECT_NE(page.find("<td>0x259</td><td>[0xA0000, 0xC0000)</td><td>16 KiB</td><td>all UC</td>"), std::string::npos);
  // In 0xC06, bit 11 enables the ranges, bit 10 the fixed ones, and the low byte 6 is the default
  // type WB.
  EXPECT_NE(page.find("<td>0xC06</td><td>enabled</td><td>enabled</td><td>WB</td>"), std::string::npos);
}

TEST_F(ReportHtml, GpioGridMarksConfiguredAndLockedPadsApart) {
  BootReport report = DefaultBoot();
  // The two empty braces are the pad's state before and after, both all zero. A test pad therefore
  // differs only in what is set on its after side.
  GpioPadReport configuredAndLocked{2, 5, 0x07020005, {}, {}};
  configuredAndLocked.after.dw0 = 0x200;
  configuredAndLocked.after.cfgLock = true;
  GpioPadReport lockedOnly{2, 6, 0x07020006, {}, {}};
  // Lock bits alone must not make a pad "changed". Both are set here, so each of them is shown to
  // count as a lock only.
  lockedOnly.after.cfgLock = lockedOnly.after.txLock = true;
  GpioPadReport configuredOnly{2, 7, 0x07020007, {}, {}};
  // Host ownership is no lock, so it marks the pad as changed although dw0 stays the same.
  configuredOnly.after.hostOwn = true;
  report.gpio.pads = {configuredAndLocked, lockedOnly, configuredOnly};
  const std::string page = ReportToHtml(report);
  EXPECT_NE(page.find("<div class=\"pad changed locked\" title=\"pad 5 of group 2 (0x07020005): dw0 0x00000000-&gt;0x00000200, cfgLock 0-&gt;1\" data-pad=\"0x07020005\">"),
            std::string::npos);
  EXPECT_NE(page.find("<div class=\"pad locked\" title=\"pad 6 of group 2 (0x07020006): cfgLock 0-&gt;1, txLock 0-&gt;1\" data-pad=\"0x07020006\">"),
            std::string::npos);
  EXPECT_NE(page.find("<div class=\"pad changed\" title=\"pad 7 of group 2 (0x07020007): hostOwn 0-&gt;1\" data-pad=\"0x07020007\">"),
            std::string::npos);

  // The default boot locks every pad and configures two pads of group 4 besides.
  const std::string defaultPage = ReportToHtml(DefaultBoot());
  // The trailing space in the search text matches only a pad that has a further class. Equality
  // with the number of pads therefore means that none is drawn without a state.
  EXPECT_EQ(Count(defaultPage, "<div class=\"pad "), DefaultBoot().gpio.pads.size());
  EXPECT_EQ(Count(defaultPage, "<div class=\"pad changed locked\""), 2u);
  EXPECT_EQ(Count(defaultPage, "<div class=\"pad locked\""), DefaultBoot().gpio.pads.size() - 2);
}

// Collects six bits per character and emits a byte whenever eight or more are waiting. For "TQ==",
// T is 19 and Q is 16: 19 * 64 + 16 = 1232 with 12 bits waiting, and 1232 >> 4 = 77 is "M". The
// four bits left over are dropped at the padding. The input must hold only characters of the
// alphabet, for the result of find is used unchecked.
std::string Base64Decoded(const std::string& text) {
  const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string bytes;
  uint32_t bits = 0;
  int count = 0;
  for (char c : text) {
    if (c == '=') break;
    bits = bits << 6 | static_cast<uint32_t>(alphabet.find(c));
    // The count is lowered by eight inside the shift, so the shift keeps just the bits not yet
    // used. Older bits still standing above the byte are cut off by the mask.
    if ((count += 6) >= 8) bytes += static_cast<char>((bits >> (count -= 8)) & 0xFF);
  }
  return bytes;
}

TEST_F(ReportHtml, LogoIsThePngOfTheBltPixels) {
  const std::optional<LogoReport>& logo = DefaultBoot().logo;
  ASSERT_TRUE(logo && !logo->pixels.empty());
  const std::string page = ReportToHtml(DefaultBoot());
  const std::string prefix = "<img class=\"logo\" src=\"data:image/png;base64,";
  const size_t start = page.find(prefix);
  ASSERT_NE(start, std::string::npos);
  const size_t end = page.find('"', start + prefix.size());
  // The length is what lies between the end of the prefix and the closing quote of the src
  // attribute.
  const std::string png = Base64Decoded(page.substr(start + prefix.size(), end - start - prefix.size()));

  png_image image{};
  // libpng's simplified interface requires a zeroed structure with the version set before the
  // first call.
  image.version = PNG_IMAGE_VERSION;
  ASSERT_NE(png_image_begin_read_from_memory(&image, png.data(), png.size()), 0) << image.message;
  // The format is set after the header is read, because that call fills in the file's own format,
  // and before PNG_IMAGE_SIZE, which computes the buffer from it: four bytes per pixel here, in
  // the byte order of the BLT.
  image.format = PNG_FORMAT_BGRA;
  ASSERT_EQ(image.width, logo->width);
  ASSERT_EQ(image.height, logo->height);
  std::vector<uint8_t> bgra(PNG_IMAGE_SIZE(image));
  // A row stride of 0 asks for rows packed without gaps, so the buffer can be compared directly
  // with the BLT pixels.
  ASSERT_NE(png_image_finish_read(&image, nullptr, bgra.data(), 0, nullptr), 0) << image.message;
  // The BLT's reserved byte is not kept: the PNG's alpha is opaque.
  std::vector<uint8_t> expected = logo->pixels;
  // The fourth byte of each pixel sits at 3, 7, 11 and so on.
  for (size_t i = 3; i < expected.size(); i += 4) expected[i] = 0xFF;
  EXPECT_EQ(bgra, expected);
}

TEST_F(ReportHtml, PolicyChangesShowTheSetupBytesThatCausedThem) {
  BootReport report = DefaultBoot();
  PolicyChangeReport& change = report.policy.changes.front();
  // The three widths cover the three forms of a source: a byte has no suffix, a word gets ".w" and
  // a dword ".d". The offset has at least two hex digits, so 0x8 is shown as 0x08.
  change.sources = {{"Setup", 0x2E, 1}, {"PchSetup", 0x120, 2}, {"SaSetup", 0x8, 4}};
  const std::string page = ReportToHtml(report);
  EXPECT_NE(page.find(fmt::format("<td class=\"num\">0x{:02X}</td><td>{}</td>", change.offset,
                                  change.width == 1 ? "byte" : change.width == 2 ? "word" : "dword")),
            std::string::npos);
  EXPECT_NE(page.find("<td class=\"num\">Setup[0x2E], PchSetup.w[0x120], SaSetup.d[0x08]</td>"), std::string::npos);
  // Counted on the modified report, whose first change now has sources, so the number fits the
  // page that was built from it.
  const auto unsourced = std::count_if(report.policy.changes.begin(), report.policy.changes.end(),
                                       [](const PolicyChangeReport& c) { return c.sources.empty(); });
  EXPECT_EQ(Count(page, "<td class=\"quiet\">-</td>"), static_cast<size_t>(unsourced)) << "fields no row writes name no source";
}

TEST_F(ReportHtml, SecurityItemsShowVerdictByWordAndColour) {
  const std::string empty = ElementFrom(ReportToHtml(DefaultBoot()), "<section id=\"security\">", "section");
  // The text for an empty list can be checked only if the default boot has no items, so the check
  // depends on that.
  if (DefaultBoot().security.items.empty()) {
    EXPECT_NE(empty.find("no items"), std::string::npos);
  }

  BootReport report = DefaultBoot();
  report.security.items = {
      {"gpio-locks", "pads locked", SecurityVerdict::Holds, "every pad is locked", {{"unlock HOB", "none"}}},
      {"flash-protection", "flash write-protected", SecurityVerdict::Open, "range 0 leaves the BIOS region writable",
       {{"PchSetup[0x5F]", "0x00"}, {"pcd:205", "0x1"}}},
  };
  const std::string section = ElementFrom(ReportToHtml(report), "<section id=\"security\">", "section");
  // The key becomes part of the row's id, and the verdict appears both as the cell's class and as
  // its word, so it can be read without the colour.
  EXPECT_NE(section.find("<tr id=\"security-gpio-locks\"><td class=\"holds\">holds</td><td>pads locked</td>"),
            std::string::npos);
  // The cells follow the order verdict, title, reason, deciding values, with one div for each
  // value.
  EXPECT_NE(section.find("<tr id=\"security-flash-protection\"><td class=\"open\">open</td><td>flash write-protected</td>"
                         "<td>range 0 leaves the BIOS region writable</td>"
                         "<td><div><code>PchSetup[0x5F]</code> = <code>0x00</code></div>"
                         "<div><code>pcd:205</code> = <code>0x1</code></div></td>"),
            std::string::npos);
  EXPECT_EQ(section.find("no items"), std::string::npos);
  // The glance counts the open items, so one open item is seen before the section is reached.
  const std::string glance = ElementFrom(ReportToHtml(report), "<section id=\"glance\">", "section");
  EXPECT_NE(glance.find("<b>security</b><span class=\"bad\">1 open</span>"), std::string::npos) << glance;
  // The open item is the last in the list. Removing it leaves only the one that holds, and the
  // glance must switch from the count to the good text.
  report.security.items.pop_back();
  EXPECT_NE(ElementFrom(ReportToHtml(report), "<section id=\"glance\">", "section")
                .find("<b>security</b><span class=\"good\">every item holds</span>"),
            std::string::npos);
}

TEST_F(ReportHtml, DiffPageShowsTheChangedFieldsBeforeAndAfterWithTheirSources) {
  const BootReport changed = BootWith({"Setup[0x2E]=2"});
  const ReportDiff diff = DiffReports(DefaultBoot(), changed);
  // With no blocks the loop below would check nothing and the test would pass.
  ASSERT_FALSE(diff.blocks.empty());
  const std::string page = ReportDiffToHtml(diff);
  EXPECT_NE(page.find("<section id=\"policy\">"), std::string::npos);
  for (const PolicyBlockDifference& block : diff.blocks) {
    EXPECT_NE(page.find("<h3>" + block.block + " ("), std::string::npos) << block.block;
    for (const BlockFieldDifference& field : block.fields) {
      // A side still holding the silicon default's fill shows it as fill, in the text's own form.
      const std::string before = PolicyValueText(field.before, field.width, field.beforeFill);
      const std::string after = PolicyValueText(field.after, field.width, field.afterFill);
      EXPECT_NE(page.find(fmt::format("<td class=\"num\">0x{:02X}</td>", field.offset)), std::string::npos);
      // The search text ends after the value, without the closing tag, so it does not depend on
      // what follows in the cell.
      EXPECT_NE(page.find("<td class=\"num side-before\">" + before), std::string::npos) << block.block << " " << before;
      EXPECT_NE(page.find("<td class=\"num side-after\">" + after), std::string::npos) << block.block << " " << after;
    }
  }

  // The fixture fixes one whole row, which the boots above do not pin down: offset 0x24, one byte
  // wide, going from 0x00 to 0x20, shown in hex with 32 in decimal beside it.
  ReportDiff fixture;
  fixture.blocks.push_back({PolicyStage::PostMem, "PchGeneralBlock", {}, DiffChange::Changed, 0x40, 0x40,
                            {{0x24, 1, 0x00, 0x20, {{"Setup", 0x2E, 1}}}}});
  EXPECT_NE(ReportDiffToHtml(fixture).find("<tr class=\"changed\"><td class=\"num\">0x24</td><td>byte</td>"
                                           "<td class=\"num side-before\">0x00 (0)</td>"
                                           "<td class=\"num side-after\">0x20 (32)</td>"
                                           "<td class=\"num\">Setup[0x2E]</td></tr>"),
            std::string::npos);
}

TEST_F(ReportHtml, DiffPageDrawsBothCacheMapsWhenTheyDiffer) {
  // Each range is a base, an end that is not included and a memory type. A range without a type
  // stands for undefined memory and must get a class of its own.
  ReportDiff diff;
  diff.cacheMap = ValueDifference<std::vector<CacheMapRange>>{
      {{0, 0xA0000, 6}, {0xA0000, 0x100000, 0}, {0x100000, 0x1000000000, 6}},
      {{0, 0x100000, 6}, {0x100000, 0x100000000, 0}, {0x100000000, 0x1000000000, std::nullopt}}};
  const std::string page = ReportDiffToHtml(diff);
  // Both figures have the same class, so the caption is part of the start text to tell them apart.
  const std::string before = ElementFrom(page, "<figure class=\"cache-map\"><figcaption>base boot", "figure");
  const std::string after = ElementFrom(page, "<figure class=\"cache-map\"><figcaption>other boot", "figure");
  EXPECT_EQ(Count(before, "<rect "), 3u);
  EXPECT_EQ(Count(after, "<rect "), 3u);
  EXPECT_NE(after.find("<rect class=\"mt-undefined\""), std::string::npos);
  EXPECT_NE(page.find("<tr class=\"removed\"><td>removed</td><td class=\"side-before\">[0xA0000, 0x100000) UC</td>"),
            std::string::npos);
  // A range found only in the other boot leaves the before cell empty instead of dropping it, so
  // the columns stay aligned.
  EXPECT_NE(page.find("<tr class=\"added\"><td>added</td><td class=\"side-before\"></td><td class=\"side-after\">"
                      "[0x100000000, 0x1000000000) undefined</td>"),
            std::string::npos);

  // A diff built with no differences gets the sentence that says so.
  EXPECT_NE(ReportDiffToHtml(ReportDiff{}).find("Both boots left the same report."), std::string::npos);
}

TEST_F(ReportHtml, DiffPageShowsASecurityItemThatOpened) {
  // Both boots share the mmio8 setting, so the Setup byte is the only input that differs between
  // them.
  const BootReport base = BootWith({"mmio8:0xFE001024=4"});
  const BootReport open = BootWith({"mmio8:0xFE001024=4", "Setup[0x2E]=0"});
  const std::string section =
      ElementFrom(ReportDiffToHtml(DiffReports(base, open)), "<section id=\"security\">", "section");
  ASSERT_FALSE(section.empty());
  EXPECT_NE(section.find("<td>me-lock</td>"), std::string::npos) << section;
  EXPECT_NE(section.find("holds"), std::string::npos);
  EXPECT_NE(section.find("open"), std::string::npos);
}

// The words a reader sees of some markup: tags dropped, the builder's escapes undone, each run of
// white space one space.
std::string VisibleText(const std::string& markup) {
  // Tags become a space, not nothing, or the words of neighbouring cells would run together. They
  // go before the escapes are undone, since a "<" that belongs to the text would otherwise be
  // taken for the start of a tag.
  std::string text = std::regex_replace(markup, std::regex("<[^>]*>"), " ");
  // The ampersand comes last. If it came first, "&amp;lt;", which stands for the text "&lt;",
  // would be decoded twice and end up as "<".
  for (const auto& [escaped, plain] : std::initializer_list<std::pair<const char*, const char*>>{
           {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&#39;", "'"}, {"&amp;", "&"}})
    text = std::regex_replace(text, std::regex(escaped), plain);
  return std::regex_replace(text, std::regex("\\s+"), " ");
}

// The text comparison's sections by title, each its lines below the title.
std::map<std::string, std::vector<std::string>> TextSections(const std::string& text) {
  std::map<std::string, std::vector<std::string>> sections;
  // A pointer into the map stays valid while further titles are inserted, because std::map does
  // not move its elements.
  std::vector<std::string>* current = nullptr;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    if (line.empty()) continue;
    // A line that is not indented starts a section. A title that occurs again adds to the lines
    // already stored under it.
    if (line[0] != ' ') current = &sections[line];
    else if (current != nullptr) current->push_back(line);
  }
  return sections;
}

// Every value on either side of a "->" in a text line: the word before it and the word after it,
// and for a line that continues the one above ("    -> holds ...") both lines whole; plus the name a
// deciding value is given ("      allocations guarded: 12 -> 13").
std::vector<std::string> ChangedValues(const std::vector<std::string>& lines) {
  std::vector<std::string> values;
  // Strips the punctuation around a word, so "(12" becomes "12" and "13)," becomes "13".
  const auto trimmed = [](std::string word) {
    while (!word.empty() && std::string(",;)").find(word.back()) != std::string::npos) word.pop_back();
    while (!word.empty() && word.front() == '(') word.erase(0, 1);
    return word;
  };
  for (size_t i = 0; i < lines.size(); ++i) {
    // Any indentation shrinks to a single space, so the tests below can rely on exactly one in
    // front.
    const std::string line = std::regex_replace(lines[i], std::regex("\\s+"), " ");
    if (line.starts_with(" -> ")) {
      values.push_back(line.substr(4));
      // The earlier value is on the line above, after its "~", "+" or "-" mark and one space,
      // hence the 2. The line above must carry such a mark.
      if (i > 0) values.push_back(std::regex_replace(lines[i - 1].substr(lines[i - 1].find_first_of("~+-") + 2), std::regex("\\s+"), " "));
      continue;
    }
    // For " x: 12 -> 13" the arrow's space is at 6 and the last space before it at 3, so the word
    // from 4 is "12" and the one from 10 is "13". The search goes on behind each arrow, so a line
    // with several changes yields all of their values.
    for (size_t arrow = line.find(" -> "); arrow != std::string::npos; arrow = line.find(" -> ", arrow + 4)) {
      const size_t start = line.rfind(' ', arrow - 1) + 1;
      const size_t end = line.find(' ', arrow + 4);
      values.push_back(trimmed(line.substr(start, arrow - start)));
      values.push_back(trimmed(line.substr(arrow + 4, end == std::string::npos ? std::string::npos : end - arrow - 4)));
    }
    std::smatch named;
    // The whole line must have the form of a lower-case name, a colon and an arrow. From "
    // allocations guarded: 12 -> 13" it takes "allocations guarded".
    if (std::regex_match(line, named, std::regex(" ([a-z][a-z ]*): .* -> .*"))) values.push_back(named[1]);
  }
  // Trimming can leave an empty word. It would be found in any text, so a check on it would prove
  // nothing.
  std::erase(values, std::string());
  return values;
}

// The comparison page shows every value the text comparison shows changed, in the section of the
// same title: no difference is told in words on one and left out of the other.
TEST_F(ReportHtml, DiffPageShowsEveryChangedValueOfTheTextDiff) {
  // Each entry is the list of settings for one boot, which is compared with the default boot.
  const std::vector<std::vector<std::string>> changes = {
      {"Setup[0x2E]=2"},
      {"msr:0xFE=0xD0A", "msr:0x1F2=0x7B000006", "msr:0x1F3=0xFF800800"},
      {"boot-mode=0x11"},
      {"Cpu.d[0x32]=40000", "pcd:205=1"},
      {"missing:Setup"},
  };
  for (const auto& sets : changes) {
    const ReportDiff diff = DiffReports(DefaultBoot(), BootWith(sets));
    const std::string page = ReportDiffToHtml(diff);
    // From the summary on: the inputs before it are no change.
    const std::string text = ReportDiffToText(diff);
    for (const auto& [title, lines] : TextSections(text.substr(text.find("\nSummary\n")))) {
      // Such a line starts in the first column and so was taken for a title, but it has no section
      // on the page.
      if (title.starts_with("- only in")) continue;
      const std::string heading = "<h2>" + HtmlEscape(title) + "</h2>";
      const size_t at = page.find(heading);
      // Without the heading there is no position to cut from, so this ends the test and names the
      // settings that led to it.
      ASSERT_NE(at, std::string::npos) << testing::PrintToString(sets) << " has no section " << title;
      // A heading starts with a capital where the text's line does not.
      const auto lower = [](std::string text) {
        // The character goes through unsigned char because tolower is undefined for negative
        // values.
        std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
        return text;
      };
      // Cuts from the heading to the end of that section, so a value shown only in some other
      // section does not count. Runs of white space are collapsed here as in ChangedValues, which
      // lets values of several words match.
      const std::string shown = lower(VisibleText(page.substr(at, page.find("</section>", at) - at)));
      for (const std::string& value : ChangedValues(lines))
        EXPECT_NE(shown.find(lower(value)), std::string::npos) << testing::PrintToString(sets) << " " << title << ": " << value
                                                         << "\n" << shown;
    }
  }
}

TEST_F(ReportHtml, DiffPageLeadsWithTheSummaryAfterTheInputsAndColoursVerdicts) {
  // In 0xD0A bit 11 is set, which announces the SMRAM range registers, and 0x1F2 and 0x1F3 are
  // their base and mask. With them set up, smram-cache goes from open to holds, the one verdict
  // that the summary must show.
  const ReportDiff diff =
      DiffReports(DefaultBoot(), BootWith({"msr:0xFE=0xD0A", "msr:0x1F2=0x7B000006", "msr:0x1F3=0xFF800800"}));
  const std::string page = ReportDiffToHtml(diff);
  const size_t summary = page.find("<section id=\"summary\">");
  ASSERT_NE(summary, std::string::npos);
  EXPECT_LT(summary, page.find("<section id=\"security\">"));
  // Right after the section that says what each boot was made from.
  const size_t first = page.find("<section ");
  EXPECT_LT(first, summary);
  // Searching from just behind the first section's start finds the second, which must be the
  // summary.
  EXPECT_EQ(page.find("<section ", first + 1), summary);
  const std::string lead = ElementFrom(page, "<section id=\"summary\">", "section");
  EXPECT_NE(lead.find("<tr class=\"changed\"><td>smram-cache</td><td class=\"side-before\"><span class=\"open\">open</span>"
                      "</td><td class=\"side-after\"><span class=\"holds\">holds</span></td></tr>"),
            std::string::npos)
      << lead;
  // The row links to the section by its id and gives the number of differences in it, here the one
  // item.
  EXPECT_NE(lead.find("<a href=\"#security\">security</a></td><td class=\"num\">1</td>"), std::string::npos) << lead;
  const std::string security = ElementFrom(page, "<section id=\"security\">", "section");
  EXPECT_NE(security.find("<span class=\"open\">open</span> smram-cache: "), std::string::npos) << security;
  EXPECT_NE(security.find("<span class=\"holds\">holds</span> smram-cache: "), std::string::npos) << security;

  const std::string same = ReportDiffToHtml(DiffReports(DefaultBoot(), DefaultBoot()));
  EXPECT_NE(ElementFrom(same, "<section id=\"summary\">", "section").find("Both boots left the same report."),
            std::string::npos);
}

}  // namespace
}  // namespace platform
