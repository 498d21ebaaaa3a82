/*
 * Checks the comparison of two boots at three depths. The DiffCommand tests run the whole command
 * through Peisim and read its exit status, text, JSON or page, mostly by way of DiffJson and
 * BlockFields. The ReportDiff tests hand two BootReports, filled in by hand or taken from real
 * boots, to DiffReports and pass the result on to the JSON and text writers and to ChangedThings.
 * The PolicyFieldRule tests call ChangedFields alone, the rule that turns changed bytes into
 * fields. Tests that need scenario or output files hold a TempDir, which must outlive the runs
 * that use it.
 */
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include <unistd.h>

#include "integration/boot_test_support.h"
#include "platform/report/model/policy_fields.h"
#include "platform/report/diff/report_diff.h"
#include "platform/report/diff/report_diff_json.h"
#include "platform/report/diff/report_diff_text.h"
#include "platform/sweep/changed_things.h"
#include "tools/peisim/application.h"
#include "tools/peisim_run.h"

namespace {

using nlohmann::json;
using platform::DiffChange;

// Callers pass only the options, since the command word goes in front and the JSON format behind.
// Status 0 is expected even when the boots differ, so --exit-code does not belong in the
// arguments. Output that is not JSON makes parse throw, which fails the calling test.
json DiffJson(std::vector<std::string> arguments) {
  arguments.insert(arguments.begin(), "diff");
  arguments.insert(arguments.end(), {"--format", "json"});
  const PeisimRun run = Peisim(arguments);
  EXPECT_EQ(run.status, 0) << run.err;
  return json::parse(run.out);
}

// The changed fields of one block in a diff's JSON, or an empty array.
json BlockFields(const json& diff, const std::string& block) {
  // The first entry with this name wins, so for a block that stood in both the pre and the post
  // table only the earlier entry's fields would be seen. The diff is const, so looking up a key
  // adds none: 'policy' has to be there.
  for (const json& entry : diff["policy"])
    if (entry["block"] == block) return entry["fields"];
  // With an empty array a loop over the result runs zero times and a size check fails cleanly, so
  // callers that index into the result check its size or emptiness first.
  return json::array();
}

// A directory that lives as long as the object. The name holds only the process id, so two objects
// alive at once in one process would share the directory, and the first to go would delete the
// other's files; each test here keeps one at a time.
class TempDir {
 public:
  TempDir() : path_(std::filesystem::temp_directory_path() / ("peisim-diff-test-" + std::to_string(::getpid()))) {
    std::filesystem::create_directories(path_);
  }
  ~TempDir() { std::filesystem::remove_all(path_); }
  std::string Write(const std::string& name, const std::string& text) const {
    // The stream is a temporary and closes at the end of the statement, so the file is complete
    // before its path reaches a command.
    std::ofstream(path_ / name) << text;
    return (path_ / name).string();
  }
  // Names a file without creating it, for output that the command itself is to write.
  std::string Path(const std::string& name) const { return (path_ / name).string(); }

 private:
  std::filesystem::path path_;
};

// ---- peisim diff ----

TEST(DiffCommand, PowerLimitReachesCpuPowerLimitBlockWordInJsonAndText) {
  const json diff = DiffJson({"--set", "Cpu.d[0x32]=40000"});
  EXPECT_FALSE(diff["identical"]);
  // One entry is the whole point: a power limit that also moved a byte in another block would add
  // a second one.
  ASSERT_EQ(diff["policy"].size(), 1u) << diff["policy"].dump(2);
  EXPECT_EQ(diff["policy"][0]["table"], "post");
  const json fields = BlockFields(diff, "CpuPowerLimitBlock");
  // 40000 mW is 40 W, and 40 * 8 = 320 = 0x0140. The source is the dword at 0x32 that the --set
  // wrote, so its width is 4 although the field it ends in is a word.
  ASSERT_FALSE(fields.empty());
  // 40000 mW in units of 1/8 W; the base boot's CpuSetup leaves the word at 0.
  EXPECT_EQ(fields[0], json::parse(R"({"offset": "0x0020", "width": 2, "before": "0x0000", "after": "0x0140",
                                         "sources": [{"variable": "CpuSetup", "offset": "0x0032", "width": 4}]})"));
  for (const char* list : {"status", "hobs", "ppis", "notifications", "pcdWrites", "msrWrites", "postCodes", "debug"})
    EXPECT_TRUE(diff[list].empty()) << list;

  const PeisimRun text = Peisim({"diff", "--set", "Cpu.d[0x32]=40000"});
  ASSERT_EQ(text.status, 0) << text.err;
  // The search for the word's line starts at the block's name, so a like line printed before that
  // heading cannot satisfy it.
  const size_t block = text.out.find("CpuPowerLimitBlock");
  ASSERT_NE(block, std::string::npos) << text.out;
  EXPECT_NE(text.out.find("word  0x20  0x0000 -> 0x0140  (0 -> 320)  (from CpuSetup.d[0x32])\n", block),
            std::string::npos)
      << text.out;
}

// The board's own power table rewrites CpuPowerMgmtBlock word 0x2C after the Setup-driven update,
// so no Setup choice of that word, switched on or off, shows in the finished table.
TEST(DiffCommand, BoardPowerWordWinsOverSetup) {
  const std::vector<std::string> cases[] = {
      {"--set", "Cpu.d[0x17]=15000"},
      {"--set", "Cpu[0x1B]=1"},
      {"--set", "Cpu[0x1B]=1", "--set", "Cpu.d[0x17]=124"},
  };
  for (const auto& sets : cases) {
    for (const json& field : BlockFields(DiffJson(sets), "CpuPowerMgmtBlock"))
      EXPECT_NE(field["offset"], "0x2C") << testing::PrintToString(sets);
  }
}

// Beside the sources of a field that the board step writes again after their rows: the boot
// report's changes and the diff, in text, JSON and the page.
TEST(DiffCommand, FieldsTheBoardStepWritesAgainSaySoBesideTheirSources) {
  // Both rows change a Setup byte whose field the board step writes again: in the first the whole
  // field is replaced, in the second only some of its bits, and the JSON value and the words
  // differ accordingly.
  const struct {
    std::string set;
    std::string block;
    std::string offset;
    std::string key;  // JSON
    std::string text;
  } cases[] = {
      {"Pch[0x48]=3", "PchSeriesPortBlock", "0x0024", "overwritten", "(from PchSetup[0x48]; overwritten by the board step)"},
      {"Pch[0x04]=0xFF", "PchGeneralBlock", "0x0020", "bits-overwritten",
       "(from PchSetup[0x04]; some bits overwritten by the board step)"},
  };
  for (const auto& c : cases) {
    const json fields = BlockFields(DiffJson({"--set", c.set}), c.block);
    // Fatal, because the lines below read fields[0]; it also shows that the Setup byte moved no
    // second field of the block.
    ASSERT_EQ(fields.size(), 1u) << c.set << fields.dump(2);
    EXPECT_EQ(fields[0]["offset"], c.offset);
    EXPECT_EQ(fields[0]["boardStep"], c.key);
    // The added newline asks that the remark close its line, with nothing printed after it.
    EXPECT_NE(Peisim({"diff", "--set", c.set}).out.find(c.text + "\n"), std::string::npos) << c.set;
    const std::string page = Peisim({"diff", "--set", c.set, "--format", "html"}).out;
    // The page shows the sources without the text's brackets: substr drops the six characters of
    // '(from ' and the closing ')', leaving 'PchSetup[0x48]; overwritten by the board step' for
    // the first row, which must end its table cell.
    EXPECT_NE(page.find(c.text.substr(6, c.text.size() - 7) + "</td>"), std::string::npos) << c.set;
  }
  // A field no row's byte of which the step writes has no such key.
  EXPECT_FALSE(BlockFields(DiffJson({"--set", "Cpu.d[0x32]=40000"}), "CpuPowerLimitBlock")[0].contains("boardStep"));

  const PeisimRun boot = Peisim({"boot", "--format", "json"});
  ASSERT_EQ(boot.status, 0) << boot.err;
  // The loop checks only a change it meets, so without this flag a report that no longer listed
  // dword 0x2C would pass unnoticed.
  bool found = false;
  const json report = json::parse(boot.out);
  for (const json& change : report["changes"])
    if (change["block"] == "CpuPowerMgmtBlock" && change["offset"] == "0x002C") {
      found = true;
      EXPECT_EQ(change["boardStep"], "overwritten");
    }
  EXPECT_TRUE(found);
  // No --set is given here: the plain boot report carries the remark too, after the last of the
  // three sources that fed the dword.
  EXPECT_NE(Peisim({"boot"}).out.find("dword 0x2C  fill -> 0x00A00050  (from CpuSetup.d[0x17], CpuSetup[0x1B], "
                                      "CpuSetup.d[0x1E]; overwritten by the board step)\n"),
            std::string::npos);
  EXPECT_NE(Peisim({"boot", "--format", "html"}).out.find("CpuSetup.d[0x1E]; overwritten by the board step</td>"),
            std::string::npos);
}

TEST(DiffCommand, CacheMapOfAResumeBootIsReportedAsGone) {
  // An S3 resume leaves the processor's MTRRs as they were: no cache map is written.
  const json diff = DiffJson({"--set", "boot-mode=0x11"});
  // The key holds an object with both sides when the maps differ: the base side lists its ranges,
  // the resume side is empty.
  ASSERT_TRUE(diff["cacheMap"].is_object());
  EXPECT_FALSE(diff["cacheMap"]["before"].empty());
  EXPECT_TRUE(diff["cacheMap"]["after"].empty());
  // A change that leaves the cache map alone gives null rather than an object with two equal
  // sides.
  EXPECT_TRUE(DiffJson({"--set", "Me[0x10]=1"})["cacheMap"].is_null());

  const PeisimRun text = Peisim({"diff", "--set", "boot-mode=0x11"});
  // The text gives the missing map a line of its own on the '+' side, so an empty side is not
  // mistaken for an omitted one.
  EXPECT_NE(text.out.find("+ (MTRRs not written)"), std::string::npos) << text.out;
}

TEST(DiffCommand, IdenticalBoardsGiveAnEmptyDifference) {
  const TempDir dir;
  const std::string base = dir.Write("base.toml", "[variables]\n\"Me[0x10]\" = 1\n");
  // Four ways to end up with two equal boards: no change, a change in the base alone, a change
  // that repeats the base, and one that repeats a default. What counts is the outcome, not whether
  // a --set was given.
  const std::vector<std::vector<std::string>> sameBoards = {
      {},
      {"--base", base},
      {"--base", base, "--set", "Me[0x10]=1"},  // the change is already in the base
      {"--set", "Setup[0x2E]=1"},               // the default board's own value
  };
  for (const auto& arguments : sameBoards) {
    const json diff = DiffJson(arguments);
    EXPECT_TRUE(diff["identical"]) << testing::PrintToString(arguments) << diff.dump(2);
    // The four named keys carry a value even for equal boards, and empty() is false for a JSON
    // boolean, number or string, so they have to be let through by name. Any other key must be
    // empty or null, which also covers a section added later.
    for (const auto& [key, value] : diff.items())
      EXPECT_TRUE(key == "schema" || key == "inputs" || key == "identical" || key == "summary" || value.empty() ||
                  value.is_null())
          << key;
    for (const auto& [key, value] : diff["summary"].items()) EXPECT_TRUE(value.empty()) << key;

    std::vector<std::string> text = {"diff"};
    text.insert(text.end(), arguments.begin(), arguments.end());
    const PeisimRun run = Peisim(text);
    EXPECT_EQ(run.status, 0);
    // After the lines that say what each side was made from.
    EXPECT_EQ(run.out.substr(run.out.find("\n\n")), "\n\nNo differences: both boots left the same report.\n");
  }
}

// Before any detail: the inputs of both boots, then what changed in statuses and security verdicts
// and how many changes each section holds, in the text and in the JSON alike.
TEST(DiffCommand, LeadsWithTheInputsOfBothBootsAndASummary) {
  const TempDir dir;
  const std::string base = dir.Write("base.toml", "[variables]\n\"Me[0x10]\" = 1\n");
  const struct {
    std::vector<std::string> arguments;
    // An empty lead marks the row whose checks are written out after the continue below; its
    // summary is not compared as a whole.
    std::string lead;  // the text from the summary to the details
    json summary;
  } cases[] = {
      {{"--set", "msr:0xFE=0xD0A", "--set", "msr:0x1F2=0x7B000006", "--set", "msr:0x1F3=0xFF800800"},
       "Summary\n"
       "  statuses changed: none\n"
       "  security verdicts changed: smram-cache open -> holds\n"
       "  changes per section: security 1\n\n",
       json::parse(R"({"statusesChanged": [], "securityVerdictsChanged": [{"key": "smram-cache", "before": "open",
                       "after": "holds"}], "changes": {"security": 1}})")},
      {{"--base", base, "--set", "missing:Setup"}, "", json()},
  };
  for (const auto& c : cases) {
    std::vector<std::string> text = {"diff"};
    text.insert(text.end(), c.arguments.begin(), c.arguments.end());
    const PeisimRun run = Peisim(text);
    ASSERT_EQ(run.status, 0) << run.err;
    const json diff = DiffJson(c.arguments);
    // Right after the lines that say what each side was made from.
    const size_t summary = run.out.find("\n\n") + 2;
    ASSERT_TRUE(run.out.substr(summary).starts_with("Summary\n")) << run.out;
    // If the inputs did not show the --set, find would give npos, the largest value, and this
    // would fail too.
    EXPECT_LT(run.out.find("--set         "), summary);
    if (!c.lead.empty()) {
      EXPECT_TRUE(run.out.substr(summary).starts_with(c.lead)) << run.out;
      // Comparing the whole object means that a second section with changes, or a status that
      // moved, fails here.
      EXPECT_EQ(diff["summary"], c.summary) << diff["summary"].dump(2);
      continue;
    }
    // A board without Setup: the callback that needs it fails and those after it never run.
    EXPECT_TRUE(run.out.substr(summary).starts_with("Summary\n  statuses changed: PolicyUpdateCallback Success -> Not "
                                                    "Found; MpServicesCallback Success -> (not run);"))
        << run.out;
    EXPECT_NE(run.out.find("\n  security verdicts changed: flash-protection holds -> open\n"), std::string::npos);
    // Index 1, because the list keeps the order of the text above: the failing
    // PolicyUpdateCallback comes first. A callback that never ran has a null 'after' where the
    // text says '(not run)'.
    EXPECT_EQ(diff["summary"]["statusesChanged"][1], json::parse(R"({"callback": "MpServicesCallback",
                                                                      "before": "Success", "after": null})"));
    // Each section's count is the number of its entries in the details.
    for (const char* list : {"status", "pcdWrites", "pciInterrupts", "hda", "subsystemIds", "flashRanges"})
      EXPECT_FALSE(diff[list].empty()) << list;
    // A section without changes has no key here, as the first row's {"security": 1} shows, so the
    // lists above must have entries before their counts are looked up. The keys are the summary's
    // hyphenated names, not those of the lists.
    const json& counts = diff["summary"]["changes"];
    EXPECT_EQ(counts["statuses"], diff["status"].size());
    EXPECT_EQ(counts["pcd-writes"], diff["pcdWrites"].size());
    EXPECT_EQ(counts["pci-interrupts"], diff["pciInterrupts"].size());
    EXPECT_EQ(counts["hda"], diff["hda"].size());
    EXPECT_EQ(counts["flash-protection"], diff["flashRanges"].size());
    EXPECT_EQ(counts["security"], diff["security"].size());
    // Policy counts single fields, not blocks: two changed fields and a changed size in one block
    // make 3. A null size means that the size did not change, and the listed policy changes are
    // added on top.
    size_t fields = 0;
    for (const json& block : diff["policy"])
      fields += block["fields"].size() + block["functions"].size() + (block["size"].is_null() ? 0 : 1);
    EXPECT_EQ(counts["policy"], fields + diff["policyChanges"].size());
  }
}

TEST(DiffCommand, ExitCodeSaysWhetherTheBootsDiffer) {
  struct Case {
    std::vector<std::string> arguments;
    int status;
  };
  // Status 1 needs both a difference and the flag switched on. '=no' switches it off again, while
  // '=2' is not a value it takes and so counts as bad input, status 2, before any result.
  const std::vector<Case> cases = {
      {{"diff", "--exit-code"}, 0},
      {{"diff", "--exit-code", "--set", "Setup[0x2E]=1"}, 0},  // the default board's own value
      {{"diff", "--exit-code", "--set", "Setup[0x6FA]=1"}, 1},
      {{"diff", "--exit-code", "--format", "json", "--set", "Setup[0x6FA]=1"}, 1},
      {{"diff", "--set", "Setup[0x6FA]=1"}, 0},  // without the flag a difference is no failure
      {{"diff", "--exit-code=no", "--set", "Setup[0x6FA]=1"}, 0},
      {{"diff", "--exit-code=2"}, 2},
  };
  for (const Case& c : cases) {
    const PeisimRun run = Peisim(c.arguments);
    EXPECT_EQ(run.status, c.status) << testing::PrintToString(c.arguments) << run.err;
  }
}

// Sections no HOB or policy block holds whole: the sections the PEI core opened, the silicon code's
// EC calls and the digest check, the crash-log copies. Each change below moves one of them only.
TEST(DiffCommand, ComparesTheExtractionEcServiceAndCrashLogSections) {
  const struct {
    std::vector<std::string> arguments;
    std::string section;    // its key in the summary and its id on the page
    std::string jsonKey;    // the comparison's entries of it
    std::string textLine;   // the text's line of the change
    size_t changes;
  } cases[] = {
      {{"--set", "file-lzma:logo=large"}, "extraction", "extractionCalls",
       "    -> file LogoBmpFile (52BF7D53-79CF-4555-A517-1E8BB3042332): section LzmaSectionGuid "
       "(EE4E5898-3914-4259-9D6E-DC7BD79403CF), large header, 165 bytes: LzmaSectionGetInfo Success",
       1},
      {{"--set", "ec-calls=cmd:0x90,read"}, "ec-service", "ecCalls", "  - read: Success, answer 0x05\n", 1},
      {{"--base", "scenarios/crash-log-capture.toml", "--set", "crashlog-region:0=0x100+768:2"}, "crash-log",
       "crashLogCopies", ", 3072 bytes, first bytes 02000000020000000200000002000000\n", 1},
  };
  for (const auto& c : cases) {
    const std::string what = testing::PrintToString(c.arguments);
    const json diff = DiffJson(c.arguments);
    EXPECT_FALSE(diff["identical"]) << what;
    // The object on the right has the section as its single key, so a change that spilled into
    // another section would fail here.
    EXPECT_EQ(diff["summary"]["changes"], json({{c.section, c.changes}})) << what << diff["summary"].dump(2);
    EXPECT_EQ(diff[c.jsonKey].size(), c.changes) << what << diff.dump(2);

    std::vector<std::string> text = {"diff"};
    text.insert(text.end(), c.arguments.begin(), c.arguments.end());
    const PeisimRun run = Peisim(text);
    // The newline right after the count makes this section the only one on the line.
    EXPECT_NE(run.out.find(fmt::format("  changes per section: {} {}\n", c.section, c.changes)), std::string::npos) << run.out;
    EXPECT_NE(run.out.find(c.textLine), std::string::npos) << what << run.out;

    // The arguments grow from run to run: first the text, now the same comparison as a page, whose
    // section id is the key used in the summary.
    text.insert(text.end(), {"--format", "html"});
    EXPECT_NE(Peisim(text).out.find(fmt::format("id=\"{}\"", c.section)), std::string::npos) << what;

    // Index 1 is the place right after 'diff'. The page format is still among the arguments, so
    // this also shows that the exit status does not depend on the format.
    text.insert(text.begin() + 1, "--exit-code");
    EXPECT_EQ(Peisim(text).status, 1) << what;
  }
}

// The documentation's examples of values that only the EC's answers, a crash-log region's words
// or a pad's owner move: each is a difference for --exit-code, named in the text.
TEST(DiffCommand, AnswersContentsAndOwnersThatAloneDifferAreDifferences) {
  const TempDir dir;
  // Given as --base, this setting holds in both boots, so the crash-log row's two sides differ
  // only by its --set.
  const std::string capture = dir.Write("capture.toml", "[variables]\n\"Setup[0x6FA]\" = 1\n");
  // In the crash-log row 3072 bytes are 768 * 4, and 02000000 is the word 2 with its low byte
  // first, repeated through the sixteen bytes shown.
  const struct {
    std::vector<std::string> arguments;
    std::string textLine;
  } cases[] = {
      {{"--set", "ec-command:0x90=1B06"}, "  ~ read: Success, answer 0x05 -> read: Success, answer 0x06\n"},
      {{"--base", capture, "--set", "crashlog-region:0=0x100+768:2"},
       "    -> copy at 0x51FFE000, 3072 bytes, first bytes 02000000020000000200000002000000\n"},
      {{"--set", "pad:2.3.owner=1"}, "  ~ pad 2.3 (0x07020003): owner 0->1 (at power-on: owner 0->1)\n"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> text = {"diff", "--exit-code"};
    text.insert(text.end(), c.arguments.begin(), c.arguments.end());
    const PeisimRun run = Peisim(text);
    // The status comes from the comparison and the line below from the printer, so a difference
    // that was found but not named, or named but not counted, fails one of the two.
    EXPECT_EQ(run.status, 1) << testing::PrintToString(c.arguments) << run.err;
    EXPECT_NE(run.out.find(c.textLine), std::string::npos) << run.out;
  }
}

// A value no readable line speaks of is named by its key in the JSON report, in every format.
TEST(ReportDiff, ValuesWithoutWordsOfTheirOwnAreNamedByTheirKeys) {
  platform::BootReport base, other;
  // The block and the first marker are equal on both sides, which leaves the second marker as the
  // only difference. It stays at its default in the base, printed as 0x00.
  base.ecService.blockFound = other.ecService.blockFound = true;
  base.ecService.markerA = other.ecService.markerA = 0xB1;
  other.ecService.markerB = 0x01;
  const platform::ReportDiff diff = platform::DiffReports(base, other);
  ASSERT_EQ(diff.sectionFields.size(), 1u);
  // The path follows the JSON report, where the two markers form an array: markerB is markers[1].
  EXPECT_EQ(diff.sectionFields[0].path, "ecService.markers[1]");
  EXPECT_FALSE(diff.Empty());

  const json printed = platform::ReportDiffToJson(diff);
  EXPECT_EQ(printed["sectionFields"], json::parse(R"([{"section": "ec-service", "path": "ecService.markers[1]",
                                                      "before": "0x00", "after": "0x01"}])"));
  // A field named only by its path still counts toward its section, so the summary cannot call
  // that section unchanged.
  EXPECT_EQ(printed["summary"]["changes"], json::parse(R"({"ec-service": 1})"));
  const std::string text = platform::ReportDiffToText(diff);
  EXPECT_NE(text.find("  ~ ecService.markers[1]: 0x00 -> 0x01\n"), std::string::npos) << text;
  // ChangedThings uses the same path as the name and the same printed values, so the two outputs
  // can be matched up.
  EXPECT_EQ(platform::ChangedThings(diff), (std::vector<platform::ChangedThing>{{"ecService.markers[1]", "0x00", "0x01"}}));
}

// A record cut by other counts is one changed warning; a change against the silicon defaults is
// listed only where the block's bytes cannot show it.
TEST(ReportDiff, WarningsPairByRecordAndPolicyChangesShowWhatTheBytesCannot) {
  platform::BootReport base, other;
  // The two records differ only in the last number, 3 against 9, so they have to pair up instead
  // of showing as one removed and one added.
  base.warnings = {{"guest-errors-full", "the guest errors", 256, 3}};
  other.warnings = {{"guest-errors-full", "the guest errors", 256, 9}};
  const EFI_GUID guid = MeOptionBlockGuid;
  base.policy.post = other.policy.post = {{"MeOptionBlock", guid, std::vector<uint8_t>(0x20, 0x3E), {}}};
  other.policy.post[0].bytes[0x1C] = 0x1E;
  const platform::PolicyChangeReport moved{PolicyStage::PostMem, "MeOptionBlock", 0x1C, 1, 0x00, 0x3E, {}, std::nullopt};
  const platform::PolicyChangeReport sourced{PolicyStage::PostMem, "MeOptionBlock", 0x10, 1, 0x00, 0x3E,
                                             {{"MeSetup", 0x10, 1}}, std::nullopt};
  // The order matters to the lines below, which change these by index: 0 is sourced, at 0x10, and
  // 1 is moved, at 0x1C.
  base.policy.changes = {sourced, moved};
  other.policy.changes = {sourced, moved};
  other.policy.changes[1].after = 0x1E;                      // the value the field shows
  other.policy.changes[0].sources[0].offset = 0x12;          // what no byte shows

  const platform::ReportDiff diff = platform::DiffReports(base, other);
  ASSERT_EQ(diff.warnings.size(), 1u);
  EXPECT_EQ(diff.warnings[0].change, DiffChange::Changed);
  ASSERT_EQ(diff.blocks.size(), 1u);
  // Of the two altered records only the one at 0x10 is listed. The other's new value, 0x1E, is
  // already visible as the changed byte 0x1C of the block and would otherwise be told twice.
  ASSERT_EQ(diff.policyChanges.size(), 1u);
  EXPECT_EQ(diff.policyChanges[0].change, DiffChange::Changed);
  EXPECT_EQ(diff.policyChanges[0].after->offset, 0x10u);
  const std::string text = platform::ReportDiffToText(diff);
  EXPECT_NE(text.find("  ~ post MeOptionBlock byte  0x10  0x00 -> 0x3E  (from MeSetup[0x10]) -> "
                      "post MeOptionBlock byte  0x10  0x00 -> 0x3E  (from MeSetup[0x12])\n"),
            std::string::npos)
      << text;
  // The 2 is one changed field of MeOptionBlock, byte 0x1C, plus the one listed policy change at
  // 0x10.
  EXPECT_EQ(json::parse(platform::ReportDiffToJson(diff)["summary"]["changes"].dump()),
            json::parse(R"({"policy": 2, "warnings": 1})"));
}

// The values of these sections: whether the crash-log HOB was made, what the digest check rests on.
TEST(ReportDiff, CrashLogHobAndEcDigestAreComparedAsValues) {
  platform::BootReport base, other;
  // An empty list is not the same as no list: the base made the HOB with no entries in it, while
  // the other report's is unset, meaning not made.
  base.crashLog.hob = std::vector<platform::CrashLogEntryReport>{};
  base.ecService.blockFound = other.ecService.blockFound = true;
  // The digest bytes are the same on both sides, so the verdict of the check is the only thing
  // that can differ.
  base.ecService.digest = other.ecService.digest = std::vector<uint8_t>(32, 0xAB);
  base.ecService.check = platform::EcDigestCheck::Matches;
  other.ecService.check = platform::EcDigestCheck::Differs;

  const platform::ReportDiff diff = platform::DiffReports(base, other);
  ASSERT_TRUE(diff.crashLogHob.has_value());
  EXPECT_TRUE(diff.crashLogHob->before);
  EXPECT_FALSE(diff.crashLogHob->after);
  // The HOB's presence is compared apart from the copies, so its loss must not invent a removed
  // copy.
  EXPECT_TRUE(diff.crashLogCopies.empty());
  ASSERT_TRUE(diff.ecDigest.has_value());
  EXPECT_FALSE(diff.Empty());

  const json printed = platform::ReportDiffToJson(diff);
  EXPECT_EQ(printed["crashLogHob"], json::parse(R"({"before": true, "after": false})"));
  EXPECT_EQ(printed["ecDigest"]["before"]["digestCheck"], "matches");
  EXPECT_EQ(printed["ecDigest"]["after"]["digestCheck"], "differs");
  EXPECT_EQ(printed["summary"]["changes"], json::parse(R"({"crash-log": 1, "ec-service": 1})"));
  const std::string text = platform::ReportDiffToText(diff);
  // The last two literals join into one string, so the list holds two entries and the '->' line
  // must directly follow the line with the old verdict.
  for (const char* line : {"  ~ CrashLogHob made -> not made\n", "  ~ digest check: matches the SHA-256 of the table\n"
                                                                    "    -> differs from the SHA-256 of the table\n"})
    EXPECT_NE(text.find(line), std::string::npos) << line << text;

  // What a sweep keeps of the comparison names them too.
  const std::vector<platform::ChangedThing> things = platform::ChangedThings(diff);
  // The order is part of the comparison: the EC entry comes before the crash-log one, and '-'
  // stands for a HOB that was not made.
  EXPECT_EQ(things, (std::vector<platform::ChangedThing>{{"EC digest check", "matches", "differs"},
                                                        {"crash-log HOB", "made", "-"}}));
}

TEST(DiffCommand, BothBootsStartFromTheBaseScenario) {
  const TempDir dir;
  const std::string base = dir.Write("base.toml", "[variables]\n\"Me[0x10]\" = 1\n");
  // MeOptionBlock byte 0x1C: bits 0-1 and 6 from the default MeSetup, bits 4-5 from Me[0x10].
  const json fromBase = BlockFields(DiffJson({"--base", base, "--set", "Me[0x10]=2"}), "MeOptionBlock");
  ASSERT_EQ(fromBase.size(), 1u);
  // Me[0x10] sits at bits 4-5 over a remainder of 0x4D: the base's 1 gives 0x4D + 0x10 = 0x5D and
  // the --set's 2 gives 0x4D + 0x20 = 0x6D. Had only one side used the base, 'before' would read
  // 0x4D.
  EXPECT_EQ(fromBase[0], json::parse(R"({"offset": "0x001C", "width": 1, "before": "0x5D", "after": "0x6D", "sources": [
      {"variable": "MeSetup", "offset": "0x000D", "width": 1}, {"variable": "MeSetup", "offset": "0x0010", "width": 1},
      {"variable": "MeSetup", "offset": "0x0012", "width": 1}]})"));

  const json fromDefault = BlockFields(DiffJson({"--set", "Me[0x10]=2"}), "MeOptionBlock");
  ASSERT_EQ(fromDefault.size(), 1u);
  // Without a base the field starts from the default, whose bits 4-5 are 0.
  EXPECT_EQ(fromDefault[0]["before"], "0x4D");

  // A scenario on top of the base, then a --set on top of the scenario.
  const std::string scenario = dir.Write("other.toml", "[variables]\n\"Me[0x10]\" = 3\n");
  const json layered = BlockFields(DiffJson({"--base", base, "--scenario", scenario, "--set", "Me[0x10]=0"}),
                                   "MeOptionBlock");
  ASSERT_EQ(layered.size(), 1u);
  // The layers would give 0x5D from the base, 0x7D from the scenario and 0x4D from the --set, so
  // this value shows that the --set is applied last.
  EXPECT_EQ(layered[0]["after"], "0x4D");
}

TEST(DiffCommand, WritesTheDifferenceToTheOutputFile) {
  const TempDir dir;
  const std::string output = dir.Path("diff.json");
  const PeisimRun run = Peisim({"diff", "--set", "Me[0x10]=1", "--format", "json", "--output", output});
  ASSERT_EQ(run.status, 0) << run.err;
  // With --output the result goes to the file alone, and standard output stays empty.
  EXPECT_TRUE(run.out.empty());
  std::ifstream written(output);
  EXPECT_EQ(BlockFields(json::parse(written), "MeOptionBlock").size(), 1u);
}

TEST(DiffCommand, BadInputIsRefusedWithStatusTwoAndANamedCause) {
  const TempDir dir;
  const std::string broken = dir.Write("broken.toml", "[variables]\n\"Nonsense[0]\" = 1\n");
  const struct {
    std::vector<std::string> arguments;
    // The piece of the input that the error must repeat, so that the user can tell which argument
    // was refused.
    std::string named;
  } cases[] = {
      {{"diff", "--base", "/nonexistent/base.toml"}, "/nonexistent/base.toml"},
      {{"diff", "--base", broken}, broken},
      {{"diff", "--scenario", "/nonexistent/other.toml"}, "/nonexistent/other.toml"},
      {{"diff", "--set", "Setup[0xE10]=1"}, "Setup[0xE10]=1"},
      {{"diff", "--format", "yaml"}, "--format"},
      {{"diff", "--output", "/nonexistent/dir/diff.txt"}, "/nonexistent/dir/diff.txt"},
  };
  for (const auto& c : cases) {
    const PeisimRun run = Peisim(c.arguments);
    EXPECT_EQ(run.status, 2) << testing::PrintToString(c.arguments);
    EXPECT_NE(run.err.find(c.named), std::string::npos) << run.err;
    // Refused input leaves standard output empty, even in the last row, where only the writing can
    // fail; a reader of the output never gets half a result.
    EXPECT_TRUE(run.out.empty()) << run.out;
  }
  // For a file that cannot be read the message names the option as well as the path, since a run
  // may take both a base and a scenario.
  EXPECT_NE(Peisim({"diff", "--base", "/nonexistent/base.toml"}).err.find("--base"), std::string::npos);
}

// ---- Two boots of one board ----

TEST(ReportDiff, TwoBootsOfTheSameBoardDoNotDiffer) {
  // Level 2 stores a page address in CpuPerThreadMemoryBlock; the volume record HOB holds an
  // address too. Both must come out the same when nothing else changed.
  for (const std::vector<std::string>& sets : {std::vector<std::string>{}, {"Setup[0x2E]=2"}}) {
    // Two separate boots, not one report against itself: a value that varies from boot to boot can
    // show up only this way.
    const platform::ReportDiff diff = platform::DiffReports(BootWith(sets), BootWith(sets));
    EXPECT_TRUE(diff.Empty()) << testing::PrintToString(sets) << "\n" << platform::ReportDiffToText(diff);
  }
}

// ---- The comparison of lists ----

platform::HobReport Hob(uint8_t tag, std::vector<uint8_t> data) {
  platform::HobReport hob;
  // Type 4 is the GUID extension HOB, a kind that is told apart by its GUID.
  hob.type = 4;
  // 24 is the 8-byte HOB header plus the 16-byte GUID, so two data bytes make a length of 26.
  hob.length = static_cast<uint16_t>(24 + data.size());
  // Each tag gives a GUID of its own: HOBs with the same tag are the same item with perhaps other
  // data, and HOBs with different tags are different items.
  hob.guid = EFI_GUID{0x11111111u * tag, 0, 0, {}};
  hob.data = std::move(data);
  return hob;
}

TEST(ReportDiff, SameItemsPairUpAsChangedAndSharedItemsStayOut) {
  platform::BootReport base, other;
  base.entryStatus = EFI_SUCCESS;
  other.entryStatus = EFI_SUCCESS;
  base.callbacks = {{"PolicyUpdateCallback", EFI_SUCCESS}, {"MpServicesCallback", EFI_SUCCESS}};
  other.callbacks = {{"PolicyUpdateCallback", EFI_UNSUPPORTED}};
  // Tag 1 is on both sides with other data, tag 2 only in the base and tag 3 only in the other,
  // which gives one changed, one removed and one added, in that order below.
  base.hobs = {Hob(1, {1, 2}), Hob(2, {3})};
  other.hobs = {Hob(1, {1, 9}), Hob(3, {4})};
  // The write of 0x2FF is inserted in the middle and shifts those behind it. Comparing place by
  // place would report three differences, 0x202 among them; lining up the shared writes leaves
  // two.
  base.msrWrites = {{0x200, 1}, {0x201, 2}, {0x202, 3}, {0x203, 4}};
  other.msrWrites = {{0x200, 1}, {0x201, 2}, {0x2FF, 0xC06}, {0x202, 3}, {0x203, 5}};
  base.pcdWrites = {{129, 1, std::nullopt}};
  other.pcdWrites = {{129, 2, std::nullopt}};
  base.postCodes = {0x9600, 0x967F};
  other.postCodes = {0x9600, 0x9601, 0x967F};
  base.debugLines = {"a", "b", "c"};
  other.debugLines = {"a", "x", "c"};
  // The base keeps its default hook, which was not called, so the whole record shows up as one
  // before and after pair.
  other.hook = {true, EFI_UNSUPPORTED, 0};
  other.timeUs = 5;
  base.stackBytes = 100;  // compared; only the sweep leaves it out (SweepLeavesOut)
  other.stackBytes = 120;

  const platform::ReportDiff diff = platform::DiffReports(base, other);

  ASSERT_EQ(diff.statuses.size(), 2u);
  EXPECT_EQ(diff.statuses[0].change, DiffChange::Changed);
  EXPECT_EQ(diff.statuses[0].after->status, EFI_UNSUPPORTED);
  EXPECT_EQ(diff.statuses[1].change, DiffChange::Removed);
  EXPECT_EQ(diff.statuses[1].before->callback, "MpServicesCallback");

  ASSERT_EQ(diff.hobs.size(), 3u);
  EXPECT_EQ(diff.hobs[0].change, DiffChange::Changed);
  EXPECT_EQ(diff.hobs[0].after->data, (std::vector<uint8_t>{1, 9}));
  EXPECT_EQ(diff.hobs[1].change, DiffChange::Removed);
  EXPECT_EQ(diff.hobs[2].change, DiffChange::Added);

  // Only the inserted write and the one whose value moved; the shared writes around them stay out.
  ASSERT_EQ(diff.msrWrites.size(), 2u);
  EXPECT_EQ(diff.msrWrites[0].change, DiffChange::Added);
  EXPECT_EQ(diff.msrWrites[0].after->index, 0x2FFu);
  EXPECT_EQ(diff.msrWrites[1].change, DiffChange::Changed);
  EXPECT_EQ(diff.msrWrites[1].before->value, 4u);
  EXPECT_EQ(diff.msrWrites[1].after->value, 5u);

  ASSERT_EQ(diff.pcdWrites.size(), 1u);
  EXPECT_EQ(diff.pcdWrites[0].change, DiffChange::Changed);

  ASSERT_EQ(diff.postCodes.size(), 1u);
  EXPECT_EQ(diff.postCodes[0].change, DiffChange::Added);
  EXPECT_EQ(*diff.postCodes[0].after, 0x9601u);

  // Lines are text: a different line is one removed and one added, never "changed".
  ASSERT_EQ(diff.debugLines.size(), 2u);
  EXPECT_EQ(diff.debugLines[0].change, DiffChange::Removed);
  EXPECT_EQ(*diff.debugLines[0].before, "b");
  EXPECT_EQ(diff.debugLines[1].change, DiffChange::Added);

  ASSERT_TRUE(diff.hook.has_value());
  EXPECT_FALSE(diff.hook->before.called);
  ASSERT_TRUE(diff.timeUs.has_value());
  EXPECT_EQ(diff.timeUs->after, 5u);
  ASSERT_TRUE(diff.stackBytes.has_value());
  EXPECT_EQ(diff.stackBytes->after, 120u);
  EXPECT_TRUE(diff.ppis.empty());
  EXPECT_TRUE(diff.blocks.empty());

  const json printed = platform::ReportDiffToJson(diff);
  // A status entry names the callback once and holds plain statuses, whereas an MSR entry below
  // repeats a full record on each side.
  EXPECT_EQ(printed["status"][0], json::parse(R"({"change": "changed", "callback": "PolicyUpdateCallback",
                                                  "before": "Success", "after": "Unsupported"})"));
  EXPECT_EQ(printed["msrWrites"][1], json::parse(R"({"change": "changed", "before": {"index": "0x00000203", "value": "0x0000000000000004"},
                                                     "after": {"index": "0x00000203", "value": "0x0000000000000005"}})"));
  EXPECT_EQ(printed["hook"]["after"]["status"], "Unsupported");
  // The first debug entry is the removed line 'b', so its 'after' is null rather than an empty
  // string.
  EXPECT_TRUE(printed["debug"][0]["after"].is_null());

  const std::string text = platform::ReportDiffToText(diff);
  // The marks are '~' for changed, '-' for removed and '+' for added. The removed and the inserted
  // debug line appear as '- b' and '+ x', with no arrow between them.
  for (const char* line : {"  ~ PolicyUpdateCallback: Success -> Unsupported", "  - MpServicesCallback Success",
                           "  + 0x2FF = 0x0000000000000C06", "  ~ 0x203: 0x0000000000000004 -> 0x0000000000000005",
                           "  ~ token 129: 0x1 -> 0x2", "  + 0x9601", "  - b", "  + x",
                           "  ~ virtual time 0 us -> 5 us"})
    EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;
}

TEST(ReportDiff, PolicyBlocksAreComparedFieldByFieldAndByPresence) {
  platform::BootReport base, other;
  const EFI_GUID guid = MeOptionBlockGuid;
  // The post tables share MeOptionBlock, and each report has one block the other lacks.
  // OnlyInOther sits in the pre table, so both tables have to be compared.
  base.policy.post = {{"MeOptionBlock", guid, std::vector<uint8_t>(0x20, 0x3E)},
                      {"OnlyInBase", EFI_GUID{1, 0, 0, {}}, std::vector<uint8_t>(0x20)}};
  other.policy.post = {{"MeOptionBlock", guid, std::vector<uint8_t>(0x20, 0x3E)}};
  other.policy.post[0].bytes[0x1C] = 0x1E;
  other.policy.pre = {{"OnlyInOther", EFI_GUID{2, 0, 0, {}}, std::vector<uint8_t>(0x24)}};

  const platform::ReportDiff diff = platform::DiffReports(base, other);
  ASSERT_EQ(diff.blocks.size(), 3u);
  // Blocks of the pre table come before those of the post table, which puts OnlyInOther first
  // although the base's blocks were filled in earlier.
  EXPECT_EQ(diff.blocks[0].block, "OnlyInOther");
  EXPECT_EQ(diff.blocks[0].change, DiffChange::Added);
  EXPECT_EQ(diff.blocks[0].sizeAfter, 0x24u);
  EXPECT_EQ(diff.blocks[1].block, "MeOptionBlock");
  ASSERT_EQ(diff.blocks[1].fields.size(), 1u);
  const platform::BlockFieldDifference& field = diff.blocks[1].fields[0];
  EXPECT_EQ(field.offset, 0x1Cu);
  EXPECT_EQ(field.width, 1u);
  EXPECT_EQ(field.before, 0x3Eu);
  EXPECT_EQ(field.after, 0x1Eu);
  EXPECT_EQ(diff.blocks[2].change, DiffChange::Removed);

  const json printed = platform::ReportDiffToJson(diff);
  // A block that is missing on one side has a null size there; 36 is 0x24, the size given above.
  EXPECT_EQ(printed["policy"][0]["size"], json::parse(R"({"before": null, "after": 36})"));
  // MeOptionBlock is 0x20 bytes on both sides, so its size is null and only its fields speak for
  // it.
  EXPECT_TRUE(printed["policy"][1]["size"].is_null());
}

// ---- What one field is ----

TEST(PolicyFieldRule, ChangedBytesGroupIntoAlignedFields) {
  // The fields with names of their own: a dword at 0x20 and a byte at 0x2B. A change inside a
  // named field is reported as that whole field, so the single byte 0x23 gives {0x20, 4}.
  constexpr platform::FieldDefault Layout[] = {{0x20, 4, 0}, {0x2B, 1, 0}};
  // Elsewhere alignment decides. 0x1D and 0x1E lie in different halves of the dword at 0x1C, so
  // they make that dword. 0x29 and 0x2A would do the same at 0x28, but that dword would swallow
  // the named byte 0x2B, so they stay single bytes. At length 0x2F the dword at 0x2C would run
  // past the end, and 0x2C and 0x2E stay single too.
  const struct {
    const char* what;
    std::vector<uint32_t> changedBytes;
    size_t length;
    std::vector<platform::PolicyField> expected;
  } cases[] = {
      {"a bit field or byte store", {0x1C}, 0x30, {{0x1C, 1}}},
      {"a word store", {0x1E, 0x1F}, 0x30, {{0x1E, 2}}},
      {"the low byte of a word", {0x1E}, 0x30, {{0x1E, 1}}},
      {"bytes in both halves", {0x1D, 0x1E}, 0x30, {{0x1C, 4}}},
      {"two dwords", {0x1C, 0x24, 0x25}, 0x30, {{0x1C, 1}, {0x24, 2}}},
      {"a named dword, one byte changed", {0x23}, 0x30, {{0x20, 4}}},
      {"beside a named byte", {0x29, 0x2A, 0x2B}, 0x30, {{0x29, 1}, {0x2A, 1}, {0x2B, 1}}},
      {"a word next to a named byte", {0x28, 0x29, 0x2B}, 0x30, {{0x28, 2}, {0x2B, 1}}},
      {"a dword cut by the end", {0x2C, 0x2E}, 0x2F, {{0x2C, 1}, {0x2E, 1}}},
      {"a header byte", {0x02}, 0x30, {{0x02, 1}}},
  };
  for (const auto& c : cases) {
    // The fill differs from the 0x01 written below, so exactly the listed bytes change.
    const std::vector<uint8_t> before(c.length, 0xC5);
    std::vector<uint8_t> after = before;
    for (uint32_t offset : c.changedBytes) after[offset] = 0x01;
    const auto fields = platform::ChangedFields(before, after, Layout);
    // Fatal, because the loop below indexes expected by the number of fields found.
    ASSERT_EQ(fields.size(), c.expected.size()) << c.what;
    for (size_t i = 0; i < fields.size(); ++i) {
      EXPECT_EQ(fields[i].offset, c.expected[i].offset) << c.what;
      EXPECT_EQ(fields[i].width, c.expected[i].width) << c.what;
    }
  }
}

TEST(PolicyFieldRule, OnlyBytesBothImagesHaveAreCompared) {
  const std::vector<uint8_t> shorter(0x20, 0);
  std::vector<uint8_t> longer(0x28, 0xFF);
  // The shared 0x20 bytes are made equal and the eight beyond them stay 0xFF, so a comparison that
  // ran past the shorter image would report them.
  std::fill(longer.begin(), longer.begin() + 0x20, 0);
  longer[0x1F] = 7;
  const auto fields = platform::ChangedFields(shorter, longer, {});
  // Only byte 0x1F is left; the extra tail is not a field change, as a block's size is compared
  // separately.
  ASSERT_EQ(fields.size(), 1u);
  EXPECT_EQ(fields[0].offset, 0x1Fu);
  // The value is read with the low byte first: 00 00 00 07 from 0x1C on puts the 7 in the top
  // byte.
  EXPECT_EQ(platform::FieldValue(longer, 0x1C, 4), 0x07000000u);
}

}  // namespace
