// The road of one setting through a whole boot: a Setup byte in, the policy gate and dispatcher, a
// block field out, and the report that shows it, as data, as JSON and through `peisim boot`.
#include <gtest/gtest.h>

#include <cstring>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>

#include "integration/boot_test_support.h"
#include "module/pi/guids.h"
#include "platform/firmware/policy_defaults.h"
#include "platform/report/json/report_json.h"
#include "platform/text/guid_text.h"
#include "tools/peisim/application.h"

namespace {

using nlohmann::json;
using platform::BootReport;
using platform::PolicyBlockReport;

// Offset of the last dword in the block: 0x1C plus 4 bytes ends at its size of 0x20.
constexpr uint32_t MeOptionField = 0x1C;

// Copies the four bytes in host order, so the offset needs no alignment. There is no bounds check:
// offset + 4 must lie within the vector.
uint32_t Dword(const std::vector<uint8_t>& bytes, uint32_t offset) {
  uint32_t value = 0;
  std::memcpy(&value, bytes.data() + offset, sizeof(value));
  return value;
}

// Both ends are inclusive. Bits(0x3E3E3E3E, 4, 5) shifts the low byte 0x3E (0011 1110) down to
// binary 11 and masks with 3, giving 3. A full 32-bit range is outside its domain, because the
// mask would need a shift by 32.
uint32_t Bits(uint32_t value, unsigned low, unsigned high) { return (value >> low) & ((1u << (high - low + 1)) - 1); }

// The reference points into the report, so the report has to outlive it; callers keep the boot
// result in a named variable for that reason. A missing block is recorded as a test failure, and
// the static empty block gives the reference something that outlives the call.
const PolicyBlockReport& MeOptionBlock(const BootReport& report) {
  const PolicyBlockReport* block = report.policy.FindBlock(PolicyStage::PostMem, "MeOptionBlock");
  EXPECT_NE(block, nullptr);
  static const PolicyBlockReport none;
  return block != nullptr ? *block : none;
}

// Takes two digits at a time, so "5c3e" becomes 0x5C, 0x3E; an odd last digit is dropped and an
// empty string gives no bytes. stoul also accepts uppercase digits, so a test that cares about the
// exact alphabet has to check it separately.
std::vector<uint8_t> FromHex(const std::string& text) {
  std::vector<uint8_t> bytes;
  for (size_t i = 0; i + 1 < text.size(); i += 2) bytes.push_back(static_cast<uint8_t>(std::stoul(text.substr(i, 2), nullptr, 16)));
  return bytes;
}

// Runs the command in this process with its streams captured, so {"Me[0x10]=1"} becomes boot
// --format json --set Me[0x10]=1. A nonzero exit is recorded with the error text, but parsing is
// still tried and throws if the output is not JSON.
json PeisimBootJson(const std::vector<std::string>& sets) {
  std::vector<std::string> arguments = {"boot", "--format", "json"};
  for (const auto& change : sets) arguments.insert(arguments.end(), {"--set", change});
  std::ostringstream out, err;
  EXPECT_EQ(peisim::RunApplication(arguments, out, err), 0) << err.str();
  return json::parse(out.str());
}

bool HasMpServicesNotification(const BootReport& report) {
  for (const auto& notification : report.notifications)
    if (std::memcmp(&notification.guid, &MpServicesPpiGuid, sizeof(EFI_GUID)) == 0) return true;
  return false;
}

// Every block of both tables, byte for byte, is what the silicon code laid down.
void ExpectEveryBlockAtItsDefaults(const BootReport& report) {
  // Blocks are paired by index, so the report must list them in the same order as the default
  // images.
  for (const PolicyStage stage : {PolicyStage::PreMem, PolicyStage::PostMem}) {
    const std::vector<platform::PolicyBlockImage> defaults = platform::DefaultBlockImages(stage);
    const auto& blocks = report.policy.Table(stage);
    // The sizes must agree before the loop indexes both lists. A fatal assertion here returns from
    // this helper, not from the test that called it.
    ASSERT_EQ(blocks.size(), defaults.size());
    for (size_t i = 0; i < blocks.size(); ++i) EXPECT_EQ(blocks[i].bytes, defaults[i].bytes) << blocks[i].name;
  }
  // The byte comparison above and the report's own list of changes are separate results, and both
  // must say that nothing moved.
  EXPECT_TRUE(report.policy.changes.empty());
}

// ---- MeSetup byte 0x10 -> MeOptionBlock dword 0x1C bits 4-5 ----

TEST(PolicyRoad, MeSetupByteReachesMeOptionBlockUnlessTheStrapForcesIt) {
  // The strap is bit 2 of the register at 0xFE001024: 4 sets just that bit, and 0xFB sets all the
  // others. A set strap gives 2 whatever the byte holds, so the strap rows use a byte of 1, or no
  // MeSetup, and a 2 cannot have come from Setup. In the last row the field still holds the
  // block's fill byte 0x3E, whose bits 4-5 are 3.
  const struct {
    std::vector<std::string> sets;
    uint32_t bits;
  } cases[] = {
      {{}, 0},
      {{"Me[0x10]=1"}, 1},
      {{"Me[0x10]=3"}, 3},
      {{"Me[0x10]=6"}, 2},                                 // only the low two bits travel
      {{"Me[0x10]=1", "mmio8:0xFE001024=4"}, 2},           // the strap bit wins
      {{"Me[0x10]=3", "mmio8:0xFE001024=0xFB"}, 3},        // every register bit but the strap
      {{"missing:MeSetup", "mmio8:0xFE001024=4"}, 2},     // the strap wins without a MeSetup too
      {{"Me[0x10]=1", "mmio8:0xFE001024=4", "Setup[0x2E]=0"}, Bits(0x3E3E3E3E, 4, 5)},  // no update at all
  };
  // Each row is a boot of its own, so no setting carries over to the next.
  for (const auto& c : cases) {
    const BootReport report = BootWith(c.sets);
    const uint32_t field = Dword(MeOptionBlock(report).bytes, MeOptionField);
    EXPECT_EQ(Bits(field, 4, 5), c.bits) << testing::PrintToString(c.sets);
  }
}

// The same road as above, seen from outside: the values come from the command's JSON, once from
// the block's bytes and once from its list of changes, and the two must agree.
TEST(PolicyRoad, PeisimBootShowsTheMeFieldInBlocksAndChanges) {
  const struct {
    std::vector<std::string> sets;
    uint32_t bits;
  } cases[] = {{{"Me[0x10]=1"}, 1}, {{"Me[0x10]=1", "mmio8:0xFE001024=4"}, 2}};
  for (const auto& c : cases) {
    const json report = PeisimBootJson(c.sets);
    const json& block = report["policy"]["post"]["MeOptionBlock"];
    EXPECT_EQ(block["guid"], "9BAD5628-657B-48E3-B111-C3B9EBEAEE17");
    EXPECT_EQ(block["size"], 0x20);
    const std::vector<uint8_t> bytes = FromHex(block["bytes"]);
    // Has to be fatal, since Dword reads bytes 0x1C to 0x1F without a check.
    ASSERT_EQ(bytes.size(), 0x20u);
    const uint32_t field = Dword(bytes, MeOptionField);
    EXPECT_EQ(Bits(field, 4, 5), c.bits) << testing::PrintToString(c.sets);
    // The rest of the field keeps what the default MeSetup asked for: bits 0-1 = 1, bit 6 = 1.
    EXPECT_EQ(Bits(field, 0, 1), 1u);
    EXPECT_EQ(Bits(field, 6, 6), 1u);

    std::vector<json> meChanges;
    for (const json& change : report["changes"])
      if (change["block"] == "MeOptionBlock") meChanges.push_back(change);
    // Also guards the element access below. All the update's writes to this block land in a single
    // byte, so they show as one change.
    ASSERT_EQ(meChanges.size(), 1u);
    EXPECT_EQ(meChanges[0]["table"], "post");
    EXPECT_EQ(meChanges[0]["offset"], "0x001C");
    // The field is a dword, but a change covers just what differs from the fill, here its low
    // byte.
    EXPECT_EQ(meChanges[0]["width"], 1);
    EXPECT_EQ(meChanges[0]["before"], "0x3E");
    // The text carries a 0x prefix, which stoul accepts in base 16. Comparing it with the low byte
    // read from the block ties both views together.
    EXPECT_EQ(std::stoul(meChanges[0]["after"].get<std::string>(), nullptr, 16), field & 0xFF);
  }
}

TEST(PolicyRoad, TextReportListsTheChangesByBlock) {
  std::ostringstream out, err;
  ASSERT_EQ(peisim::RunApplication({"boot", "--set", "Me[0x10]=1"}, out, err), 0) << err.str();
  const std::string text = out.str();
  // The block is searched for from this position on, so a mention earlier in the output cannot
  // satisfy the test.
  const size_t section = text.find("Policy changes against the silicon defaults");
  ASSERT_NE(section, std::string::npos) << text;
  // Each field names the MeSetup bytes whose rows write into it, in the notation of --set.
  const size_t block = text.find(
      "  MeOptionBlock (post-memory)\n    byte  0x1C  fill -> 0x5D  (from MeSetup[0x0D], MeSetup[0x10], MeSetup[0x12])\n",
      section);
  // The expected 0x5D is 0101 1101: bits 0-1 are 1, bits 4-5 are 1 from the Setup byte given here,
  // and bit 6 is 1.
  EXPECT_NE(block, std::string::npos) << text;
}

// ---- PchSetup bytes -> the PCH blocks ----

uint32_t Field(const BootReport& report, const char* block, uint32_t offset, unsigned width) {
  const PolicyBlockReport* found = report.policy.FindBlock(PolicyStage::PostMem, block);
  EXPECT_NE(found, nullptr) << block;
  // The bound is checked before the copy, because the tests pass widths of 1, 2 and 4 at offsets
  // that differ by block.
  if (found == nullptr || offset + width > found->bytes.size()) return 0xDEADBEEF;
  uint32_t value = 0;
  // Fills the low bytes of a zeroed value, so on a little-endian host a narrow field comes out
  // zero-extended.
  std::memcpy(&value, found->bytes.data() + offset, width);
  return value;
}

// A result of 0x5C in every byte is the fill, meaning that no step wrote the field. Several rows
// come in pairs, one with the condition met and one without: another PCH device id, or a policy
// level below 2.
TEST(PolicyRoad, PchSetupBytesReachThePchBlocks) {
  const struct {
    std::vector<std::string> sets;
    const char* block;
    uint32_t offset;
    unsigned width;
    // Keeps the bits a row is about. Pch[0x04]=0x1A is compared under 0xF, leaving 0xA;
    // Pch[0x5FC]=2 arrives one bit higher, as 4 under the mask 0x6.
    uint32_t mask;
    uint32_t expected;
  } cases[] = {
      {{"Pch[0x62B]=0x33"}, "PchInterruptBlock", 0x220, 1, 0xFF, 0x33},
      {{"Pch[0x04]=0x1A"}, "PchGeneralBlock", 0x20, 4, 0xF, 0xA},
      // The board step clears bits 2-4 again after the PCH rows wrote them.
      {{"Setup[0x3A]=5"}, "PchGeneralBlock", 0x24, 4, 0x1C, 0x0},
      {{"Pch.w[0x308]=0xBEEF"}, "PchRootPortBlock", 0x54, 2, 0xFFFF, 0xBEEF},
      {{"Pch[0x5FC]=2"}, "PchModeBlock", 0x1C, 4, 0x6, 0x4},
      // The series-3 PCH of the default board writes two series ports; another series none.
      // The series-3 PCH's bit 0 is then rewritten by the board step from Setup[0xBEF].
      {{"Pch[0x4B]=1"}, "PchSeriesPortBlock", 0x2C, 4, 0x1, 0x0},
      {{"Pch[0x4B]=0", "Setup[0xBEF]=1"}, "PchSeriesPortBlock", 0x2C, 4, 0x1, 0x1},
      {{"Pch[0x4B]=1", "pch-did=0x31E8"}, "PchSeriesPortBlock", 0x2C, 4, 0xFFFFFFFF, 0x5C5C5C5C},
      // The default board's Setup[0x6C] is 1 (its pad list 0 is on), which picks the other pad pair.
      {{}, "PchPadSelectBlock", 0x68, 4, 0xFFFFFFFF, 0x3743CC0C},
      {{"Setup[0x6C]=0"}, "PchPadSelectBlock", 0x68, 4, 0xFFFFFFFF, 0x1746CC08},
      {{"pch-did=0x31E8"}, "PchPadSelectBlock", 0x68, 4, 0xFFFFFFFF, 0x5C5C5C5C},
      // The board table of dynamic setting 79: one entry.
      {{"pcd-bytes:79=01DDCCBBAA"}, "PchBoardMapBlock", 0x1C, 4, 0xFFFFFFFF, 0xAABBCCDD},
      {{"pcd-bytes:79=01DDCCBBAA"}, "PchBoardMapBlock", 0x20, 4, 0xFFFFFFFF, 0x5C5C5C5C},
      // The second stage only at level 2.
      {{"Pch[0x13]=1", "Pch[0x1A]=1"}, "PchGeneralBlock", 0x30, 4, 0xFFFFFFFF, 0x5C5C5C5C},
      {{"Setup[0x2E]=2", "Pch[0x13]=1", "Pch[0x1A]=1"}, "PchGeneralBlock", 0x30, 4, 0xFFFFFFFF, 0x81},
      {{"Setup[0x2E]=2", "Pch[0x35E]=1", "Pch[0x38E]=0x42"}, "PchRootPortBlock", 0x44, 4, 0xFFFFFFFF, 0x10031003},
      {{"Setup[0x2E]=2", "Pch[0x35E]=1", "Pch[0x38E]=0x42"}, "PchRootPortBlock", 0x48, 1, 0xFF, 0x42},
      {{"Setup[0x2E]=2", "Pch[0x35E]=1", "pch-did=0x31E8"}, "PchRootPortBlock", 0x44, 4, 0xFFFFFFFF, 0x5C5C5C5C},
  };
  // For the board table, 01DDCCBBAA is a count of one followed by the entry's bytes, lowest first,
  // which read back as 0xAABBCCDD. The dword after it keeps its fill because there is no second
  // entry.
  for (const auto& c : cases) {
    const BootReport report = BootWith(c.sets);
    EXPECT_EQ(Field(report, c.block, c.offset, c.width) & c.mask, c.expected) << testing::PrintToString(c.sets);
  }
}

TEST(PolicyRoad, PeisimBootShowsAPchFieldInChanges) {
  const json report = PeisimBootJson({"Pch[0x62B]=0x33"});
  std::vector<json> found;
  for (const json& change : report["changes"])
    if (change["block"] == "PchInterruptBlock" && change["offset"] == "0x0220") found.push_back(change);
  // One entry exactly: a duplicate for the same byte would fail here as well as a missing one.
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0]["table"], "post");
  EXPECT_EQ(found[0]["offset"], "0x0220");
  EXPECT_EQ(found[0]["width"], 1);
  EXPECT_EQ(found[0]["before"], "0x5C");
  EXPECT_EQ(found[0]["after"], "0x33");

  // Left at its default of 0, the byte still changes: the update copies PchSetup whatever it holds.
  const json defaultReport = PeisimBootJson({});
  std::vector<json> defaults;
  for (const json& change : defaultReport["changes"])
    if (change["block"] == "PchInterruptBlock" && change["offset"] == "0x0220") defaults.push_back(change);
  ASSERT_EQ(defaults.size(), 1u);
  // Compared as a number, so the count of printed digits does not matter.
  EXPECT_EQ(std::stoul(defaults[0]["after"].get<std::string>(), nullptr, 16), 0u);
}

// ---- Where the road is closed ----

TEST(PolicyRoad, LevelZeroChangesOnlyTheEcServiceBlock) {
  // Shows first that a normal boot does change the tables; otherwise the level 0 result would
  // prove little.
  ASSERT_FALSE(BootWith({}).policy.changes.empty());
  const BootReport level0 = BootWith({"Setup[0x2E]=0"});
  // Keeps the loop below from passing on an empty list.
  ASSERT_FALSE(level0.policy.changes.empty());
  for (const auto& change : level0.policy.changes) EXPECT_EQ(change.block, "EcServiceBlock") << change.offset;
  // Without the hashed table the set-up writes nothing either, and the tables stay as made.
  ExpectEveryBlockAtItsDefaults(BootWith({"Setup[0x2E]=0", "absent:HashedTableHob"}));
}

TEST(PolicyRoad, FailingGateChangesNothingAndRegistersNoMpServicesNotification) {
  // The control: the notification exists when the gate is open, so its absence in the refused boot
  // can be put down to the gate.
  const BootReport open = BootWith({});
  ASSERT_TRUE(HasMpServicesNotification(open));

  const BootReport refused = BootWith({"trigger-status=0x80000003"});
  ExpectEveryBlockAtItsDefaults(refused);
  EXPECT_FALSE(HasMpServicesNotification(refused));
  EXPECT_TRUE(refused.ppis.empty());
  EXPECT_EQ(CallbackStatus(refused, "MpServicesCallback"), "(not run)");
}

TEST(PolicyRoad, MissingTriggerOrPostMemTableLeavesTheTablesAlone) {
  for (const char* absent : {"absent:PolicyTriggerPpi", "absent:PostMemPolicyPpi"}) {
    SCOPED_TRACE(absent);
    // Both Setup bytes are set away from their defaults so that an update that ran after all would
    // have something to write.
    const BootReport report = BootWith({absent, "Me[0x10]=1", "Cpu[0x1B]=1"});
    ExpectEveryBlockAtItsDefaults(report);
  }
}

// ---- The report's changes against the silicon defaults ----

TEST(PolicyRoad, ChangesAccountForEveryChangedByteExactlyOnce) {
  for (const std::vector<std::string>& sets :
       {std::vector<std::string>{}, {"Setup[0x2E]=2", "Me[0x10]=3", "Cpu[0x1B]=1", "Cpu.d[0x17]=15000"}}) {
    const BootReport report = BootWith(sets);
    for (const PolicyStage stage : {PolicyStage::PreMem, PolicyStage::PostMem}) {
      const std::vector<platform::PolicyBlockImage> defaults = platform::DefaultBlockImages(stage);
      const auto& blocks = report.policy.Table(stage);
      ASSERT_EQ(blocks.size(), defaults.size());
      for (size_t b = 0; b < blocks.size(); ++b) {
        const std::vector<uint8_t>& after = blocks[b].bytes;
        const std::vector<uint8_t>& before = defaults[b].bytes;
        ASSERT_EQ(after.size(), before.size()) << blocks[b].name;
        // Counts, for each byte of the block, how many reported changes cover it.
        std::vector<int> covered(after.size(), 0);
        for (const auto& change : report.policy.changes) {
          // One list holds the changes of both tables, so a change is matched by table as well as
          // by block name.
          if (change.table != stage || change.block != blocks[b].name) continue;
          ASSERT_TRUE(change.width == 1 || change.width == 2 || change.width == 4);
          // Must stop the test before the loop below uses the offset as an index.
          ASSERT_LE(change.offset + change.width, after.size());
          EXPECT_NE(change.before, change.after) << blocks[b].name << " 0x" << std::hex << change.offset;
          // Values are packed lowest byte first: a 2-byte value 0x1234 at offset 0x10 stands for
          // 0x34 at 0x10 and 0x12 at 0x11.
          for (uint32_t i = 0; i < change.width; ++i) {
            ++covered[change.offset + i];
            EXPECT_EQ(static_cast<uint8_t>(change.before >> (8 * i)), before[change.offset + i]);
            EXPECT_EQ(static_cast<uint8_t>(change.after >> (8 * i)), after[change.offset + i]);
          }
        }
        for (size_t i = 0; i < after.size(); ++i) {
          // More than one would mean that two changes overlap.
          EXPECT_LE(covered[i], 1) << blocks[b].name << " byte 0x" << std::hex << i;
          // A differing byte must be covered, but a covered byte may be equal on both sides: a
          // wider change needs to differ just as a whole.
          EXPECT_TRUE(after[i] == before[i] || covered[i] == 1) << blocks[b].name << " byte 0x" << std::hex << i;
        }
      }
    }
  }
}

TEST(PolicyRoad, JsonBlocksAreTheCapturedBytes) {
  const BootReport report = BootWith({"Me[0x10]=2"});
  // Prints the report already in memory, so both sides of each comparison come from the same boot.
  const json printed = platform::ReportToJson(report);
  for (const PolicyStage stage : {PolicyStage::PreMem, PolicyStage::PostMem}) {
    const json& table = printed["policy"][platform::PolicyTableKey(stage)];
    // With equal sizes and each captured name found below, the JSON table has no extra blocks.
    ASSERT_EQ(table.size(), report.policy.Table(stage).size());
    for (const PolicyBlockReport& block : report.policy.Table(stage)) {
      // Fatal because operator[] on a const json object requires the key to exist.
      ASSERT_TRUE(table.contains(block.name)) << block.name;
      EXPECT_EQ(table[block.name]["guid"], platform::GuidText(block.guid));
      EXPECT_EQ(table[block.name]["size"], block.bytes.size());
      const std::string hex = table[block.name]["bytes"];
      // FromHex would also take uppercase digits, so the lowercase alphabet is checked here before
      // the bytes are compared.
      EXPECT_EQ(hex.find_first_not_of("0123456789abcdef"), std::string::npos) << block.name;
      EXPECT_EQ(FromHex(hex), block.bytes) << block.name;
    }
  }
  EXPECT_EQ(printed["changes"].size(), report.policy.changes.size());
}

}  // namespace
