// peisim mtrr: both forms reproduce the worked examples of the calculation and of the image
// requests, in text and JSON, and bad input is refused with the option or argument named.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <nlohmann/json.hpp>
#include <sstream>

#include "platform/board/input_error.h"
#include "tools/peisim/mtrr_command.h"

namespace {

using nlohmann::json;

// What one run leaves behind: the exit status, the captured standard output, and the text of the
// exception that ended it, empty when none did.
struct CommandRun {
  int status;
  std::string out;
  std::string err;
};

// The command on its own application, with the exit statuses the peisim main gives.
CommandRun Mtrr(std::vector<std::string> arguments) {
  // A fresh application for each run, so no option value carries over from one call to the next.
  CLI::App app{"peisim"};
  app.require_subcommand(1);
  std::ostringstream out;
  // The context refers to the stream instead of owning it, so the stream is declared first and
  // outlives it.
  peisim::CommandContext context{out};
  peisim::AddMtrrCommand(app, context);
  arguments.insert(arguments.begin(), "mtrr");
  // CLI11 takes a vector of arguments in reverse order and consumes it from the back, so "mtrr",
  // put at the front above, has to end up last here.
  std::vector<std::string> reversed(arguments.rbegin(), arguments.rend());
  try {
    // The command runs inside parse, so this one call can raise both CLI11's own errors and the
    // InputError of the command's checks. Both become the bad-input status, with any output
    // printed before the error kept for the caller to inspect.
    app.parse(reversed);
  } catch (const CLI::ParseError& error) {
    return {peisim::ExitBadInput, out.str(), error.what()};
  } catch (const platform::InputError& error) {
    return {peisim::ExitBadInput, out.str(), error.what()};
  }
  // A status other than success can also arrive here without an exception: a calculation or
  // request that fails still prints its result and sets the status in the context.
  return {context.exitStatus, out.str(), ""};
}

// Runs the command with JSON output and parses it. A failed calculation or request is acceptable,
// since its result is still printed as JSON; only bad input is a test failure, and it returns a
// null value instead of handing text that is not JSON to the parser.
json MtrrJson(std::vector<std::string> arguments) {
  arguments.push_back("--format");
  arguments.push_back("json");
  const CommandRun run = Mtrr(arguments);
  EXPECT_NE(run.status, peisim::ExitBadInput) << run.err;
  return run.status == peisim::ExitBadInput ? json() : json::parse(run.out);
}

// Numbers in the output are strings, so expected values must match in spelling too: upper-case hex
// digits after "0x", with no leading zeros.
json Entry(const char* base, const char* length, const char* type) {
  return {{"base", base}, {"length", length}, {"type", type}};
}

// The 39-bit cases tile 0 to 0x8000000000 and need only UC entries, as WB is the default type
// there. In SmramCarved the UC range from 0x7B800000 to 4 GiB splits into aligned powers of two: 8
// MiB up to 0x7C000000, 64 MiB up to 0x80000000, then 2 GiB. With UC as default, one WB entry
// covers the low 2 GiB and UC entries carve the holes, since UC wins where MTRRs overlap.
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
  // The needed scratch is checked on failures too: 256 bytes yield no entries but still report
  // 0x639, and a capacity of 2 keeps the first two of the four entries.
  for (const auto& c : cases) {
    const json out = MtrrJson(c.arguments);
    EXPECT_EQ(out["status"], c.status) << c.name;
    EXPECT_EQ(out["mtrrs"], c.mtrrs) << c.name;
    EXPECT_EQ(out["scratchNeeded"], c.scratchNeeded) << c.name;
  }
}

// Same ranges as SubtractiveDefaultUc in a different order, so the same three entries and the same
// scratch are expected: 1265 is 0x4F1.
TEST(MtrrCalcCommand, TextNamesStatusAndScratch) {
  const CommandRun run = Mtrr({"--calc", "--width", "36", "--default", "UC", "0+1M:UC", "1M+0x7EF00000:WB",
                        "0x7F000000+0xF81000000:UC"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("[0x0, +0x80000000) WB\n  [0x0, +0x100000) UC\n  [0x7F000000, +0x1000000) UC"),
            std::string::npos)
      << run.out;
  EXPECT_NE(run.out.find("status: Success"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("scratch needed: 1265 bytes"), std::string::npos) << run.out;

  // Zero bytes of scratch is valid input that makes the calculation fail, so the status is
  // ExitFailure and not ExitBadInput.
  const CommandRun failed = Mtrr({"--calc", "--scratch", "0", "0+1M:UC", "1M+0x7B700000:WB", "0x7B800000+0x84800000:UC",
                           "4G+0x7F00000000:WB"});
  EXPECT_EQ(failed.status, peisim::ExitFailure);
}

// Together these cover the first megabyte without a gap: WB up to 0xA0000, UC up to 0xC0000 and WP
// up to 0x100000.
const std::vector<std::string> FixedRequests = {"0+0xA0000:WB", "0xA0000+0x20000:UC", "0xC0000+0x40000:WP"};

// The first list is taken by value, so appending to it leaves the caller's list, such as
// FixedRequests, unchanged.
std::vector<std::string> With(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

TEST(MtrrImageCommand, ReproducesTheEndOfPeiImage) {
  const json out = MtrrJson(With(With({"--vcnt", "8"}, FixedRequests),
                                 {"0x80000000+2G:UC", "0x7C000000+64M:UC", "0x7B800000+8M:UC", "0x68000000+64M:UC"}));
  EXPECT_EQ(out["status"], "Success");
  // Each register holds eight one-byte types: 06 is WB, 00 is UC and 05 is WP. The first covers
  // 512 KiB in 64 KiB steps, the next two 128 KiB each in 16 KiB steps, and the last eight 32 KiB
  // each in 4 KiB steps. The third therefore is 0xA0000 to 0xC0000, all UC.
  EXPECT_EQ(out["fixed"], json({"0x606060606060606", "0x606060606060606", "0x0", "0x505050505050505",
                                "0x505050505050505", "0x505050505050505", "0x505050505050505", "0x505050505050505",
                                "0x505050505050505", "0x505050505050505", "0x505050505050505"}));
  ASSERT_EQ(out["variable"].size(), 8u);
  // A mask is the address bits above the size, cut to 39 bits, plus the valid bit 0x800. For 2 GiB
  // that is 0x7F80000000 + 0x800. The low byte of a base is the type, 0 for UC. The last entry is
  // a pair no request used, which stays zero.
  const json pairs[] = {{{"base", "0x80000000"}, {"mask", "0x7F80000800"}},
                        {{"base", "0x7C000000"}, {"mask", "0x7FFC000800"}},
                        {{"base", "0x7B800000"}, {"mask", "0x7FFF800800"}},
                        {{"base", "0x68000000"}, {"mask", "0x7FFC000800"}},
                        {{"base", "0x0"}, {"mask", "0x0"}}};
  for (size_t i = 0; i < 5; ++i) EXPECT_EQ(out["variable"][i], pairs[i]) << "pair " << i;
  // Bit 11 turns the MTRRs on, bit 10 the fixed ranges, and the low byte 6 makes WB the default
  // type.
  EXPECT_EQ(out["defaultType"], "0xC06");
  EXPECT_EQ(out["mtrrs"][3], Entry("0x68000000", "0x4000000", "UC"));
  // Neighbours of equal type merge: the UC requests at 0x7B800000, 0x7C000000 and 0x80000000 touch
  // each other and appear as one entry ending at 4 GiB. What no request covers above 1 MiB takes
  // the default type, WB, up to 2^39.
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

// AcrossOneMegabyte is split at 0x100000: the part below goes to fixed registers, and the
// remaining 64 KiB become a variable pair whose base 0x100005 carries type 5, WP. In Refusals, the
// first two requests cut through a 4 KiB fixed step, the next two have a zero length and a
// reserved type, and the fifth has a base that is not 4 KiB aligned. The last ends exactly at 2^39
// and is accepted.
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
    // One status per request, in the order given; a different count would make the indexing below
    // meaningless.
    ASSERT_EQ(out["requests"].size(), c.statuses.size()) << c.name;
    for (size_t i = 0; i < c.statuses.size(); ++i) EXPECT_EQ(out["requests"][i]["status"], c.statuses[i]) << c.name;
    // The overall status is that of the last request, so Refusals reports Success although five
    // requests before it failed.
    EXPECT_EQ(out["status"], c.statuses.back()) << c.name;
    // In Refusals the accepted request sits in pair 0, which shows that refused requests use up no
    // pair.
    for (size_t i = 0; i < c.pairs.size(); ++i) EXPECT_EQ(out["variable"][i], c.pairs[i]) << c.name << " pair " << i;
    // Register 9 covers 0xF0000 to 0xF8000, the area where AcrossOneMegabyte begins.
    EXPECT_EQ(out["fixed"][9], c.fixed9) << c.name;
  }
}

// The WP request starts 2 KiB into a 4 KiB fixed step and is refused, while the others still take
// effect in the same run. Text pads register values to 16 digits, unlike the JSON form, and
// without --vcnt there are 10 pairs.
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
  // With eight pairs the same request is taken by the fixed registers; with none it is refused.
  const json out = MtrrJson({"--vcnt", "0", "0+0xA0000:WB"});
  EXPECT_EQ(out["status"], "Unsupported");
  EXPECT_EQ(out["map"], json::array({{{"base", "0x0"}, {"end", "0x8000000000"}, {"type", "UC"}}}));
}

// The cases cover malformed ranges, values out of bounds, and options given to the form that does
// not use them: --scratch without --calc, and --vcnt with it. The calculation also needs its
// ranges to tile the whole space, so a gap, an overlap, an empty range, or an end short of or past
// 2^W is refused. 0+1M with 1M+1M stops at 2 MiB, far below 2^39, and the message points to
// --width.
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
      {{"--width", "256", "0+4K:UC"}, "--width"},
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

// No processor has more than 52 address bits: both forms take a larger width as 52, as the
// module takes such a CPUID report. At 63 bits the calculation's walk once wrapped and never ended.
TEST(MtrrCommand, AWidthAboveTheArchitecturalLimitIsTakenAs52) {
  {
    // The range is exactly 2^52 bytes, the whole space after the cut, and all of it has the
    // default type, so no MTRR is needed.
    const json out = MtrrJson({"--calc", "--width", "63", "0+0x10000000000000:WB"});
    EXPECT_EQ(out["status"], "Success");
    EXPECT_EQ(out["width"], 52);
    EXPECT_EQ(out["mtrrs"], json::array());
  }
  {
    // Each range is 2^51 bytes, half of the space. Only the lower, UC half differs from the
    // default and gets an entry.
    const json out = MtrrJson({"--calc", "--width", "255", "0+0x8000000000000:UC", "0x8000000000000+0x8000000000000:WB"});
    EXPECT_EQ(out["status"], "Success");
    EXPECT_EQ(out["mtrrs"], json::array({Entry("0x0", "0x8000000000000", "UC")}));
  }
  {
    // 2^63 bytes would fill the space at the width typed, but they pass the end of the one in use.
    // The message has to mention the cut, or the refusal would seem to contradict the option.
    const CommandRun run = Mtrr({"--calc", "--width", "63", "0+0x8000000000000000:WB"});
    EXPECT_EQ(run.status, peisim::ExitBadInput);
    EXPECT_NE(run.err.find("reaches past 2^52 (--width 63 is taken as 52"), std::string::npos) << run.err;
  }
  {
    // The processor reports 63 bits; the module programs a 52-bit mask.
    const json out = MtrrJson({"--width", "63", "0x80000000+2G:UC"});
    EXPECT_EQ(out["status"], "Success");
    EXPECT_EQ(out["width"], 52);
    // The same 2 GiB request gives 0x7F80000800 at 39 bits; the wider mask only adds ones at the
    // top.
    EXPECT_EQ(out["variable"][0], json({{"base", "0x80000000"}, {"mask", "0xFFFFF80000800"}}));
    EXPECT_EQ(out["map"].back(), json({{"base", "0x100000000"}, {"end", "0x10000000000000"}, {"type", "WB"}}));
  }
  const CommandRun text = Mtrr({"--calc", "--width", "63", "0+0x10000000000000:WB"});
  EXPECT_NE(text.out.find("--width 63 is taken as 52"), std::string::npos) << text.out;
}

// 150 UC pages between WB ones at width 52: one block of 335 vertices (300 pages, 34 aligned pieces
// from there to 2^51, the closing vertex), which needs 335 * 32 + 2 * 335 * 335 = 0x396A2 bytes.
TEST(MtrrCalcCommand, ABlockOfHundredsOfRangesIsSolvedWithTheScratchItNeeds) {
  // Ranges and expected entries are built side by side: for each k, page 2k is UC and page 2k+1 is
  // WB. Only the UC pages get an expected entry, as WB is the default type.
  std::vector<std::string> ranges;
  json expected = json::array();
  for (uint64_t k = 0; k < 150; ++k) {
    ranges.push_back(fmt::format("{:#x}+4K:UC", 2 * k * 0x1000));
    ranges.push_back(fmt::format("{:#x}+4K:WB", (2 * k + 1) * 0x1000));
    expected.push_back(Entry("", "0x1000", "UC"));
    // Formatted separately from the input because the output has upper-case digits: k = 5 is typed
    // as 0xa000 and reported as 0xA000.
    expected.back()["base"] = fmt::format("0x{:X}", 2 * k * 0x1000);
  }
  // Stretches the last WB range from page 299 to 2^52, since the calculation refuses ranges that
  // stop short of the end of the space.
  ranges.back() = fmt::format("{:#x}+{:#x}:WB", 299 * 0x1000, (1ull << 52) - 299 * 0x1000);

  // Both limits leave room: 1 MiB of scratch against the 235170 bytes needed, and 1000 entries
  // against 150.
  std::vector<std::string> arguments = {"--calc", "--width", "52", "--scratch", "1M", "--capacity", "1000"};
  arguments.insert(arguments.end(), ranges.begin(), ranges.end());
  const json out = MtrrJson(arguments);
  EXPECT_EQ(out["status"], "Success");
  EXPECT_EQ(out["scratchNeeded"], "0x396A2");
  ASSERT_EQ(out["mtrrs"].size(), 150u);
  // Emitted from the top of the block down.
  json reversed = json::array();
  for (auto it = expected.rbegin(); it != expected.rend(); ++it) reversed.push_back(*it);
  EXPECT_EQ(out["mtrrs"], reversed);

  // The default 16 KiB is too small, and the command says how much is needed.
  std::vector<std::string> small = {"--calc", "--width", "52", "--capacity", "1000"};
  small.insert(small.end(), ranges.begin(), ranges.end());
  const json tooSmall = MtrrJson(small);
  EXPECT_EQ(tooSmall["status"], "Buffer Too Small");
  EXPECT_EQ(tooSmall["scratchNeeded"], "0x396A2");
}

TEST(MtrrCommand, TheCalculationTakesMemoryTypesOnlyAndTheImageFormAnyCode) {
  // All of these are bad input for the calculation: 2, 3, 7 and 255 are codes without a memory
  // type, 0x100 does not fit in a byte and -1 is negative. The message has to quote the range as
  // typed, and nothing may be printed before the refusal.
  for (const char* type : {"255", "7", "2", "3", "0x100", "-1"}) {
    const std::string range = std::string("0+1M:") + type;
    const CommandRun run = Mtrr({"--calc", range, "1M+0x7FFFF00000:WB"});
    EXPECT_EQ(run.status, peisim::ExitBadInput) << type;
    EXPECT_NE(run.err.find("range '" + range + "' type"), std::string::npos) << run.err;
    EXPECT_EQ(run.out, "") << type;
  }
  for (const char* type : {"--default=255", "--default=7"}) {
    const CommandRun run = Mtrr({"--calc", type, "0+0x8000000000:WB"});
    EXPECT_EQ(run.status, peisim::ExitBadInput) << type;
    EXPECT_NE(run.err.find("--default"), std::string::npos) << run.err;
  }
  // Handed to the module, which refuses a code that is no memory type.
  for (const auto& [type, name] : {std::pair{"255", "reserved (255)"}, std::pair{"7", "reserved (7)"}}) {
    // Calls Mtrr directly because the exit status matters here: the code is accepted as input, so
    // the run ends with ExitFailure and a printed result. This holds for codes that fit in a byte;
    // 256 is refused as bad input.
    const CommandRun run = Mtrr({"--format", "json", std::string("0x100000+4K:") + type});
    EXPECT_EQ(run.status, peisim::ExitFailure) << type;
    const json out = json::parse(run.out);
    EXPECT_EQ(out["requests"][0]["status"], "Invalid Parameter") << type;
    EXPECT_EQ(out["requests"][0]["type"], name);
    // The refused request leaves the first variable pair unused.
    EXPECT_EQ(out["variable"][0], json({{"base", "0x0"}, {"mask", "0x0"}})) << type;
  }
}

// Below 20 address bits the space ends inside the first megabyte: the map still covers it once,
// from 0 to 2^W, with no entry past the top or over another.
TEST(MtrrImageCommand, NarrowWidthsGiveOneMapOfTheirSpace) {
  const struct {
    const char* width;
    std::vector<std::string> requests;
    json map;
  } cases[] = {
      // No request the fixed ranges can take: MTRRs stay off and everything is UC.
      {"12", {"0+0x1000:WB"}, json::array({{{"base", "0x0"}, {"end", "0x1000"}, {"type", "UC"}}})},
      {"16", {"0+0x10000:WB"}, json::array({{{"base", "0x0"}, {"end", "0x10000"}, {"type", "WB"}}})},
      {"19",
       {"0+0x10000:WB", "0x10000+0x10000:WT"},
       json::array({{{"base", "0x0"}, {"end", "0x10000"}, {"type", "WB"}},
                    {{"base", "0x10000"}, {"end", "0x20000"}, {"type", "WT"}},
                    {{"base", "0x20000"}, {"end", "0x80000"}, {"type", "UC"}}})},
      {"20",
       {"0+0x80000:WB", "0xC0000+0x40000:WP"},
       json::array({{{"base", "0x0"}, {"end", "0x80000"}, {"type", "WB"}},
                    {{"base", "0x80000"}, {"end", "0xC0000"}, {"type", "UC"}},
                    {{"base", "0xC0000"}, {"end", "0x100000"}, {"type", "WP"}}})},
  };
  for (const auto& c : cases) {
    std::vector<std::string> arguments = {"--width", c.width};
    arguments.insert(arguments.end(), c.requests.begin(), c.requests.end());
    const json out = MtrrJson(arguments);
    EXPECT_EQ(out["map"], c.map) << "width " << c.width;
  }
}

// Every option is checked before it is used: nothing a person types makes the command abort.
TEST(MtrrCommand, HostileArgumentsAreRefusedWithTheOptionNamed) {
  // Appended to every case. It covers the whole 39-bit space, so it is valid in both forms, and
  // the option under test is what gets refused.
  const std::vector<std::string> map = {"0+0x8000000000:WB"};
  // Several values sit next to a boundary: 0xFFFFFFFF still fits in 32 bits and is refused because
  // that much cannot be allocated, while 0x100000000 no longer fits. Width 0x100 and --vcnt 256
  // are one more than a byte holds.
  const struct {
    std::vector<std::string> arguments;
    const char* named;
  } cases[] = {
      {{"--calc", "--scratch", "0xFFFFFFFF"}, "--scratch: 4294967295 bytes of scratch cannot be allocated"},
      {{"--calc", "--scratch", "0x100000000"}, "--scratch"},
      {{"--calc", "--scratch", "16E"}, "--scratch"},
      {{"--calc", "--scratch", "-1"}, "--scratch"},
      {{"--calc", "--scratch", ""}, "--scratch"},
      {{"--calc", "--capacity", "0x100001"}, "--capacity"},
      {{"--calc", "--capacity", "0xFFFFFFFFFFFFFFFF"}, "--capacity"},
      {{"--calc", "--capacity", "1e9"}, "--capacity"},
      {{"--calc", "--width", "0"}, "--width"},
      {{"--calc", "--width", "0x100"}, "--width"},
      {{"--calc", "--width", "99999999999999999999"}, "--width"},
      {{"--vcnt", "256"}, "--vcnt"},
      {{"--vcnt", "-3"}, "--vcnt"},
      {{"--default", "255"}, "--default"},
      {{"--default", "UC,WB"}, "--default"},
      {{"--calc", "--default", ""}, "--default"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> arguments = c.arguments;
    arguments.insert(arguments.end(), map.begin(), map.end());
    const CommandRun run = Mtrr(arguments);
    EXPECT_EQ(run.status, peisim::ExitBadInput) << c.named;
    EXPECT_NE(run.err.find(c.named), std::string::npos) << "'" << run.err << "' should name " << c.named;
  }
  // The requests themselves: a range past 2^64, one that wraps, one past the space.
  for (const char* request : {"0+0x10000000000000000:WB", "0xFFFFFFFFFFFFF000+0x2000:WB", "0+0x8000000001:WB"}) {
    // The first length is 2^64 itself, the second request would wrap round to end at 0x1000, and
    // the third ends one byte past 2^39. The message must contain the request as typed, which
    // tells the user which of several ranges is wrong.
    const CommandRun run = Mtrr({"--calc", request});
    EXPECT_EQ(run.status, peisim::ExitBadInput) << request;
    EXPECT_NE(run.err.find(request), std::string::npos) << run.err;
  }
}

}  // namespace
