// A sweep spread over shards and joined again: four shards merge to the bytes of one whole run in
// every format, a sweep of pairs too; the merge refuses shards that are not of one sweep, a share
// twice, a missing share and a file that is no whole shard; --shard refuses what is no share; and
// the pairs find Setup[0x609] and Setup[0x60B], which act only together.
#include <gtest/gtest.h>

#include <algorithm>
#include <nlohmann/json.hpp>

#include "tools/peisim_run.h"
#include "tools/sweep_test_files.h"

namespace {

using nlohmann::json;

PeisimRun Sweep(const std::vector<std::string>& plan, const std::vector<std::string>& more) {
  std::vector<std::string> arguments = {"sweep"};
  arguments.insert(arguments.end(), plan.begin(), plan.end());
  arguments.insert(arguments.end(), more.begin(), more.end());
  return Peisim(arguments);
}

PeisimRun Merge(const std::vector<std::string>& files, const std::vector<std::string>& more = {}) {
  std::vector<std::string> arguments = {"sweep", "merge"};
  arguments.insert(arguments.end(), files.begin(), files.end());
  arguments.insert(arguments.end(), more.begin(), more.end());
  return Peisim(arguments);
}

// Setup 0x8A-0x91 with the values 0, 1 and 2: 20 boots, some that move GPIO pads, some that change
// nothing.
const std::vector<std::string> Pads = {"--offsets", "0x8A-0x91", "--values", "0,1,2"};
// Setup 0x605-0x60C in pairs: 8 single boots and 28 pair boots, among them Setup[0x609] with
// Setup[0x60B].
const std::vector<std::string> PairBytes = {"--offsets", "0x605-0x60C", "--pairs"};

// The shards of a plan, each written another way a batch job may write it: to --output, to standard
// output, or left in its --resume file; with different --jobs.
std::vector<std::string> Shards(const SweepFolder& folder, const std::vector<std::string>& plan, uint32_t count,
                                const std::string& name) {
  std::vector<std::string> files;
  for (uint32_t k = 1; k <= count; ++k) {
    const std::string file = folder.Path(name + std::to_string(k) + ".sweep");
    const std::string share = std::to_string(k) + "/" + std::to_string(count);
    const std::string jobs = k % 2 == 1 ? "1" : "3";
    PeisimRun run;
    if (k % 3 == 1) {
      run = Sweep(plan, {"--shard", share, "--jobs", jobs, "--output", file});
      EXPECT_TRUE(run.out.empty()) << run.out;
    } else if (k % 3 == 2) {
      run = Sweep(plan, {"--shard", share, "--jobs", jobs});
      Write(file, run.out);
    } else {
      run = Sweep(plan, {"--shard", share, "--jobs", jobs, "--resume", file, "--output", folder.Path("unused")});
    }
    EXPECT_EQ(run.status, 0) << run.err;
    files.push_back(file);
  }
  // A merge takes them in any order.
  std::reverse(files.begin(), files.end());
  return files;
}

TEST(SweepShards, FourShardsMergeToTheReportOfOneWholeRunInEveryFormat) {
  const SweepFolder folder;
  const std::vector<std::string> files = Shards(folder, Pads, 4, "pads-");
  size_t boots = 0;
  for (const std::string& file : files) boots += LinesOf(Read(file)).size() - 1;
  EXPECT_EQ(boots, 20u);
  for (const std::string format : {"text", "json", "csv"}) {
    const PeisimRun whole = Sweep(Pads, {"--format", format, "--jobs", "2"});
    const PeisimRun merged = Merge(files, {"--format", format});
    ASSERT_EQ(whole.status, 0) << whole.err;
    ASSERT_EQ(merged.status, 0) << merged.err;
    EXPECT_EQ(merged.out, whole.out) << format;
  }
  EXPECT_NE(Merge(files).out.find("  bytes that matter (4): 0x8C, 0x8D, 0x90, 0x91\n"), std::string::npos);
}

TEST(SweepShards, ASweepOfPairsInThreeShardsMergesToTheWholeRun) {
  const SweepFolder folder;
  const std::vector<std::string> files = Shards(folder, PairBytes, 3, "pairs-");
  for (const std::string format : {"text", "json", "csv"}) {
    const PeisimRun whole = Sweep(PairBytes, {"--format", format, "--jobs", "3"});
    const PeisimRun merged = Merge(files, {"--format", format});
    ASSERT_EQ(whole.status, 0) << whole.err;
    ASSERT_EQ(merged.status, 0) << merged.err;
    EXPECT_EQ(merged.out, whole.out) << format;
  }
}

// A sweep of pairs stopped halfway through its pairs goes on from its --resume file to the answer of
// the whole run: the pairs it holds are not booted again, the others are.
TEST(SweepShards, AStoppedSweepOfPairsResumesToTheWholeAnswer) {
  const SweepFolder folder;
  const std::string file = folder.Path("pairs.sweep");
  const PeisimRun whole = Sweep(PairBytes, {"--jobs", "2", "--resume", file});
  ASSERT_EQ(whole.status, 0) << whole.err;
  const std::vector<std::string> lines = LinesOf(Read(file));
  ASSERT_EQ(lines.size(), 1u + 8 + 28);
  // The header, the singles and half the pairs, the interacting pair among those left out.
  std::string text;
  size_t kept = 0;
  for (size_t i = 0; i < lines.size(); ++i) {
    const bool interacting = lines[i].find("SaOptionBlock") != std::string::npos;
    if (i < 1 + 8 || (i % 2 == 0 && !interacting)) {
      text += lines[i] + "\n";
      ++kept;
    }
  }
  Write(file, text);
  const PeisimRun resumed = Sweep(PairBytes, {"--jobs", "2", "--resume", file});
  ASSERT_EQ(resumed.status, 0) << resumed.err;
  EXPECT_EQ(resumed.out, whole.out);
  const std::vector<std::string> after = LinesOf(Read(file));
  EXPECT_EQ(after.size(), lines.size());
  for (size_t i = 0; i < kept; ++i) EXPECT_EQ(after[i], LinesOf(text)[i]);
}

// Neither byte changes anything alone (the single boots and the summary say so); booted together,
// the graphics row that wants both at 1 writes SaOptionBlock.
TEST(SweepShards, PairsFindTheTwoBytesThatActOnlyTogether) {
  const PeisimRun text = Sweep(PairBytes, {"--jobs", "2"});
  ASSERT_EQ(text.status, 0) << text.err;
  EXPECT_NE(text.out.find("Sweep of Setup, offsets 0x605-0x60C, values default, with pairs: 8 boots and 28 pair boots\n"),
            std::string::npos)
      << text.out;
  EXPECT_NE(text.out.find("0x0609  0x00  0x01   0\n"), std::string::npos) << text.out;
  EXPECT_NE(text.out.find("0x060B  0x00  0x01   0\n"), std::string::npos) << text.out;
  EXPECT_NE(text.out.find("0x0609=0x01  0x060B=0x01  1        policy post SaOptionBlock 0x1C: 0x0 -> alone 0x0, together 0x1\n"),
            std::string::npos)
      << text.out;
  EXPECT_NE(text.out.find("  pairs that interact (1 of 28 pair boots): 0x609=0x1+0x60B=0x1\n"), std::string::npos) << text.out;

  const PeisimRun jsonRun = Sweep(PairBytes, {"--format", "json", "--jobs", "2"});
  ASSERT_EQ(jsonRun.status, 0) << jsonRun.err;
  const json sweep = json::parse(jsonRun.out);
  EXPECT_EQ(sweep["pairs"]["boots"], 28);
  EXPECT_EQ(sweep["pairs"]["interactions"], json::parse(R"([{
      "first": {"offset": "0x609", "own": "0x0", "value": "0x1"},
      "second": {"offset": "0x60B", "own": "0x0", "value": "0x1"},
      "differences": [{"thing": "policy post SaOptionBlock 0x1C", "before": "0x0", "alone": "0x0", "together": "0x1"}]}])"));

  const PeisimRun csv = Sweep(PairBytes, {"--format", "csv", "--jobs", "2"});
  ASSERT_EQ(csv.status, 0) << csv.err;
  const std::vector<std::string> rows = LinesOf(csv.out);
  ASSERT_EQ(rows.size(), 1u + 8 + 1) << csv.out;
  EXPECT_EQ(rows.front(), "offset,value,offset2,value2,thing,before,after,together");
  EXPECT_EQ(rows[5], "0x609,0x1,,,,,,");
  EXPECT_EQ(rows.back(), "0x609,0x1,0x60B,0x1,policy post SaOptionBlock 0x1C,0x0,0x0,0x1");
}

class SweepMergeRefusals : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    folder_ = new SweepFolder;
    for (uint32_t k = 1; k <= 4; ++k) shards_.push_back(Shard(Pads, k, 4, "s"));
  }
  static void TearDownTestSuite() {
    delete folder_;
    shards_.clear();
  }
  static std::string Shard(const std::vector<std::string>& plan, uint32_t k, uint32_t count, const std::string& name,
                           const std::vector<std::string>& more = {}) {
    const std::string file = folder_->Path(name + std::to_string(k) + ".sweep");
    std::vector<std::string> arguments = {"--shard", std::to_string(k) + "/" + std::to_string(count), "--jobs", "1",
                                          "--output", file};
    arguments.insert(arguments.end(), more.begin(), more.end());
    const PeisimRun run = Sweep(plan, arguments);
    EXPECT_EQ(run.status, 0) << run.err;
    return file;
  }
  static SweepFolder* folder_;
  static std::vector<std::string> shards_;
};

SweepFolder* SweepMergeRefusals::folder_ = nullptr;
std::vector<std::string> SweepMergeRefusals::shards_;

TEST_F(SweepMergeRefusals, ShardsOfAnotherSweepAShareTwiceOrMissingAndBrokenFilesAreRefused) {
  const std::string& s1 = shards_[0];
  const std::string& s2 = shards_[1];
  const std::string& s3 = shards_[2];
  const std::string& s4 = shards_[3];
  const std::string otherBoard = Shard(Pads, 2, 4, "board-", {"--set", "Setup[0x6C]=0"});
  const std::string otherPlan = Shard({"--offsets", "0x8A-0x90", "--values", "0,1,2"}, 2, 4, "plan-");
  const std::string otherSplit = Shard(Pads, 2, 3, "split-");
  // Another build of peisim, as its header would name it.
  const std::string otherBuild = folder_->Path("build-2.sweep");
  std::string text = Read(s2);
  const size_t build = text.find("\"build\":\"") + 9;
  text.replace(build, text.find('"', build) - build, "peisim 0.0.1 build 0123abcd");
  Write(otherBuild, text);
  const std::string copy = folder_->Path("copy-1.sweep");
  Write(copy, Read(s1));
  // A shard whose last boot never came: its --resume file, as a stopped shard leaves it.
  const std::string unfinished = folder_->Path("unfinished-2.sweep");
  std::string cut = Read(s2);
  cut.erase(cut.rfind('\n', cut.size() - 2) + 1);
  Write(unfinished, cut + "[145,2,nu");
  const std::string notOne = folder_->Path("not-one.sweep");
  Write(notOne, "offset,value,thing,before,after\n");
  const std::string empty = folder_->Path("empty.sweep");
  Write(empty, "");
  // Offsets that no variable has: the merge must not make room for the bytes before them.
  const std::string far = folder_->Path("far-1.sweep");
  text = Read(s1);
  text.replace(text.find("0x8A-0x91"), 9, "0xFFFFFF8A-0xFFFFFF91");
  Write(far, text);
  // A header that claims billions of shares: the missing ones are named as far as is useful, at once.
  const std::string many = folder_->Path("many-1.sweep");
  text = Read(s1);
  text.replace(text.find("\"1/4\""), 5, "\"1/4294967295\"");
  Write(many, text);

  struct Case {
    std::vector<std::string> files;
    std::string says;
  };
  const Case cases[] = {
      {{s1, otherBoard, s3, s4}, "'" + s1 + "' and '" + otherBoard + "' are shards of different boards"},
      {{s1, otherPlan, s3, s4},
       "'" + s1 + "' and '" + otherPlan +
           "' are shards of different plans: '" + s1 + "' holds a sweep of Setup offsets 0x8A-0x91 values 0x0,0x1,0x2, '" +
           otherPlan + "' of Setup offsets 0x8A-0x90 values 0x0,0x1,0x2"},
      {{s1, otherBuild, s3, s4}, "' were booted by different builds: '" + s1 + "' by peisim "},
      {{s1, otherBuild}, "by peisim 0.0.1 build 0123abcd"},
      {{s1, otherSplit, s3, s4}, "split the sweep differently: '" + s1 + "' is share 1/4, '" + otherSplit + "' share 2/3"},
      {{s1, s2, copy, s3, s4}, "share 1/4 is given twice: '" + s1 + "' and '" + copy + "'"},
      {{s1, s2, s4}, "1 of the 4 shares is missing: 3/4 (the report needs every share from 1/4 to 4/4)"},
      {{s3}, "3 of the 4 shares are missing: 1/4, 2/4, 4/4"},
      {{s1, unfinished, s3, s4},
       "'" + unfinished + "': holds 4 of the 5 boots of share 2/4 (the first missing: offset 0x91 value 0x0): the shard "
       "did not finish; run it again with --resume '" + unfinished + "'"},
      {{s1, notOne, s3, s4}, "'" + notOne + "': not a resume file of peisim sweep (line 1 is no sweep header)"},
      {{empty, s2, s3, s4}, "'" + empty + "': empty, or its header (line 1) is cut short"},
      {{far, s2, s3, s4}, "'" + far + "': its header (line 1) is damaged"},
      {{many}, "4294967294 of the 4294967295 shares are missing: 2/4294967295, 3/4294967295, "},
      {{many}, ", 21/4294967295 and 4294967274 more (the report needs every share from 1/4294967295 to "},
      {{s1, folder_->Path("none.sweep")}, "sweep merge '" + folder_->Path("none.sweep") + "': "},
  };
  for (const Case& c : cases) {
    const PeisimRun run = Merge(c.files);
    EXPECT_EQ(run.status, 2) << c.says;
    EXPECT_NE(run.err.find("peisim: sweep merge"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
    EXPECT_TRUE(run.out.empty()) << run.out;
  }
  // What the merge is given in full comes back whole.
  EXPECT_EQ(Merge({s4, s3, s2, s1}).status, 0);
}

TEST_F(SweepMergeRefusals, TheSweepsOwnOptionsAreNoneOfTheMerges) {
  const PeisimRun run = Peisim({"sweep", "--offsets", "0x8A", "merge", shards_[0]});
  EXPECT_EQ(run.status, 2);
  EXPECT_NE(run.err.find("sweep merge: --offsets is an option of peisim sweep, not of its merge"), std::string::npos)
      << run.err;
  const PeisimRun none = Peisim({"sweep", "merge"});
  EXPECT_EQ(none.status, 2);
  EXPECT_NE(none.err.find("FILES is required"), std::string::npos) << none.err;
}

TEST(SweepShardOption, WhatIsNoShareIsRefusedNamingTheOption) {
  struct Case {
    std::vector<std::string> arguments;
    std::string says;
  };
  const Case cases[] = {
      {{"--shard", "0/4"}, "--shard '0/4': K must be from 1 to N (4), the share K of N shares"},
      {{"--shard", "5/4"}, "--shard '5/4': K must be from 1 to N (4)"},
      {{"--shard", "1/0"}, "--shard '1/0': N is the number of shares, at least 1"},
      {{"--shard", "4"}, "--shard '4': write it K/N, share K of N shares"},
      {{"--shard", "1/2/3"}, "--shard '1/2/3': write it K/N"},
      {{"--shard", "a/4"}, "--shard 'a/4': 'a' is not a number"},
      {{"--shard", "1/"}, "--shard '1/': '' is empty"},
      {{"--shard", "1/0x100000000"}, "--shard '1/0x100000000': 0x100000000 is past the largest share count"},
      {{"--shard", ""}, "--shard: an empty value"},
      {{"--shard", "1/4", "--format", "json"}, "--format 'json': a shard (--shard) writes its boots as a resume file"},
  };
  for (const Case& c : cases) {
    const PeisimRun run = Sweep(Pads, c.arguments);
    EXPECT_EQ(run.status, 2) << c.says;
    EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
    EXPECT_TRUE(run.out.empty()) << run.out;
  }
}

// A shard resumed from its --resume file goes on with its own share, never another's.
TEST(SweepShardOption, AResumeFileHoldsOneShare) {
  const SweepFolder folder;
  const std::string file = folder.Path("share.sweep");
  ASSERT_EQ(Sweep(Pads, {"--shard", "2/4", "--jobs", "1", "--resume", file}).status, 0);
  const PeisimRun again = Sweep(Pads, {"--shard", "2/4", "--jobs", "1", "--resume", file});
  EXPECT_EQ(again.status, 0) << again.err;
  const PeisimRun other = Sweep(Pads, {"--shard", "3/4", "--jobs", "1", "--resume", file});
  EXPECT_EQ(other.status, 2);
  EXPECT_NE(other.err.find("--resume '" + file + "': it holds share 2/4 of the sweep, not share 3/4"), std::string::npos)
      << other.err;
}

}  // namespace
