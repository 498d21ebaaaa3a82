// peisim mtrr: both forms reproduce the worked examples of the calculation and of the image
// requests, in text and JSON, and bad input is refused with the option or argument named.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sstream>

#include "platform/board/input_error.h"
#include "tools/peisim/mtrr_command.h"

namespace {

using nlohmann::json;

struct CommandRun {
  int status;
  std::string out;
  std::string err;
};

// The command on its own application, with the exit statuses the peisim main gives.
CommandRun Mtrr(std::vector<std::string> arguments) {
  CLI::App app{"peisim"};
  app.require_subcommand(1);
  std::ostringstream out;
  peisim::CommandContext context{out};
  peisim::AddMtrrCommand(app, context);
  arguments.insert(arguments.begin(), "mtrr");
  std::vector<std::string> reversed(arguments.rbegin(), arguments.rend());
  try {
    app.parse(reversed);
  } catch (const CLI::ParseError& error) {
    return {peisim::ExitBadInput, out.str(), error.what()};
  } catch (const platform::InputError& error) {
    return {peisim::ExitBadInput, out.str(), error.what()};
  }
  return {context.exitStatus, out.str(), ""};
}

json MtrrJson(std::vector<std::string> arguments) {
  arguments.push_back("--format");
  arguments.push_back("json");
  const CommandRun run = Mtrr(arguments);
  EXPECT_NE(run.status, peisim::ExitBadInput) << run.err;
  return run.status == peisim::ExitBadInput ? json() : json::parse(run.out);
}

json Entry(const char* base, const char* length, const char* type) {
  return {{"base", base}, {"length", length}, {"type", type}};
}

TEST(MtrrCalcCommand, ReproducesTheCalculationExamples) {
  const struct {
    const char* name;
    std::vector<std::string> arguments;
    const char* status;
    json mtrrs;
    const char* scratchNeeded;
  } cases[] = {
      {"SmramCarved",
       {"--calc", "--capacity", "9", "0+1M:UC", "1M+0x7B700000:WB", "0x7B800000+0x84800000:UC",
        "4G+0x7F00000000:WB"},
       "Success",
       json::array({Entry("0x80000000", "0x80000000", "UC"), Entry("0x7C000000", "0x4000000", "UC"),
                    Entry("0x7B800000", "0x800000", "UC"), Entry("0x0", "0x100000", "UC")}),
       "0x639"},
      {"SmramCarvedTinyScratch",
       {"--calc", "--scratch", "256", "0+1M:UC", "1M+0x7B700000:WB", "0x7B800000+0x84800000:UC",
        "4G+0x7F00000000:WB"},
       "Buffer Too Small",
       json::array(),
       "0x639"},
      // Ranges may come in any order.
      {"SubtractiveDefaultUc",
       {"--calc", "--width", "36", "--default", "UC", "0x7F000000+0xF81000000:UC", "0+1M:0", "1M+0x7EF00000:WB"},
       "Success",
       json::array({Entry("0x0", "0x80000000", "WB"), Entry("0x0", "0x100000", "UC"),
                    Entry("0x7F000000", "0x1000000", "UC")}),
       "0x4F1"},
      {"CapacityTooSmall",
       {"--calc", "--capacity", "2", "0+1M:UC", "1M+0x7B700000:WB", "0x7B800000+0x84800000:UC",
        "4G+0x7F00000000:WB"},
       "Out of Resources",
       json::array({Entry("0x80000000", "0x80000000", "UC"), Entry("0x7C000000", "0x4000000", "UC")}),
       "0x639"},
  };
  for (const auto& c : cases) {
    const json out = MtrrJson(c.arguments);
    EXPECT_EQ(out["status"], c.status) << c.name;
    EXPECT_EQ(out["mtrrs"], c.mtrrs) << c.name;
    EXPECT_EQ(out["scratchNeeded"], c.scratchNeeded) << c.name;
  }
}

TEST(MtrrCalcCommand, TextNamesStatusAndScratch) {
  const CommandRun run = Mtrr({"--calc", "--width", "36", "--default", "UC", "0+1M:UC", "1M+0x7EF00000:WB",
                        "0x7F000000+0xF81000000:UC"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("[0x0, +0x80000000) WB\n  [0x0, +0x100000) UC\n  [0x7F000000, +0x1000000) UC"),
            std::string::npos)
      << run.out;
  EXPECT_NE(run.out.find("status: Success"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("scratch needed: 1265 bytes"), std::string::npos) << run.out;

  const CommandRun failed = Mtrr({"--calc", "--scratch", "0", "0+1M:UC", "1M+0x7B700000:WB", "0x7B800000+0x84800000:UC",
                           "4G+0x7F00000000:WB"});
  EXPECT_EQ(failed.status, peisim::ExitFailure);
}

const std::vector<std::string> FixedRequests = {"0+0xA0000:WB", "0xA0000+0x20000:UC", "0xC0000+0x40000:WP"};

std::vector<std::string> With(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

TEST(MtrrImageCommand, ReproducesTheEndOfPeiImage) {
  const json out = MtrrJson(With(With({"--vcnt", "8"}, FixedRequests),
                                 {"0x80000000+2G:UC", "0x7C000000+64M:UC", "0x7B800000+8M:UC", "0x68000000+64M:UC"}));
  EXPECT_EQ(out["status"], "Success");
  EXPECT_EQ(out["fixed"], json({"0x606060606060606", "0x606060606060606", "0x0", "0x505050505050505",
                                "0x505050505050505", "0x505050505050505", "0x505050505050505", "0x505050505050505",
                                "0x505050505050505", "0x505050505050505", "0x505050505050505"}));
  ASSERT_EQ(out["variable"].size(), 8u);
  const json pairs[] = {{{"base", "0x80000000"}, {"mask", "0x7F80000800"}},
                        {{"base", "0x7C000000"}, {"mask", "0x7FFC000800"}},
                        {{"base", "0x7B800000"}, {"mask", "0x7FFF800800"}},
                        {{"base", "0x68000000"}, {"mask", "0x7FFC000800"}},
                        {{"base", "0x0"}, {"mask", "0x0"}}};
  for (size_t i = 0; i < 5; ++i) EXPECT_EQ(out["variable"][i], pairs[i]) << "pair " << i;
  EXPECT_EQ(out["defaultType"], "0xC06");
  EXPECT_EQ(out["mtrrs"][3], Entry("0x68000000", "0x4000000", "UC"));
  const json map = json::array({
      {{"base", "0x0"}, {"end", "0xA0000"}, {"type", "WB"}},
      {{"base", "0xA0000"}, {"end", "0xC0000"}, {"type", "UC"}},
      {{"base", "0xC0000"}, {"end", "0x100000"}, {"type", "WP"}},
      {{"base", "0x100000"}, {"end", "0x68000000"}, {"type", "WB"}},
      {{"base", "0x68000000"}, {"end", "0x6C000000"}, {"type", "UC"}},
      {{"base", "0x6C000000"}, {"end", "0x7B800000"}, {"type", "WB"}},
      {{"base", "0x7B800000"}, {"end", "0x100000000"}, {"type", "UC"}},
      {{"base", "0x100000000"}, {"end", "0x8000000000"}, {"type", "WB"}},
  });
  EXPECT_EQ(out["map"], map);
}

TEST(MtrrImageCommand, ReproducesTheRequestExamples) {
  const struct {
    const char* name;
    std::vector<std::string> arguments;
    std::vector<const char*> statuses;
    std::vector<json> pairs;  // the leading pairs
    json fixed9;
  } cases[] = {
      {"TooFewPairs",
       {"--vcnt", "2", "0x80000000+2G:UC", "0x7C000000+64M:UC", "0x7B800000+8M:UC"},
       {"Success", "Success", "Out of Resources"},
       {{{"base", "0x80000000"}, {"mask", "0x7F80000800"}}, {{"base", "0x7C000000"}, {"mask", "0x7FFC000800"}}},
       "0x0"},
      {"AcrossOneMegabyte",
       {"0xF0000+0x20000:WP"},
       {"Success"},
       {{{"base", "0x100005"}, {"mask", "0x7FFFFF0800"}}},
       "0x505050505050505"},
      {"LowFourGiB", {"0+4G:UC"}, {"Success"}, {{{"base", "0x0"}, {"mask", "0x7F00000800"}}}, "0x0"},
      {"Refusals",
       {"0xC0800+0x800:WP", "0xC0000+0x1800:WP", "0x100000+0:UC", "0x100000+4K:2", "0x1000800+4K:UC",
        "0x7F00000000+4G:UC"},
       {"Unsupported", "Unsupported", "Invalid Parameter", "Invalid Parameter", "Unsupported", "Success"},
       {{{"base", "0x7F00000000"}, {"mask", "0x7F00000800"}}},
       "0x0"},
  };
  for (const auto& c : cases) {
    const json out = MtrrJson(c.arguments);
    ASSERT_EQ(out["requests"].size(), c.statuses.size()) << c.name;
    for (size_t i = 0; i < c.statuses.size(); ++i) EXPECT_EQ(out["requests"][i]["status"], c.statuses[i]) << c.name;
    EXPECT_EQ(out["status"], c.statuses.back()) << c.name;
    for (size_t i = 0; i < c.pairs.size(); ++i) EXPECT_EQ(out["variable"][i], c.pairs[i]) << c.name << " pair " << i;
    EXPECT_EQ(out["fixed"][9], c.fixed9) << c.name;
  }
}

TEST(MtrrImageCommand, TextShowsStatusesRegistersAndMap) {
  const CommandRun run = Mtrr(With(FixedRequests, {"0x80000000+2G:UC", "0xC0800+0x800:WP"}));
  EXPECT_EQ(run.status, peisim::ExitFailure) << "one request failed";
  for (const char* expected : {"[0xC0800, +0x800) WP", "Unsupported", "MSR 0x250  [0x00000, 0x80000)  0x0606060606060606",
                               "variable MTRRs (10 pairs)", "[0x80000000, +0x80000000) UC",
                               "default type: 0xC06 (WB, fixed ranges on, MTRRs on)", "[0x80000000, 0x100000000) UC",
                               "[0x100000000, 0x8000000000) WB"}) {
    EXPECT_NE(run.out.find(expected), std::string::npos) << expected << " in\n" << run.out;
  }
}

// With no request succeeding the MTRRs stay disabled, and the processor treats all memory as UC.
TEST(MtrrImageCommand, DisabledMtrrsMapEverythingUncacheable) {
  const json out = MtrrJson({"--vcnt", "0", "0+0xA0000:WB"});
  EXPECT_EQ(out["status"], "Unsupported");
  EXPECT_EQ(out["map"], json::array({{{"base", "0x0"}, {"end", "0x8000000000"}, {"type", "UC"}}}));
}

TEST(MtrrCommand, BadInputIsRefusedWithTheCauseNamed) {
  const struct {
    std::vector<std::string> arguments;
    const char* named;
  } cases[] = {
      {{"0x1000:UC"}, "0x1000:UC"},
      {{"0x1000+4Q:UC"}, "length"},
      {{"0x1000+4K:XX"}, "type"},
      {{"0x1000+4K:256"}, "type"},
      {{"--default", "7", "0+4K:UC"}, "--default"},
      {{"--width", "64", "0+4K:UC"}, "--width"},
      {{"--vcnt", "0x100", "0+4K:UC"}, "--vcnt"},
      {{"0x1000+0xFFFFFFFFFFFFFFFFF:UC"}, "length"},
      {{"0+0x400000000000G:UC"}, "length"},  // the suffix would carry it past 64 bits
      {{"--calc", "0+1M:UC", "2M+0x7FFFE00000:WB"}, "gap"},
      {{"--calc", "0+2M:UC", "1M+0x7FFFF00000:WB"}, "overlaps"},
      {{"--calc", "0+1M:UC", "1M+1M:WB"}, "--width"},
      {{"--calc", "--width", "8", "0+0x100:UC", "0x100+1:WB"}, "past"},
      {{"--calc", "0+0:UC", "0+0x8000000000:WB"}, "empty"},
      {{"--scratch", "16K", "0+4K:UC"}, "--scratch"},
      {{"--calc", "--vcnt", "8", "0+0x8000000000:WB"}, "--vcnt"},
      {{"--format", "xml", "0+4K:UC"}, "--format"},
      {{}, "requests"},
  };
  for (const auto& c : cases) {
    const CommandRun run = Mtrr(c.arguments);
    EXPECT_EQ(run.status, peisim::ExitBadInput) << c.named;
    EXPECT_NE(run.err.find(c.named), std::string::npos) << "'" << run.err << "' should name " << c.named;
  }
}

}  // namespace
