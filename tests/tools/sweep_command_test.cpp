// peisim sweep: its option checks, its three forms, the same answer from one process or several,
// the resume file (resumed from a file cut short, refused for another sweep, left whole by a stop
// signal), and a worker that dies.
#include <gtest/gtest.h>

#include <fcntl.h>

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <thread>

#include <sys/wait.h>
#include <unistd.h>

#include "platform/sweep/sweep_record.h"
#include "platform/text/number_text.h"
#include "tools/peisim_run.h"
#include "tools/sweep_test_files.h"

namespace {

using nlohmann::json;

PeisimRun Sweep(std::vector<std::string> arguments) {
  arguments.insert(arguments.begin(), "sweep");
  return Peisim(arguments);
}

// Setup 0x8A-0x91: the pad list of the board's early set-up. 0x8C and 0x8D each name a pad whose
// clearing configures pad 4.0; 0x8E, 0x8F are dead; 0x90, 0x91 name other pads.
const std::vector<std::string> PadBytes = {"--offsets", "0x8A-0x91"};

TEST(SweepCommand, BadOptionsAreRefusedNamingTheOption) {
  struct Case {
    std::vector<std::string> arguments;
    std::string says;
  };
  const Case cases[] = {
      {{"--offsets", "0x10-0x5"}, "--offsets '0x10-0x5': the range ends before it starts"},
      {{"--offsets", "0-0xE10"}, "--offsets '0-0xE10': past the end of Setup, which has 0xE10 bytes (offsets 0x0-0xE0F)"},
      {{"--offsets", "0x10-"}, "--offsets '0x10-': '' is empty"},
      {{"--offsets", "ten"}, "--offsets 'ten': 'ten' is not a number"},
      {{"--values", "0x100"}, "--values '0x100': 0x100 is past a byte's largest value (0xFF)"},
      {{"--values", "1,,2"}, "--values '1,,2': an empty value"},
      {{"--values", "some"}, "--values 'some': 'some' is not a number"},
      {{"--variable", "NoSuchVariable"}, "--variable 'NoSuchVariable': the board has no such variable (it has Setup, "},
      {{"--variable", "Cpu", "--offsets", "0-0x29B"}, "--offsets '0-0x29B': past the end of CpuSetup, which has 0x29B bytes"},
      {{"--jobs", "0"}, "--jobs"},
      {{"--format", "xml"}, "--format"},
      {{"--resume", ""}, "--resume"},
      {{"--offsets", ""}, "--offsets: an empty value"},
      {{"--values", ""}, "--values: an empty value"},
      {{"--variable", ""}, "--variable: an empty value"},
      {{"--resume", "/dev/null"}, "--resume '/dev/null': a character device, not a regular file"},
  };
  for (const Case& c : cases) {
    const PeisimRun run = Sweep(c.arguments);
    EXPECT_EQ(run.status, 2) << c.arguments[0];
    EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
    EXPECT_TRUE(run.out.empty()) << run.out;
  }
}

TEST(SweepCommand, TextNamesWhatEachByteChangesAndSumsUp) {
  const PeisimRun run = Sweep({"--offsets", "0x8A-0x91", "--jobs", "1"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("Sweep of Setup, offsets 0x8A-0x91, values default: 8 boots"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("0x008E  0x00  0x01   0\n"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("0x008C  0x0A  0x00   2        GPIO pad 4.0: DW0 0x00000100"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("  bytes that matter (4): 0x8C, 0x8D, 0x90, 0x91\n"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("  dead bytes (4): 0x8A-0x8B, 0x8E-0x8F\n"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("    GPIO pad 4.0: 0x8C, 0x8D\n"), std::string::npos) << run.out;
}

TEST(SweepCommand, CsvHasAHeaderAndARowPerChangedThing) {
  const PeisimRun run = Sweep({"--offsets", "0x6B-0x6C", "--format", "csv", "--jobs", "1"});
  ASSERT_EQ(run.status, 0) << run.err;
  const std::vector<std::string> lines = LinesOf(run.out);
  ASSERT_GE(lines.size(), 3u) << run.out;
  EXPECT_EQ(lines[0], "offset,value,thing,before,after");
  EXPECT_EQ(lines[1], "0x6B,0x1,,,");
  EXPECT_EQ(lines[2], "0x6C,0x0,policy post PchPadSelectBlock 0x68,0x3743CC0C,0x1746CC08");
}

// Two workers and this process alone give the same answer, in the same order.
TEST(SweepCommand, JsonFromTwoWorkersIsTheJsonOfOneProcess) {
  std::vector<std::string> arguments = PadBytes;
  arguments.insert(arguments.end(), {"--format", "json", "--jobs"});
  arguments.push_back("1");
  const PeisimRun one = Sweep(arguments);
  arguments.back() = "2";
  const PeisimRun two = Sweep(arguments);
  ASSERT_EQ(one.status, 0) << one.err;
  ASSERT_EQ(two.status, 0) << two.err;
  EXPECT_EQ(one.out, two.out);

  const json sweep = json::parse(one.out);
  EXPECT_EQ(sweep["variable"], "Setup");
  EXPECT_EQ(sweep["boots"].size(), 8u);
  EXPECT_EQ(sweep["boots"][2]["offset"], "0x8C");
  EXPECT_EQ(sweep["boots"][2]["changes"][0]["thing"], "GPIO pad 4.0");
  EXPECT_EQ(sweep["summary"]["collisions"][0], json::parse(R"({"thing": "GPIO pad 4.0", "offsets": ["0x8C", "0x8D"]})"));
}

// A file cut in the middle of a line (a sweep killed while it wrote) resumes to the answer of the
// whole sweep, and the file is whole again, its kept lines as they were.
TEST(SweepCommand, AResumeFileCutShortResumesToTheWholeAnswer) {
  const SweepFolder folder;
  const std::string whole = folder.Path("whole.sweep");
  std::vector<std::string> arguments = PadBytes;
  arguments.insert(arguments.end(), {"--jobs", "2", "--resume", whole});
  const PeisimRun first = Sweep(arguments);
  ASSERT_EQ(first.status, 0) << first.err;
  const std::vector<std::string> lines = LinesOf(Read(whole));
  ASSERT_EQ(lines.size(), 9u);  // the header and 8 boots

  const std::string cut = folder.Path("cut.sweep");
  std::string text;
  for (size_t i = 0; i < 4; ++i) text += lines[i] + "\n";
  text += lines[4].substr(0, lines[4].size() / 2);
  Write(cut, text);
  arguments.back() = cut;
  const PeisimRun resumed = Sweep(arguments);
  ASSERT_EQ(resumed.status, 0) << resumed.err;
  EXPECT_EQ(resumed.out, first.out);
  const std::vector<std::string> after = LinesOf(Read(cut));
  ASSERT_EQ(after.size(), 9u);
  for (size_t i = 0; i < 4; ++i) EXPECT_EQ(after[i], lines[i]);
  for (size_t i = 1; i < after.size(); ++i) EXPECT_TRUE(platform::ParseSweepResultLine(after[i])) << after[i];

  // Nothing left to boot: the file's results are the answer, so a result planted in it shows.
  std::string planted = Read(cut);
  const std::string dead = "[142,1,null,[]]";
  ASSERT_NE(planted.find(dead), std::string::npos) << planted;
  planted.replace(planted.find(dead), dead.size(), R"([142,1,null,[["planted thing","a","b"]]])");
  Write(cut, planted);
  const PeisimRun again = Sweep(arguments);
  ASSERT_EQ(again.status, 0) << again.err;
  EXPECT_NE(again.out.find("0x008E  0x00  0x01   1        planted thing: a -> b"), std::string::npos) << again.out;
  EXPECT_EQ(Read(cut), planted);
}

TEST(SweepCommand, AResumeFileOfAnotherSweepIsRefused) {
  const SweepFolder folder;
  const std::string file = folder.Path("pads.sweep");
  std::vector<std::string> arguments = PadBytes;
  arguments.insert(arguments.end(), {"--jobs", "1", "--resume", file});
  ASSERT_EQ(Sweep(arguments).status, 0);
  const std::string kept = Read(file);

  const std::vector<std::string> others[] = {
      {"--offsets", "0x8A-0x90"},
      {"--offsets", "0x8A-0x91", "--values", "all"},
      {"--offsets", "0x8A-0x91", "--set", "Setup[0x6C]=0"},
  };
  for (std::vector<std::string> other : others) {
    other.insert(other.end(), {"--jobs", "1", "--resume", file});
    const PeisimRun run = Sweep(other);
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find("--resume '" + file + "': it holds a sweep of "), std::string::npos) << run.err;
    EXPECT_EQ(Read(file), kept);
  }
}

// SIGTERM ends the workers and leaves the resume file with whole lines only.
TEST(SweepCommand, AStopSignalLeavesTheResumeFileWhole) {
  const SweepFolder folder;
  const std::string file = folder.Path("stopped.sweep");
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // Far more boots than the test waits for: the signal, not the end of the work, ends it.
    const PeisimRun run = Sweep({"--offsets", "0-0xFF", "--values", "all", "--jobs", "2", "--resume", file});
    ::_exit(run.status);
  }
  // Until the sweep has written a few results.
  for (int i = 0; i < 20000 && LinesOf(Read(file)).size() < 4; ++i) ::usleep(1000);
  ASSERT_EQ(::kill(child, SIGTERM), 0);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 128 + SIGTERM);

  const std::string text = Read(file);
  ASSERT_FALSE(text.empty());
  EXPECT_EQ(text.back(), '\n');
  const std::vector<std::string> lines = LinesOf(text);
  EXPECT_GE(lines.size(), 4u);
  for (size_t i = 1; i < lines.size(); ++i) EXPECT_TRUE(platform::ParseSweepResultLine(lines[i])) << lines[i];
}

// The first child process of this test program, found through /proc with plain system calls only,
// so that the thread watching for it takes no lock that a fork beside it could copy held.
pid_t FirstChild() {
  char path[64];
  const int length = std::snprintf(path, sizeof path, "/proc/%d/task/%d/children", ::getpid(), ::getpid());
  if (length <= 0) return -1;
  const int file = ::open(path, O_RDONLY | O_CLOEXEC);
  if (file < 0) return -1;
  char text[64] = {};
  const ssize_t got = ::read(file, text, sizeof text - 1);
  ::close(file);
  return got > 0 ? static_cast<pid_t>(std::strtol(text, nullptr, 10)) : -1;
}

// A worker that dies in the middle of its share (as one that a boot crashed would): the boot it
// was on is a failed boot saying how the worker ended, and a new worker boots the rest.
TEST(SweepCommand, AWorkerThatDiesCostsOnlyTheBootItWasOn) {
  std::atomic<bool> killed{false};
  std::thread killer([&killed] {
    for (int i = 0; i < 20000 && !killed; ++i) {
      if (const pid_t worker = FirstChild(); worker > 0 && ::kill(worker, SIGKILL) == 0) killed = true;
      ::usleep(500);
    }
  });
  const PeisimRun run = Sweep({"--offsets", "0x8A", "--values", "all", "--jobs", "2", "--format", "csv"});
  killer.join();
  ASSERT_TRUE(killed);
  ASSERT_EQ(run.status, 0) << run.err;
  const std::vector<std::string> rows = LinesOf(run.out);
  ASSERT_EQ(rows.size(), 1u + 255) << run.out;
  size_t failed = 0;
  for (const std::string& row : rows) {
    if (row.find("boot failed") == std::string::npos) continue;
    ++failed;
    EXPECT_NE(row.find("the worker process booting it ended: killed by signal 9"), std::string::npos) << row;
  }
  EXPECT_EQ(failed, 1u) << run.out;
}

}  // namespace
