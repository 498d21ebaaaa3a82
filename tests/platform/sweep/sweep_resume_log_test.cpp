// The resume file's lines: a result survives the trip through its line, a file is read back to
// the boots it holds, a line cut short is dropped, and a file of another sweep is refused.
#include <gtest/gtest.h>

#include "platform/board/input_error.h"
#include "platform/sweep/sweep_record.h"
#include "platform/sweep/sweep_resume_log.h"

namespace {

using platform::SweepResult;
using platform::SweepVariation;

// The order of these definitions matters: the header is built from the plan during static
// initialization, which runs from top to bottom.
const platform::SweepPlan Plan{"Setup", 0x10, 0x12, {}};
const std::vector<SweepVariation> Planned = {{0x10, 1}, {0x11, 0}, {0x12, 1}};
const std::string Header = platform::SweepResumeHeader(Plan, "digest-a");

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
    // The first newline must be the last character, so the one inside the second result's error
    // has to be escaped. The parser takes the line without its ending.
    ASSERT_EQ(line.find('\n'), line.size() - 1) << line;
    EXPECT_EQ(platform::ParseSweepResultLine(std::string_view(line).substr(0, line.size() - 1)), result) << line;
  }
  // In order: empty, cut short, a value too large for a byte, an error that is not text, a change
  // with two strings instead of three, and an object instead of an array.
  for (const char* broken : {"", "[16,1,null", "[16,256,null,[]]", "[16,1,5,[]]", "[16,1,null,[[\"a\",\"b\"]]]", "{}"})
    EXPECT_FALSE(platform::ParseSweepResultLine(broken)) << broken;
}

TEST(SweepResumeLog, AFileIsReadBackToTheBootsItHolds) {
  const std::string text = Lines(3);
  const platform::SweepResumeLog log = platform::ReadSweepResumeLog(text, Header, Planned, "--resume", "f.sweep");
  EXPECT_TRUE(log.hasHeader);
  EXPECT_EQ(log.keptBytes, text.size());
  EXPECT_EQ(log.results, std::vector<SweepResult>(std::begin(Results), std::end(Results)));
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
  // The board digest is the same and only the last offset differs, so the refusal must come from
  // the plan.
  const std::string other = platform::SweepResumeHeader({"Setup", 0x10, 0x13, {}}, "digest-a");
  // A missing newline excuses only a header's own beginning: "no header here" is refused, not
  // taken for a cut header. The broken result line ends in a newline and has another line behind
  // it, so it counts as damage and is not dropped. Offset 0x40 parses well but is not among the
  // planned boots.
  const Case cases[] = {
      {Lines(1), other, "it holds a sweep of Setup offsets 0x10-0x12 values default, not of Setup offsets 0x10-0x13"},
      {Lines(1), platform::SweepResumeHeader(Plan, "digest-b"), "a sweep of another board"},
      {"offset,value,thing\n", Header, "not a resume file of peisim sweep"},
      {"no header here", Header, "not a resume file of peisim sweep"},
      {Header + "[16,1,nul\n" + platform::SweepResultLine(Results[1]), Header, "line 2 is no sweep result"},
      {Lines(1) + platform::SweepResultLine({{0x40, 1}, std::nullopt, {}}), Header,
       "line 3: offset 0x40 value 0x1 is not a boot of this sweep"},
  };
  for (const Case& c : cases) {
    const std::string message = Refusal(c.text, c.header);
    // Each refusal names the option and the file it was given for.
    EXPECT_NE(message.find("--resume 'f.sweep': "), std::string::npos) << message;
    EXPECT_NE(message.find(c.says), std::string::npos) << message;
  }
}

}  // namespace
