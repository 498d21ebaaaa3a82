// Which variable bytes the report names for a policy field: the catalogue made from the module's
// mapping rows, the report's changes against the silicon defaults and the diff of two boots.
#include <gtest/gtest.h>

#include <algorithm>
#include <nlohmann/json.hpp>
#include <tuple>

#include "tests/integration/boot_test_support.h"
#include "platform/board/default_board.h"
#include "platform/board/set_option.h"
#include "platform/boot/boot_runner.h"
#include "platform/report/json/policy_json.h"
#include "platform/report/model/policy_sources.h"
#include "platform/report/text/policy_text.h"
#include "platform/report/diff/report_diff.h"
#include "platform/report/diff/report_diff_json.h"
#include "platform/report/diff/report_diff_text.h"
#include "tools/peisim/module_map.h"

namespace platform {

// Ties each policy field back to the setup variable bytes that can decide its value, and checks
// that link from both ends. PolicyFieldSources goes from a block and offset to the variable bytes,
// and MappingRowSources lists the bytes known for one variable. In between, whole boots made by
// BootWith show the same sources attached to a report's changes and to a diff's fields, as text
// and as JSON. GoogleTest finds PrintTo through the argument's namespace, so it has to stay in
// platform, outside the unnamed namespace, for failures to print readable sources.
void PrintTo(const PolicySourceReport& source, std::ostream* out) { *out << PolicySourceText(source); }

namespace {

using json = nlohmann::ordered_json;


// Returns the first change with this block name and offset, or null, so callers assert before they
// use it. The pointer leads into policy.changes and is valid as long as that report lives and its
// list is not altered.
const PolicyChangeReport* FindChange(const PolicyReport& policy, const std::string& block, uint32_t offset) {
  for (const PolicyChangeReport& change : policy.changes)
    if (change.block == block && change.offset == offset) return &change;
  return nullptr;
}

// Every lookup asks for a range of bytes in a block and expects the variable ranges in ascending
// order. The range of a source has its own width: the two-byte field at 0x20 of CpuPowerLimitBlock
// comes from a four-byte source at 0x32.
TEST(PolicySources, NameTheVariableBytesOfEveryRowThatWritesTheField) {
  const struct {
    const char* what;
    // The table is part of the key: the same block name and offset that have three sources in the
    // post-memory table have none in the pre-memory one.
    PolicyStage table;
    const char* block;
    // For arrays the offset is spelled as start plus index times stride. Root port 5's word is at
    // 0x54 + 5 * 0x2C = 0x130 in the block, and its source at 0x308 + 5 * 2 = 0x312 in PchSetup,
    // so a mix-up of the two strides gives a wrong answer.
    uint32_t offset;
    uint8_t width;
    // An empty list is a real expectation: it says that no mapping row accounts for the field,
    // even where other code writes it.
    std::vector<PolicySourceReport> expected;
  } cases[] = {
      {"a byte copied from a byte", PolicyStage::PostMem, "PchRootPortBlock", 0x4E0, 1, {{"PchSetup", 0x339, 1}}},
      {"a word converted from a dword", PolicyStage::PostMem, "CpuPowerLimitBlock", 0x20, 2, {{"CpuSetup", 0x32, 4}}},
      {"bit fields of one byte", PolicyStage::PostMem, "SaGraphicsBlock", 0x1C, 1,
       {{"SaSetup", 0x36, 1}, {"SaSetup", 0x41, 1}, {"SaSetup", 0x43, 1}, {"SaSetup", 0x47, 1}}},
      // Bits 13-20 lie in bytes 0x1D and 0x1E, so their byte is a source of both and of neither neighbour.
      {"a bit range counts for each byte it spans", PolicyStage::PostMem, "SaGraphicsBlock", 0x1E, 1,
       {{"SaSetup", 0x48, 1}, {"SaSetup", 0x49, 1}, {"SaSetup", 0x4A, 1}}},
      {"the byte above the last bit has none", PolicyStage::PostMem, "SaGraphicsBlock", 0x1F, 1, {}},
      {"root port 3's entry byte: both strides", PolicyStage::PostMem, "PchRootPortBlock", 0x3F + 3 * 0x2C, 1,
       {{"PchSetup", 0x110 + 3, 1}}},
      {"root port 5's word: a word array", PolicyStage::PostMem, "PchRootPortBlock", 0x54 + 5 * 0x2C, 2,
       {{"PchSetup", 0x308 + 5 * 2, 2}}},
      {"a constant under a condition on Setup, beside a copy", PolicyStage::PostMem, "SaOptionBlock", 0x1C, 1,
       {{"Setup", 0x609, 1}, {"Setup", 0x60B, 1}, {"SaSetup", 0x84, 1}}},
      {"ratio 5: its byte and the count that decides it is written", PolicyStage::PostMem, "CpuRatioBlock", 0x24 + 5, 1,
       {{"CpuSetup", 0x80, 1}, {"CpuSetup", 0x81 + 5, 1}}},
      {"eight bytes ORed into one dword", PolicyStage::PostMem, "PchGeneralBlock", 0x30, 4,
       {{"PchSetup", 0x13, 1}, {"PchSetup", 0x14, 1}, {"PchSetup", 0x15, 1}, {"PchSetup", 0x16, 1},
        {"PchSetup", 0x17, 1}, {"PchSetup", 0x18, 1}, {"PchSetup", 0x19, 1}, {"PchSetup", 0x1A, 1}}},
      {"rows the audio code step runs", PolicyStage::PostMem, "PchHdaBlock", 0x1C, 1,
       {{"PchSetup", 0x4D0, 1}, {"PchSetup", 0x4DE, 1}, {"PchSetup", 0x4E1, 1}}},
      {"rows the CPU feature-group step runs", PolicyStage::PostMem, "CpuFeatureBlock", 0x20, 2,
       {{"CpuSetup", 0x51, 2}}},
      {"the PCI interrupt entries the board step writes", PolicyStage::PostMem, "PchInterruptBlock", 0x20, 4, {}},
      {"the eMMC tuning the board step writes", PolicyStage::PostMem, "PchEmmcBlock", 0x20, 4, {}},
      {"a block looked up in the other table", PolicyStage::PreMem, "SaOptionBlock", 0x1C, 1, {}},
      {"a block outside the catalogue", PolicyStage::PostMem, "NoSuchBlock", 0x1C, 4, {}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(PolicyFieldSources(c.table, c.block, c.offset, c.width), c.expected) << c.what;
    // The GUID overload must agree with the lookup by name. A block that the catalogue doesn't
    // hold, such as NoSuchBlock, matches nothing here and is checked by name alone.
    for (const ConfigBlockInfo& info : ConfigBlockCatalogue) {
      if (std::string_view(info.Name) == c.block) {
        EXPECT_EQ(PolicyFieldSources(c.table, *info.Guid, c.offset, c.width), c.expected) << c.what << ", by GUID";
      }
    }
  }
}

TEST(PolicySources, TheReportNamesThemForEachChangedFieldInTextAndJson) {
  const BootReport report = BootWith({});
  const PolicyChangeReport* const me = FindChange(report.policy, "MeOptionBlock", 0x1C);
  // The assertion must stop the test here, since the next checks dereference the pointer.
  ASSERT_NE(me, nullptr);
  const std::vector<PolicySourceReport> meSources = {{"MeSetup", 0x0D, 1}, {"MeSetup", 0x10, 1}, {"MeSetup", 0x12, 1}};
  EXPECT_EQ(me->sources, meSources);
  // Offsets are strings with four hex digits, while width stays a number.
  EXPECT_EQ(PolicyChangeToJson(*me)["sources"], json::parse(R"([{"variable": "MeSetup", "offset": "0x000D", "width": 1},
      {"variable": "MeSetup", "offset": "0x0010", "width": 1}, {"variable": "MeSetup", "offset": "0x0012", "width": 1}])"));

  // The board step's interrupt routing changed the field; no row writes it.
  const PolicyChangeReport* const interrupt = FindChange(report.policy, "PchInterruptBlock", 0x20);
  ASSERT_NE(interrupt, nullptr);
  EXPECT_TRUE(interrupt->sources.empty());
  // A field without sources keeps its key with an empty array, so readers need not test whether
  // the key exists.
  EXPECT_EQ(PolicyChangeToJson(*interrupt)["sources"], json::array());

  const std::string text = PolicyToText(report.policy);
  // The closing newline is part of the search, so a fifth source or any other trailing text would
  // fail the check.
  EXPECT_NE(text.find("    byte  0x28  fill -> 0xC7  (from CpuSetup[0xBA], CpuSetup[0xC1], CpuSetup[0x177], "
                      "CpuSetup[0x178])\n"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("    dword 0x20  0xFF010013 -> 0x0B010013\n"), std::string::npos) << text;
}

TEST(PolicySources, ADiffOfASetupByteNamesThatByteForTheFieldItChanged) {
  const BootReport base = BootWith({});
  // Both Setup bytes are changed at once, and together they must move a single field; the
  // assertions below also guard the indexing into blocks and fields.
  const ReportDiff diff = DiffReports(base, BootWith({"Setup[0x609]=1", "Setup[0x60B]=1"}));
  ASSERT_EQ(diff.blocks.size(), 1u);
  ASSERT_EQ(diff.blocks[0].block, "SaOptionBlock");
  ASSERT_EQ(diff.blocks[0].fields.size(), 1u);
  const BlockFieldDifference& field = diff.blocks[0].fields[0];
  EXPECT_EQ(field.offset, 0x1Cu);
  // Membership is tested instead of the full list, because the field has a further source that
  // this diff did not touch.
  for (const PolicySourceReport& set : {PolicySourceReport{"Setup", 0x609, 1}, PolicySourceReport{"Setup", 0x60B, 1}})
    EXPECT_NE(std::find(field.sources.begin(), field.sources.end(), set), field.sources.end()) << PolicySourceText(set);

  EXPECT_EQ(ReportDiffToJson(diff)["policy"][0]["fields"][0]["sources"][0],
            json::parse(R"({"variable": "Setup", "offset": "0x0609", "width": 1})"));
  const std::string text = ReportDiffToText(diff);
  // SaSetup[0x84] is listed although neither boot changed it: the sources tell what can decide the
  // field, not which byte differed.
  EXPECT_NE(text.find("    byte  0x1C  0x00 -> 0x01  (0 -> 1)  (from Setup[0x609], Setup[0x60B], SaSetup[0x84])\n"),
            std::string::npos)
      << text;
}

TEST(MappingRowSources, ListEveryByteRangeTheRowsReadSortedAndInsideTheVariable) {
  const BoardDescription board = DefaultBoard();
  for (const char* variable : {"Setup", "PchSetup", "SaSetup", "CpuSetup", "MeSetup"}) {
    const std::vector<PolicySourceReport> sources = MappingRowSources(variable);
    // An empty list would let the loop below pass without checking anything.
    ASSERT_FALSE(sources.empty()) << variable;
    // The default board's stored variable supplies the real size against which the ranges are
    // measured.
    const auto stored = std::find_if(board.variables.begin(), board.variables.end(),
                                     [&](const BoardVariable& v) { return v.name == variable; });
    ASSERT_NE(stored, board.variables.end()) << variable;
    for (size_t i = 0; i < sources.size(); ++i) {
      EXPECT_EQ(sources[i].variable, variable);
      // The sum is the end of the range, one past its last byte, so it may equal the size: four
      // bytes at 0x32 need a variable of at least 0x36 bytes.
      EXPECT_LE(sources[i].offset + sources[i].width, stored->bytes.size()) << PolicySourceText(sources[i]);
      if (i > 0) {
        // The strict comparison rules out duplicates as well as disorder. Two ranges may share an
        // offset if the narrower one comes first.
        EXPECT_LT(std::tie(sources[i - 1].offset, sources[i - 1].width), std::tie(sources[i].offset, sources[i].width))
            << PolicySourceText(sources[i - 1]) << " before " << PolicySourceText(sources[i]);
      }
    }
  }

  // Copies, conditions and the pad-select choice: the Setup bytes the rows know.
  const std::vector<PolicySourceReport> setup = MappingRowSources("Setup");
  for (const uint32_t offset : {0x3Au, 0x6Cu, 0x609u, 0x60Bu})
    EXPECT_NE(std::find(setup.begin(), setup.end(), PolicySourceReport{"Setup", offset, 1}), setup.end()) << offset;
  // A per-port word array, every port of it, and a dword source.
  const std::vector<PolicySourceReport> pch = MappingRowSources("PchSetup");
  // The last port checks that the whole array is expanded: port 7 reads the two bytes at 0x308 +
  // 14 = 0x316.
  for (uint32_t port = 0; port < 8; ++port) {
    const PolicySourceReport word{"PchSetup", 0x308 + 2 * port, 2};
    EXPECT_NE(std::find(pch.begin(), pch.end(), word), pch.end()) << port;
  }
  const std::vector<PolicySourceReport> cpu = MappingRowSources("CpuSetup");
  EXPECT_NE(std::find(cpu.begin(), cpu.end(), PolicySourceReport{"CpuSetup", 0x32, 4}), cpu.end());

  // The short name "Pch" must give the same list as "PchSetup".
  EXPECT_EQ(MappingRowSources("Pch"), pch);
  EXPECT_TRUE(MappingRowSources("EmmcSetup").empty());
  // An unknown name gives an empty list, the same answer as for a variable that no row reads.
  EXPECT_TRUE(MappingRowSources("NoSuchVariable").empty());
}

}  // namespace
}  // namespace platform
