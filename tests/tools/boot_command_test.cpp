#include <gtest/gtest.h>
#include <png.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <iterator>
#include <nlohmann/json.hpp>
#include <sstream>

#include <sys/stat.h>
#include <unistd.h>

#include "tools/peisim/application.h"
#include "tools/peisim_run.h"

namespace {

TEST(BootCommand, JsonReportHasTheAgreedKeys) {
  const PeisimRun run = Peisim({"boot", "--format", "json"});
  ASSERT_EQ(run.status, 0) << run.err;
  const auto report = nlohmann::json::parse(run.out);
  for (const char* key : {"postCodes", "debug", "status", "hobs", "ppis", "notifications", "pcdWrites", "msrWrites",
                          "hook", "timeUs", "stackBytes", "logo"})
    EXPECT_TRUE(report.contains(key)) << key;
  EXPECT_EQ(report["postCodes"], nlohmann::json::parse(R"(["0x00009600", "0x0000967F"])"));
  EXPECT_EQ(report["status"]["entry"], "Success");
  // The extraction registry and the LZMA announcement come first, from the entry point itself.
  EXPECT_EQ(report["hobs"][2]["guid"], "A564010A-1D90-4B1C-8D10-CBBAFFB25542");
  EXPECT_EQ(report["hobs"][2]["name"], "ModuleVolumeRecord");
  EXPECT_EQ(report["hook"]["status"], "Success");
  EXPECT_TRUE(report["trace"].is_null());
}

// The hook's status shows which value of token 170 the boot saw: 2 gives Unsupported and 3 gives
// Success.
TEST(BootCommand, SetsApplyInOrder) {
  const PeisimRun run = Peisim({"boot", "--format", "json", "--set", "pcd:205=1", "--set", "pcd:170=2"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(nlohmann::json::parse(run.out)["hook"]["status"], "Unsupported");

  // The same token is set twice, first 2 and then 3. Success means the later setting replaced the
  // earlier one; if the first had won, the status would still be Unsupported.
  const PeisimRun overridden =
      Peisim({"boot", "--format", "json", "--set", "pcd:205=1", "--set", "pcd:170=2", "--set", "pcd:170=3"});
  EXPECT_EQ(nlohmann::json::parse(overridden.out)["hook"]["status"], "Success");
}

TEST(BootCommand, BadInputIsRefusedWithStatusTwoAndANamedCause) {
  const struct {
    std::vector<std::string> arguments;
    const char* named;
  } cases[] = {
      {{"boot", "--set", "Nonsense[0]=1"}, "Nonsense"},
      {{"boot", "--set", "Setup[0x2E]=0x100"}, "Setup[0x2E]=0x100"},
      {{"boot", "--scenario", "/nonexistent/board.toml"}, "/nonexistent/board.toml"},
      {{"boot", "--format", "xml"}, "--format"},
      {{"boot", "--frobnicate"}, "--frobnicate"},
      {{"reboot"}, "reboot"},
      {{"boot", "--output", "/nonexistent/dir/report.txt"}, "/nonexistent/dir/report.txt"},
      {{"boot", "--set", "logo=/nonexistent/logo.bmp"}, "logo file '/nonexistent/logo.bmp'"},
      {{"boot", "--set", "graphics-data=/nonexistent/data.bin"}, "graphics data file '/nonexistent/data.bin'"},
      {{"boot", "--set", "file-lzma:logo=squeezed"}, "--set \"file-lzma:logo=squeezed\": 'squeezed' has the unknown word"},
  };
  for (const auto& c : cases) {
    const PeisimRun run = Peisim(c.arguments);
    EXPECT_EQ(run.status, 2) << testing::PrintToString(c.arguments);
    EXPECT_NE(run.err.find(c.named), std::string::npos) << run.err;
  }
}

TEST(BootCommand, TraceFlagTakesOnlyTheWordsForTrueAndFalse) {
  const struct {
    std::vector<std::string> flags;
    bool traced;
  } accepted[] = {
      {{}, false},           {{"--trace"}, true},        {{"--trace=1"}, true},      {{"--trace=true"}, true},
      {{"--trace=Yes"}, true}, {{"--trace=on"}, true},   {{"--trace=0"}, false},     {{"--trace=false"}, false},
      {{"--trace=no"}, false}, {{"--trace=OFF"}, false}, {{"--trace=disable"}, false},
  };
  for (const auto& c : accepted) {
    std::vector<std::string> arguments = {"boot", "--format", "json"};
    arguments.insert(arguments.end(), c.flags.begin(), c.flags.end());
    const PeisimRun run = Peisim(arguments);
    ASSERT_EQ(run.status, 0) << testing::PrintToString(c.flags) << run.err;
    EXPECT_EQ(!nlohmann::json::parse(run.out)["trace"].is_null(), c.traced) << testing::PrintToString(c.flags);
  }
  // Any other integer would be a count to CLI11, so --trace=2 read as true and --trace=-1 as false.
  for (const char* refused : {"--trace=2", "--trace=-1", "--trace=10", "--trace=99999999999999999999", "--trace=maybe",
                              "--trace=truely"}) {
    const PeisimRun run = Peisim({"boot", refused});
    EXPECT_EQ(run.status, 2) << refused;
    EXPECT_NE(run.err.find("--trace: '" + std::string(refused).substr(8) + "' is not a flag value"), std::string::npos)
        << run.err;
    EXPECT_TRUE(run.out.empty()) << refused;
  }
}

// A file that overflows the module's 512 KiB volume is refused naming the change that put it there,
// not the volume alone; a later change that makes room again is not refused.
TEST(BootCommand, AVolumeThatOverflowsNamesTheChangeWhoseFileMadeIt) {
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("boot-overflow-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  std::string bytes(0x80000, '\0');
  // Bytes no compressor shrinks: the default board stores its logo LZMA-compressed.
  std::mt19937 random(7);
  for (char& byte : bytes) byte = static_cast<char>(random());
  std::ofstream(dir / "big.bmp", std::ios::binary) << bytes;
  std::ofstream(dir / "big.toml") << "# one logo too large\nlogo = \"big.bmp\"\n";
  const std::string big = "logo=" + (dir / "big.bmp").string();
  const std::string scenario = (dir / "big.toml").string();
  struct Case {
    std::vector<std::string> arguments;
    std::string names;
  };
  const Case cases[] = {
      {{"boot", "--set", "Setup[0x2E]=2", "--set", big, "--set", "pcd:205=1"}, "--set \"" + big + "\": volume 0:"},
      {{"boot", "--scenario", scenario}, "--scenario: " + scenario + ":2:"},
      {{"flash", "--scenario", scenario, "--output", (dir / "flash.bin").string()}, "big.bmp\": volume 0:"},
      {{"diff", "--base", scenario}, "--base: " + scenario + ":2:"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.names);
    const PeisimRun run = Peisim(c.arguments);
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find(c.names), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("more than its size 0x80000"), std::string::npos) << run.err;
  }
  EXPECT_EQ(Peisim({"boot", "--set", big, "--set", "logo=none"}).status, 0);
  std::filesystem::remove_all(dir);
}

TEST(BootCommand, AnEmptyScenarioFileBootsTheDefaultBoard) {
  const auto dir = std::filesystem::temp_directory_path() / ("peisim-empty-scenario-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  // Apart from the inputs, which name the scenario.
  const auto withoutInputs = [](const std::string& out) {
    nlohmann::ordered_json report = nlohmann::ordered_json::parse(out);
    report.erase("inputs");
    return report.dump();
  };
  const std::string defaultReport = withoutInputs(Peisim({"boot", "--format", "json"}).out);
  for (const char* text : {"", "\n", "# nothing changes\n"}) {
    const auto scenario = dir / "empty.toml";
    std::ofstream(scenario, std::ios::trunc) << text;
    const PeisimRun run = Peisim({"boot", "--format", "json", "--scenario", scenario.string()});
    EXPECT_EQ(run.status, 0) << testing::PrintToString(text) << run.err;
    EXPECT_EQ(withoutInputs(run.out), defaultReport) << testing::PrintToString(text);
  }
  std::filesystem::remove_all(dir);
}

// A JSON text is UTF-8: a scenario named by bytes that are not UTF-8 is refused for a JSON report
// (the program aborted on it), while the text report, which prints the name as given, takes it.
TEST(BootCommand, AJsonReportRefusesAScenarioNameThatIsNotUtf8) {
  const auto dir = std::filesystem::temp_directory_path() / ("peisim-non-utf8-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const std::string scenario = (dir / "board-\xff.toml").string();
  std::ofstream(scenario) << "# the default board\n";
  const PeisimRun json = Peisim({"boot", "--format", "json", "--scenario", scenario});
  EXPECT_EQ(json.status, 2) << json.err;
  EXPECT_EQ(json.out, "");
  EXPECT_NE(json.err.find("'" + scenario + "' is not UTF-8 text"), std::string::npos) << json.err;
  EXPECT_EQ(Peisim({"boot", "--scenario", scenario}).status, 0);
  std::filesystem::remove_all(dir);
}

// Control characters come back as \x and two upper-case hex digits: an escape byte shows as \x1B
// and a newline as \x0A. What follows a NUL must show too, since a message cut there would hide
// part of what was given.
TEST(BootCommand, RefusalsShowTheWholeValueWithControlCharactersVisible) {
  using namespace std::string_literals;
  // The s suffix makes a std::string of the literal's full length. Without it the conversion from
  // a C string would stop at the \0, and the junk behind it would never reach the command.
  const struct {
    std::vector<std::string> arguments;
    std::string shown;
  } cases[] = {
      {{"boot", "--set", "Setup[0]=1\0junk"s}, "--set: 'Setup[0]=1\\x00junk' holds a NUL byte"},
      {{"boot", "--set=Setup[0]=1\0junk"s}, "--set: '--set=Setup[0]=1\\x00junk' holds a NUL byte"},
      {{"boot", "--format", "js\0on"s}, "--format: 'js\\x00on'"},
      {{"boot", "--scenario", "board\0.toml"s}, "--scenario: 'board\\x00.toml'"},
      {{"boot", "--set", "Nonsense\x1b[0]=1"}, "--set \"Nonsense\\x1B[0]=1\""},
      {{"boot", "--set", "Setup[0]=\n1"}, "--set \"Setup[0]=\\x0A1\""},
      {{"boot", "--format", "json\r"}, "json\\x0D"},
      {{"boot", "--scenario", "/nonexistent/a\tb.toml"}, "/nonexistent/a\\x09b.toml"},
      {{"re\nboot"}, "unknown command 're\\x0Aboot'"},
  };
  for (const auto& c : cases) {
    const PeisimRun run = Peisim(c.arguments);
    EXPECT_EQ(run.status, 2) << testing::PrintToString(c.arguments);
    EXPECT_NE(run.err.find(c.shown), std::string::npos) << c.shown << "\n" << run.err;
    // One line: nothing in the value can break the message apart or reach the terminal raw.
    EXPECT_EQ(run.err.find_first_of(std::string("\0\t\r\x1b", 4)), std::string::npos) << run.err;
    // The first newline is also the last character, so the message is one finished line.
    EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << run.err;
  }
}

// Every option of boot and diff, given what a careless script or a harness might give it: each is
// refused with exit status 2 by a message that names the option, and nothing is printed as output.
TEST(BootAndDiff, HostileArgumentsAreRefusedNamingTheOption) {
  // The process id in the name keeps test processes that run at the same time out of each other's
  // files.
  const auto dir = std::filesystem::temp_directory_path() / ("peisim-hostile-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const std::string fifo = (dir / "fifo.toml").string();
  // Opening a FIFO for reading normally blocks until a writer comes, and none does here. The
  // command has to look at the kind of file before it opens it, or this test would hang instead of
  // fail.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // 1 MiB of one letter, far beyond the length of a usable file name. The rows that use it as a
  // path stop at the colon where they expect a reason, because that reason is left open.
  const std::string huge(1 << 20, 'a');
  // These rows run once for boot and once for diff. Repeated options are refused even when each
  // value alone would do, so neither the first nor the last wins silently. Among the numbers are
  // offsets at the top of the 64-bit range: four bytes from 0xFFFFFFFFFFFFFFFE would end at 2
  // after wrapping, which a careless bounds check would accept.
  const struct {
    std::vector<std::string> arguments;
    std::string named;
  } shared[] = {
      {{"--scenario", ""}, "--scenario: an empty file name names no file"},
      {{"--scenario="}, "--scenario"},
      {{"--scenario"}, "--scenario"},
      {{"--scenario", "a.toml", "--scenario", "b.toml"}, "--scenario"},
      {{"--scenario", "/"}, "--scenario: scenario file '/': not a regular file"},
      {{"--scenario", "/dev/null"}, "--scenario: scenario file '/dev/null': not a regular file"},
      {{"--scenario", fifo}, "--scenario: scenario file '" + fifo + "': not a regular file"},
      {{"--scenario", huge}, "--scenario: scenario file '" + huge + "': "},
      {{"--set", ""}, "--set \"\""},
      {{"--set"}, "--set"},
      {{"--set", "="}, "--set \"=\""},
      {{"--set", huge}, "--set \"" + huge + "\""},
      {{"--set", "Setup[0]=" + huge}, "--set \"Setup[0]="},
      {{"--set", "Setup[99999999999999999999999]=1"}, "--set \"Setup[99999999999999999999999]=1\""},
      {{"--set", "Setup[-1]=1"}, "--set \"Setup[-1]=1\""},
      {{"--set", "Setup[0]=-1"}, "--set \"Setup[0]=-1\""},
      {{"--set", "Setup[0xFFFFFFFFFFFFFFFF]=1"}, "--set \"Setup[0xFFFFFFFFFFFFFFFF]=1\""},
      {{"--set", "Setup.d[0xFFFFFFFFFFFFFFFE]=1"}, "--set \"Setup.d[0xFFFFFFFFFFFFFFFE]=1\""},
      {{"--set", "size:Setup=0xFFFFFFFFFFFFFFFF"}, "--set \"size:Setup=0xFFFFFFFFFFFFFFFF\""},
      {{"--set", "size:Setup=-1"}, "--set \"size:Setup=-1\""},
      {{"--set", "pcd-bytes:278=" + std::string(2 * 0x10001, 'a')}, "--set \"pcd-bytes:278="},
      {{"--set", "msr:0xFFFFFFFFFFFFFFFF=1"}, "--set \"msr:0xFFFFFFFFFFFFFFFF=1\""},
      {{"--set", "boot-mode=99999999999999999999"}, "--set \"boot-mode=99999999999999999999\""},
      {{"--format", ""}, "--format"},
      {{"--format", "JSON"}, "--format"},
      {{"--format", "text", "--format", "json"}, "--format"},
      {{"--format"}, "--format"},
      {{"--output", ""}, "--output: an empty file name names no file"},
      {{"--output="}, "--output"},
      {{"--output", (dir / "a").string(), "--output", (dir / "b").string()}, "--output"},
      {{"--output", "/"}, "--output '/': cannot be written"},
      {{"--output", (dir / huge).string()}, "--output '" + (dir / huge).string() + "': cannot be written"},
      {{"--frobnicate"}, "--frobnicate"},
      {{"-x"}, "-x"},
      {{"stray"}, "stray"},
  };
  // Options that belong to one command. --trace is boot's and --base is diff's, so each is also
  // tried on the other command, which must refuse it as unknown.
  const struct {
    const char* command;
    std::vector<std::string> arguments;
    std::string named;
  } own[] = {
      {"boot", {"--trace=2"}, "--trace"},
      {"boot", {"--trace=-1"}, "--trace"},
      {"boot", {"--trace", "--trace"}, "--trace"},
      {"boot", {"--trace=1", "--trace=0"}, "--trace"},
      {"boot", {"--base", "a.toml"}, "--base"},
      {"diff", {"--trace"}, "--trace"},
      {"diff", {"--base", ""}, "--base: an empty file name names no file"},
      {"diff", {"--base="}, "--base"},
      {"diff", {"--base", "a.toml", "--base", "b.toml"}, "--base"},
      {"diff", {"--base", "/"}, "--base: scenario file '/': not a regular file"},
      {"diff", {"--base", huge}, "--base: scenario file '" + huge + "': "},
  };
  // Runs one command line and expects the three signs of a refusal: status 2, the expected text in
  // the message and nothing on standard output.
  auto check = [](const std::string& command, const std::vector<std::string>& arguments, const std::string& named) {
    std::vector<std::string> line = {command};
    line.insert(line.end(), arguments.begin(), arguments.end());
    const PeisimRun run = Peisim(line);
    // Failure messages are cut to 200 characters, and the error text below to 300, so a row with
    // the 1 MiB argument does not flood the log.
    const std::string shown = testing::PrintToString(line).substr(0, 200);
    EXPECT_EQ(run.status, 2) << shown;
    EXPECT_NE(run.err.find(named), std::string::npos) << shown << "\n" << run.err.substr(0, 300);
    EXPECT_TRUE(run.out.empty()) << shown;
  };
  for (const char* command : {"boot", "diff"})
    for (const auto& c : shared) check(command, c.arguments, c.named);
  for (const auto& c : own) check(c.command, c.arguments, c.named);
  // The refusal must leave the file it was pointed at alone: it is still a FIFO and has not been
  // replaced by a regular file.
  EXPECT_TRUE(std::filesystem::is_fifo(fifo));
  std::filesystem::remove_all(dir);
}

// The settings in the file's set list are those SetsApplyInOrder gives by --set, and they lead to
// the same Unsupported hook. With --output the report goes to the file and standard output stays
// empty.
TEST(BootCommand, ScenarioFileAndOutputFile) {
  const auto dir = std::filesystem::temp_directory_path() / "peisim-boot-command-test";
  std::filesystem::create_directories(dir);
  const auto scenario = dir / "hook.toml";
  std::ofstream(scenario) << "set = [\"pcd:205=1\", \"pcd:170=2\"]\n";
  const auto output = dir / "report.json";

  const PeisimRun run = Peisim({"boot", "--scenario", scenario.string(), "--format", "json", "--output", output.string()});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(run.out.empty());
  std::ifstream written(output);
  EXPECT_EQ(nlohmann::json::parse(written)["hook"]["status"], "Unsupported");
  std::filesystem::remove_all(dir);
}

// Both commands go through the same steps: a good page first, then format names that are nearly
// right.
TEST(BootCommand, HtmlPageIsWrittenToTheOutputFileAndAnUnknownFormatIsRefused) {
  const auto dir = std::filesystem::temp_directory_path() / ("peisim-boot-html-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  for (const char* command : {"boot", "diff"}) {
    SCOPED_TRACE(command);
    const auto output = dir / (std::string(command) + ".html");
    const PeisimRun run = Peisim({command, "--format", "html", "--output", output.string()});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(run.out.empty());
    std::ifstream written(output);
    const std::string page{std::istreambuf_iterator<char>(written), std::istreambuf_iterator<char>()};
    // rfind with position 0 can match only at the start, so this tests the page's prefix without
    // searching the rest of it.
    EXPECT_EQ(page.rfind("<!DOCTYPE html>\n<html lang=\"en\">", 0), 0u) << page.substr(0, 80);
    // The closing tag and its newline are eight characters. Finding them at the very end shows
    // that the page was written out whole.
    EXPECT_EQ(page.substr(page.size() - 8), "</html>\n");

    // Format names are matched exactly: no short form, no other case and no empty name standing
    // for the default.
    for (const char* format : {"htm", "HTML", ""}) {
      const auto refusedFile = dir / "refused.html";
      const PeisimRun refused = Peisim({command, "--format", format, "--output", refusedFile.string()});
      EXPECT_EQ(refused.status, 2) << format;
      EXPECT_NE(refused.err.find("--format"), std::string::npos) << refused.err;
      // The refusal has to come before the output file is opened, or an empty file would be left
      // where a script expects a page.
      EXPECT_FALSE(std::filesystem::exists(refusedFile));
    }
  }
  std::filesystem::remove_all(dir);
}

// The default format is text. It prints the post code in hex with eight digits, so 0x9600 here is
// the 38400 of the JSON report.
TEST(BootCommand, TextReportNamesStatusesAndHobs) {
  const PeisimRun run = Peisim({"boot"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("ModuleVolumeRecord"), std::string::npos);
  EXPECT_NE(run.out.find("PolicyUpdateCallback"), std::string::npos);
  EXPECT_NE(run.out.find("POSTCODE=<00009600>"), std::string::npos);
}

}  // namespace

// The BLT buffer as a PNG, read back with libpng: the default logo's corner, bands and border in
// their places, so a buffer written upside down or with red and blue swapped shows.
TEST(BootCommand, LogoWritesTheBltBufferAsPng) {
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("boot-logo-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const std::string png = (dir / "logo.png").string();
  const PeisimRun run = Peisim({"boot", "--logo", png});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("Boot logo"), std::string::npos) << "the report still goes to standard output";

  png_image image{};
  // libpng's simplified interface checks this field before reading, so it has to be set first.
  image.version = PNG_IMAGE_VERSION;
  ASSERT_NE(png_image_begin_read_from_file(&image, png.c_str()), 0) << image.message;
  // Reading the header fills in the file's own format. Setting RGB after that, and before the
  // finishing call, makes libpng convert to three bytes a pixel whatever the file holds.
  image.format = PNG_FORMAT_RGB;
  ASSERT_EQ(image.width, 96u);
  ASSERT_EQ(image.height, 64u);
  // 96 * 64 pixels of three bytes make 18432 bytes. The size macro uses the format chosen above,
  // so the order of these lines matters.
  std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(image));
  ASSERT_NE(png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr), 0) << image.message;
  // Returns a pixel as 0xRRGGBB. Rows are packed and run from the top, so (3, 3) starts at byte 3
  // * (3 * 96 + 3) = 873.
  const auto pixel = [&](uint32_t x, uint32_t y) {
    const uint8_t* p = &rgb[3 * (y * 96 + x)];
    return (uint32_t{p[0]} << 16) | (uint32_t{p[1]} << 8) | p[2];
  };
  EXPECT_EQ(pixel(0, 0), 0xFFFFFFu) << "border";
  EXPECT_EQ(pixel(95, 63), 0xFFFFFFu) << "border";
  EXPECT_EQ(pixel(3, 3), 0xFFD700u) << "the marker is top left";
  // The marker sits on the left of the top rows, so the red band is sampled near the right edge.
  // Red against the blue of the bottom band shows swapped channels as well as a flipped picture.
  EXPECT_EQ(pixel(92, 3), 0xD02020u) << "red band on top";
  EXPECT_EQ(pixel(50, 32), 0x20A030u) << "green in the middle";
  EXPECT_EQ(pixel(50, 60), 0x2040D0u) << "blue at the bottom";

  // A --logo request that cannot be met, with the text the message must hold and the path that
  // must stay empty.
  struct Refusal {
    std::vector<std::string> arguments;
    std::string named;
    std::string file;  // must not exist afterwards
  };
  // Two ways to a boot without a BLT buffer, no logo file and a setting that turns the logo off,
  // and one path that cannot be written. A successful boot is not enough: if the PNG cannot be
  // made, the whole command fails.
  const Refusal refusals[] = {
      {{"boot", "--set", "logo=none", "--logo", (dir / "none.png").string()},
       "--logo '" + (dir / "none.png").string() + "': the boot made no BLT buffer", (dir / "none.png").string()},
      {{"boot", "--set", "Sa[0x42]=0", "--logo", (dir / "off.png").string()}, "the boot made no BLT buffer",
       (dir / "off.png").string()},
      {{"boot", "--logo", "/nonexistent/dir/logo.png"}, "/nonexistent/dir/logo.png", "/nonexistent/dir/logo.png"},
  };
  for (const Refusal& r : refusals) {
    SCOPED_TRACE(testing::PrintToString(r.arguments));
    const PeisimRun refused = Peisim(r.arguments);
    EXPECT_EQ(refused.status, 2);
    EXPECT_NE(refused.err.find(r.named), std::string::npos) << refused.err;
    EXPECT_TRUE(refused.out.empty()) << "no report of a command that failed";
    EXPECT_FALSE(std::filesystem::exists(r.file));
  }
  std::filesystem::remove_all(dir);
}

