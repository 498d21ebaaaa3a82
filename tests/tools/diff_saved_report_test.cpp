// peisim diff with saved JSON reports on either side: a saved report is the boot it came from,
// and a file that is no such report is refused naming the file and the key, with exit status 2.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>

#include <unistd.h>

#include "tools/peisim_run.h"

namespace {

using nlohmann::ordered_json;

// Gives each test a scratch directory and helpers that fill it: Write stores hand-made text, Save
// stores the report of a real boot. Both return the full path, ready for a diff argument list.
// GoogleTest builds a new fixture per test, so a file left by one test is gone before the next
// starts.
class SavedReports : public testing::Test {
 protected:
  // The process id keeps test processes that run at the same time out of each other's files.
  SavedReports() : dir_(std::filesystem::temp_directory_path() / ("peisim-saved-test-" + std::to_string(::getpid()))) {
    std::filesystem::create_directories(dir_);
  }
  ~SavedReports() override { std::filesystem::remove_all(dir_); }

  std::string Path(const std::string& name) const { return (dir_ / name).string(); }
  std::string Write(const std::string& name, const std::string& text) const {
    // The stream is a temporary, closed at the end of this statement, so the text is on disk
    // before a caller hands the path to peisim.
    std::ofstream(Path(name)) << text;
    return Path(name);
  }
  // peisim boot --format json with these arguments, saved as name.
  std::string Save(const std::string& name, std::vector<std::string> arguments = {}) const {
    // The fixed words go in front, so {"--set", "X"} becomes boot --format json --output <path>
    // --set X.
    arguments.insert(arguments.begin(), {"boot", "--format", "json", "--output", Path(name)});
    const PeisimRun run = Peisim(arguments);
    // EXPECT, since ASSERT cannot be used in a function that returns a value. After a failed boot
    // the path is still returned, and the test goes on.
    EXPECT_EQ(run.status, 0) << run.err;
    return Path(name);
  }

 private:
  std::filesystem::path dir_;
};

TEST_F(SavedReports, ASavedReportIsTheBootItCameFrom) {
  const std::string base = Save("base.json");
  const std::string changed = Save("changed.json", {"--set", "Cpu.d[0x32]=40000"});
  struct Case {
    std::vector<std::string> arguments;
    int status;
  };
  // Status 0 means equal, 1 different and 2 refused. A side without a saved report is booted
  // afresh, and --set acts on the changed side: the saved changed report as base therefore equals
  // a boot with the same --set. The last two cases describe one side twice, once by report and
  // once by boot options.
  const Case cases[] = {
      {{"--base-report", base, "--report", base}, 0},
      {{"--base-report", base}, 0},  // against a fresh boot of the default board
      {{"--report", base}, 0},
      {{"--base-report", base, "--report", changed}, 1},
      {{"--base-report", base, "--set", "Cpu.d[0x32]=40000"}, 1},
      {{"--base-report", changed, "--set", "Cpu.d[0x32]=40000"}, 0},
      {{"--set", "Cpu.d[0x32]=40000", "--report", base}, 2},  // --report is the changed side
      {{"--base", "scenarios/me-override.toml", "--base-report", base}, 2},
  };
  for (const Case& c : cases) {
    std::vector<std::string> arguments = {"diff", "--exit-code"};
    arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
    const PeisimRun run = Peisim(arguments);
    EXPECT_EQ(run.status, c.status) << testing::PrintToString(c.arguments) << run.err;
    // The newlines at both ends make this match a whole line, not part of a longer one.
    if (c.status == 0) EXPECT_NE(run.out.find("\nNo differences: both boots left the same report.\n"), std::string::npos) << run.out;
    if (c.status == 1) EXPECT_NE(run.out.find("CpuPowerLimitBlock"), std::string::npos) << run.out;
  }
}

TEST_F(SavedReports, AFileThatIsNoBootReportIsRefusedNamingTheFileAndTheKey) {
  const ordered_json report = ordered_json::parse(std::ifstream(Save("good.json")));
  // Works on a copy, so edits do not add up: each text differs from a good report by its own edit
  // alone, and the refusal can be put down to that edit.
  const auto edited = [&](const std::function<void(ordered_json&)>& edit) {
    ordered_json copy = report;
    edit(copy);
    return copy.dump(2);
  };
  // The expected text starts with the place of the fault, written as a JSON pointer:
  // r["hobs"][0]["type"] is /hobs/0/type and the root is a plain slash. A missing key is reported
  // at the object that lacks it.
  struct Case {
    const char* name;
    std::string text;
    std::string says;
  };
  const Case cases[] = {
      {"text.json", "peisim report\n", "not JSON"},
      {"array.json", "[1, 2]", "/: expected a boot report (an object of sections), got an array"},
      {"number.json", "7", "/: expected a boot report"},
      {"wrong-type.json", edited([](ordered_json& r) { r["timeUs"] = "soon"; }), "/timeUs: \"soon\" is not a number"},
      {"wrong-nested.json", edited([](ordered_json& r) { r["cacheMap"][0]["type"] = "XX"; }),
       "/cacheMap/0/type: \"XX\" is not a memory type"},
      {"too-wide.json", edited([](ordered_json& r) { r["hobs"][0]["type"] = 0x10000; }),
       "/hobs/0/type: 0x10000 does not fit in 16 bits"},
      {"negative.json", edited([](ordered_json& r) { r["stackBytes"] = -1; }), "/stackBytes: -1 is negative"},
      {"bad-bytes.json", edited([](ordered_json& r) { r["hobs"][0]["data"] = "0g"; }),
       "/hobs/0/data: '0g' is not a pair of hex digits"},
      {"bad-status.json", edited([](ordered_json& r) { r["status"]["entry"] = "Fine"; }),
       "/status/entry: \"Fine\" is not a status"},
      {"missing-section.json", edited([](ordered_json& r) { r.erase("gpio"); }), "/: the key \"gpio\" is missing"},
      {"missing-key.json", edited([](ordered_json& r) { r["policy"]["post"]["EcServiceBlock"].erase("bytes"); }),
       "/policy/post/EcServiceBlock: the key \"bytes\" is missing"},
      {"diff.json", R"({"schema": 2, "identical": true, "policy": []})", "/: a comparison (peisim diff --format json)"},
      {"old-schema.json", edited([](ordered_json& r) { r["schema"] = 1; }), "/schema: layout version 1; this peisim reads"},
      {"no-schema.json", edited([](ordered_json& r) { r.erase("schema"); }), "/: the key \"schema\" is missing"},
  };
  for (const Case& c : cases) {
    const std::string file = Write(c.name, c.text);
    // Both sides must refuse the file alike, with the option used at the head of the message.
    for (const char* option : {"--base-report", "--report"}) {
      const PeisimRun run = Peisim({"diff", option, file});
      EXPECT_EQ(run.status, 2) << c.name;
      EXPECT_NE(run.err.find(std::string(option) + ": " + file + ": "), std::string::npos) << run.err;
      EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
      EXPECT_TRUE(run.out.empty()) << c.name;
    }
  }
  const PeisimRun missing = Peisim({"diff", "--report", Path("none.json")});
  EXPECT_EQ(missing.status, 2);
  EXPECT_NE(missing.err.find(Path("none.json") + ": cannot be read"), std::string::npos) << missing.err;
}

// Each edit changes how the report is written but not what it says, so the comparison with a fresh
// default boot must still find nothing.
TEST_F(SavedReports, UnknownTopLevelKeysAndHexOrIntegerNumbersAreTaken) {
  ordered_json report = ordered_json::parse(std::ifstream(Save("plain.json")));
  report["header"] = "kept by the team";
  // A number becomes a hex string: 255 would be written "0xFF".
  report["timeUs"] = fmt::format("0x{:X}", report["timeUs"].get<uint64_t>());
  report["gpio"]["pads"][0]["group"] = "0x" + std::to_string(report["gpio"]["pads"][0]["group"].get<unsigned>());
  // The other direction: a hex string becomes a plain integer. With base 16, stoul accepts the 0x
  // prefix.
  report["msrWrites"][0]["index"] = std::stoul(report["msrWrites"][0]["index"].get<std::string>(), nullptr, 16);
  // An optional value left out reads as null: a change's code reference where it names none.
  ASSERT_TRUE(report["changes"][0]["code"].is_null());
  // Erasing the key loses nothing only because the assertion above has shown its value to be null.
  report["changes"][0].erase("code");
  const PeisimRun run = Peisim({"diff", "--exit-code", "--report", Write("tolerant.json", report.dump())});
  EXPECT_EQ(run.status, 0) << run.err << run.out;
}

}  // namespace
