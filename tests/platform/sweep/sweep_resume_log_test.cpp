// The resume file's lines: a result survives the trip through its line, a file is read back to
// the boots it holds, a line cut short is dropped, and a file of another sweep, share or build, or
// of the older format, is refused.
#include <gtest/gtest.h>

#include "platform/board/input_error.h"
#include "platform/sweep/sweep_record.h"
#include "platform/sweep/sweep_resume_log.h"

namespace {

using platform::SweepResult;
using platform::SweepVariation;

using platform::SweepFileHeader;
using platform::SweepPairResult;

const platform::SweepPlan Plan{"Setup", 0x10, 0x12, {}};
const std::vector<uint8_t> Bytes = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0};
// The boots of Plan on Bytes: {0x10, 1}, {0x11, 0}, {0x12, 1}.
const platform::SweepShareBoots Planned(Plan, Bytes, {1, 1});
const SweepFileHeader Terms{Plan, {1, 1}, "peisim 1.0 build a", "digest-a", {0, 1, 0}};
const std::string Header = platform::SweepFileHeaderLine(Terms);

SweepFileHeader With(void (*change)(SweepFileHeader&)) {
  SweepFileHeader header = Terms;
  change(header);
  return header;
}

// Results stand in the order of the planned boots. They hold what could break a line format:
// quotes and a comma in a name, a newline in an error, and a boot with neither an error nor a
// change.
const SweepResult Results[] = {
    {{0x10, 1}, std::nullopt, {{"PCD 129", "0x1", "0x0"}, {"HOB \"quoted\", comma", "-", "length 8"}}},
    {{0x11, 0}, "memory-size=0x10: the host cannot map it\n(second line)", {}},
    {{0x12, 1}, std::nullopt, {}},
};

std::string Lines(size_t count) {
  std::string text = Header;
  for (size_t i = 0; i < count; ++i) text += platform::SweepResultLine(Results[i]);
  return text;
}

// Only an InputError counts as a refusal. The fallback text matches none of the expected messages,
// so an accepted file fails the test.
std::string Refusal(const std::string& text, const std::string& header = Header) {
  try {
    platform::ReadSweepResumeLog(text, header, Planned, "--resume", "f.sweep");
  } catch (const platform::InputError& error) {
    return error.what();
  }
  return "(not refused)";
}

TEST(SweepRecord, AResultIsOneLineAndComesBackAlike) {
  for (const SweepResult& result : Results) {
    const std::string line = platform::SweepResultLine(result);
    ASSERT_EQ(line.find('\n'), line.size() - 1) << line;
    EXPECT_EQ(platform::ParseSweepResultLine(std::string_view(line).substr(0, line.size() - 1)), result) << line;
  }
  for (const char* broken : {"", "[16,1,null", "[16,256,null,[]]", "[16,1,5,[]]", "[16,1,null,[[\"a\",\"b\"]]]", "{}",
                             "[16,1,17,1,null,[]]"})
    EXPECT_FALSE(platform::ParseSweepResultLine(broken)) << broken;
}

TEST(SweepRecord, APairResultIsOneLineAndComesBackAlike) {
  const SweepPairResult results[] = {
      {{{0x10, 1}, {0x12, 1}}, std::nullopt, {}},
      {{{0x10, 1}, {0x12, 1}}, std::nullopt, {{"policy post SaOptionBlock 0x1C", "0x0", "0x0", "0x1"}}},
      {{{0x10, 1}, {0x11, 0}}, "no board, \"quoted\"", {{"boot", "made", "made", "failed"}}},
  };
  for (const SweepPairResult& result : results) {
    const std::string line = platform::SweepPairResultLine(result);
    ASSERT_EQ(line.find('\n'), line.size() - 1) << line;
    EXPECT_EQ(platform::ParseSweepPairResultLine(std::string_view(line).substr(0, line.size() - 1)), result) << line;
    EXPECT_FALSE(platform::ParseSweepResultLine(std::string_view(line).substr(0, line.size() - 1))) << line;
  }
  for (const char* broken : {"[16,1,null,[]]", "[16,1,18,256,null,[]]", "[16,1,18,1,null,[[\"a\",\"b\",\"c\"]]]"})
    EXPECT_FALSE(platform::ParseSweepPairResultLine(broken)) << broken;
}

// Everything a merge needs beyond the boots comes back from the header line.
TEST(SweepResumeLog, TheHeaderComesBackAsItWasWritten) {
  const SweepFileHeader headers[] = {
      Terms,
      {{"CpuSetup", 0, 3, {platform::SweepValues::Kind::List, {0, 1, 0x80}}, true}, {3, 8}, "b", "d", {0xFF, 0, 0x10, 1}},
      {{"Setup", 7, 7, {platform::SweepValues::Kind::All, {}}, false}, {2, 2}, "b", "d", {0x7E}},
  };
  for (const SweepFileHeader& header : headers) {
    const std::string line = platform::SweepFileHeaderLine(header);
    std::string problem;
    const auto parsed = platform::ParseSweepFileHeader(std::string_view(line).substr(0, line.size() - 1), problem);
    ASSERT_TRUE(parsed) << problem << "\n" << line;
    EXPECT_EQ(*parsed, header) << line;
  }
}

TEST(SweepResumeLog, AFileIsReadBackToTheBootsItHolds) {
  const std::string text = Lines(3);
  const platform::SweepResumeLog log = platform::ReadSweepResumeLog(text, Header, Planned, "--resume", "f.sweep");
  EXPECT_TRUE(log.hasHeader);
  EXPECT_EQ(log.keptBytes, text.size());
  EXPECT_EQ(log.results, std::vector<SweepResult>(std::begin(Results), std::end(Results)));
}

// Of the pairs, a file gives back the ones that interact and which pairs of the share it holds.
TEST(SweepResumeLog, PairsAreHeldByTheirPlaceAndKeptOnlyWhenTheyInteract) {
  const platform::SweepPlan plan{"Setup", 0x10, 0x12, {}, true};
  const platform::SweepShareBoots boots(plan, Bytes, {1, 1});
  ASSERT_EQ(boots.Pairs().size(), 3u);
  const std::string header = platform::SweepFileHeaderLine({plan, {1, 1}, "b", "d", {0, 1, 0}});
  const SweepPairResult interacting{boots.Pairs()[2], std::nullopt, {{"MSR 0x1A0", "0x0", "0x0", "0x4"}}};
  const std::string text = header + platform::SweepResultLine(Results[0]) +
                           platform::SweepPairResultLine({boots.Pairs()[0], std::nullopt, {}}) +
                           platform::SweepPairResultLine(interacting) + platform::SweepPairResultLine(interacting);
  const platform::SweepResumeLog log = platform::ReadSweepResumeLog(text, header, boots, "--resume", "f.sweep");
  EXPECT_EQ(log.pairs, std::vector<SweepPairResult>{interacting});
  EXPECT_EQ(log.pairsHeld, (std::vector<bool>{true, false, true}));
  EXPECT_EQ(log.pairsHeldCount, 2u);
}

// A sweep killed while it wrote leaves its last line without the newline: that boot runs again.
TEST(SweepResumeLog, ALineCutShortIsDropped) {
  const std::string whole = Lines(2);
  const std::string third = platform::SweepResultLine(Results[2]);
  // The cut stays below the full size, so the newline is missing each time. The kept bytes end
  // after the second result, leaving the partial line outside them.
  for (size_t cut = 1; cut < third.size(); cut += 3) {
    const platform::SweepResumeLog log =
        platform::ReadSweepResumeLog(whole + third.substr(0, cut), Header, Planned, "--resume", "f.sweep");
    EXPECT_EQ(log.keptBytes, whole.size()) << cut;
    EXPECT_EQ(log.results.size(), 2u) << cut;
  }
  // A header cut short, or no header yet: the file starts afresh.
  for (const std::string& text : {std::string(), Header.substr(0, 9)}) {
    const platform::SweepResumeLog log = platform::ReadSweepResumeLog(text, Header, Planned, "--resume", "f.sweep");
    EXPECT_FALSE(log.hasHeader);
    EXPECT_EQ(log.keptBytes, 0u);
  }
}

TEST(SweepResumeLog, AFileOfAnotherSweepOrADamagedOneIsRefused) {
  struct Case {
    std::string text;
    std::string header;
    std::string says;
  };
  const auto other = [](void (*change)(SweepFileHeader&)) { return platform::SweepFileHeaderLine(With(change)); };
  const std::string formatOne =
      R"({"peisim sweep":1,"variable":"Setup","offsets":"0x10-0x12","values":"default","board":"digest-a"})" "\n";
  const Case cases[] = {
      {Lines(1), other([](SweepFileHeader& h) { h.plan.last = 0x13, h.own.push_back(0); }),
       "it holds a sweep of Setup offsets 0x10-0x12 values default, not of Setup offsets 0x10-0x13"},
      {Lines(1), other([](SweepFileHeader& h) { h.plan.pairs = true; }),
       "not of Setup offsets 0x10-0x12 values default with pairs"},
      {Lines(1), other([](SweepFileHeader& h) { h.board = "digest-b"; }), "a sweep of another board"},
      {Lines(1), other([](SweepFileHeader& h) { h.build = "peisim 1.0 build b"; }),
       "booted by another build (peisim 1.0 build a; this is peisim 1.0 build b)"},
      {Lines(1), other([](SweepFileHeader& h) { h.share = {2, 3}; }), "it holds share 1/1 of the sweep, not share 2/3"},
      {formatOne, Header, "written by an older peisim (resume file format 1; this one reads format 2)"},
      {Header.substr(0, Header.find(",\"own\"")) + "}\n", Header, "its header (line 1) is damaged"},
      // A header whose offsets no variable has: nothing is made for bytes before them.
      {platform::SweepFileHeaderLine(With([](SweepFileHeader& h) { h.plan.first = h.plan.last = 0xFFFFFF00, h.own = {0}; })),
       Header, "its header (line 1) is damaged"},
      {Header + platform::SweepPairResultLine({{{0x10, 1}, {0x12, 1}}, std::nullopt, {}}), Header,
       "line 2: offsets 0x10 and 0x12 values 0x1 and 0x1 are not a pair of this sweep"},
      {"offset,value,thing\n", Header, "not a resume file of peisim sweep"},
      {"no header here", Header, "not a resume file of peisim sweep"},
      {Header + "[16,1,nul\n" + platform::SweepResultLine(Results[1]), Header, "line 2 is no sweep result"},
      {Lines(1) + platform::SweepResultLine({{0x40, 1}, std::nullopt, {}}), Header,
       "line 3: offset 0x40 value 0x1 is not a boot of this sweep"},
  };
  for (const Case& c : cases) {
    const std::string message = Refusal(c.text, c.header);
    EXPECT_NE(message.find("--resume 'f.sweep': "), std::string::npos) << message;
    EXPECT_NE(message.find(c.says), std::string::npos) << message;
  }
}

}  // namespace
