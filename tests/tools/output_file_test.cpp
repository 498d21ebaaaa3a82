// --output: a report replaces the old file whole or not at all, and a failed write is reported
// with the file and the cause.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <streambuf>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "tools/peisim_run.h"

namespace {

namespace fs = std::filesystem;

// Runs the peisim command line against files, devices, links and streams that refuse or accept a
// write, then checks the exit status, the error text and what is left on disk. Most tests call
// Peisim, which works inside the test process and captures both outputs as strings. A lowered
// file-size limit or a closed descriptor 1 would hurt the test program itself, so those runs
// happen in a forked child, whose error text comes back through a pipe that Collect drains before
// it reaps the child. OutputFolder gives a test a directory that is emptied on entry and removed
// on exit.
class OutputFolder {
 public:
  // The process id keeps test programs running side by side apart. Within one process the path is
  // the same each time, so two of these objects alive at once would delete each other's files.
  OutputFolder() : path_(fs::temp_directory_path() / ("peisim-output-test-" + std::to_string(::getpid()))) {
    fs::remove_all(path_);
    fs::create_directories(path_);
  }
  ~OutputFolder() { fs::remove_all(path_); }
  std::string Write(const std::string& name, const std::string& text) const {
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before its path is handed back. An existing file is truncated.
    std::ofstream(path_ / name, std::ios::binary) << text;
    return (path_ / name).string();
  }
  std::string Path(const std::string& name) const { return (path_ / name).string(); }
  // Every name in the folder, so a leftover temporary file shows.
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(path_)) names.push_back(entry.path().filename().string());
    // Directory iteration has no set order; sorting lets a test compare with a literal list.
    std::sort(names.begin(), names.end());
    return names;
  }

 private:
  fs::path path_;
};

// A file that cannot be opened reads as an empty string, the same as an empty file.
std::string Contents(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

// `status` is the exit code if `exited` is true; otherwise it is the signal number, or -1 if no
// child was started.
struct ChildRun {
  bool exited;
  int status;
  std::string err;
};

// What a child wrote into the pipe's write end, and how it ended.
ChildRun Collect(pid_t child, int channel[2]) {
  ::close(channel[1]);
  std::string err;
  char buffer[4096];
  // The read returns 0 only when no write end is open, which is why the parent's own copy is
  // closed first. Reading before waiting matters too: a child with more text than the pipe holds
  // would block, and a parent already waiting would never end.
  for (ssize_t got; (got = ::read(channel[0], buffer, sizeof buffer)) > 0;) err.append(buffer, static_cast<size_t>(got));
  ::close(channel[0]);
  int waited = 0;
  ::waitpid(child, &waited, 0);
  return {WIFEXITED(waited), WIFEXITED(waited) ? WEXITSTATUS(waited) : WTERMSIG(waited), err};
}

// Runs the command in a child process whose files may grow to `limit` bytes; the kernel's SIGXFSZ
// keeps its default action there, as in a shell with `ulimit -f`.
ChildRun PeisimWithFileSizeLimit(const std::vector<std::string>& arguments, rlim_t limit) {
  int channel[2];
  if (::pipe(channel) != 0) return {false, -1, "pipe failed"};
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(channel[0]);
    ::signal(SIGXFSZ, SIG_DFL);
    // Soft and hard limit are both lowered, which an ordinary process cannot undo, so this may
    // only happen after the fork.
    const rlimit fileSize{limit, limit};
    ::setrlimit(RLIMIT_FSIZE, &fileSize);
    // The child is a copy of the test program, so it must leave through _exit: a plain return
    // would carry on with the remaining tests, and exit would flush buffers copied from the
    // parent.
    const PeisimRun run = Peisim(arguments);
    // A pipe is not held to the file-size limit.
    (void)!::write(channel[1], run.err.data(), run.err.size());
    ::_exit(run.status);
  }
  return Collect(child, channel);
}

TEST(OutputFile, AFailedWriteKeepsTheOldFileAndLeavesNoTemporaryFile) {
  const OutputFolder folder;
  const std::string old = "the report of an earlier boot\n";
  for (const char* command : {"boot", "diff"}) {
    SCOPED_TRACE(command);
    // Written afresh for each command, so the second starts from the old text whatever the first
    // did.
    const std::string report = folder.Write("report.txt", old);
    // Either report is longer than 64 bytes: the first write starts, and the file then reaches the limit.
    const ChildRun run = PeisimWithFileSizeLimit({command, "--set", "Me[0x10]=1", "--output", report}, 64);
    // The signal's default action would kill the child at the limit. A normal exit means the
    // command survived it and saw the write fail with EFBIG instead.
    ASSERT_TRUE(run.exited) << "ended by signal " << run.status;
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find("--output '" + report + "': write failed: " + std::strerror(EFBIG)), std::string::npos)
        << run.err;
    EXPECT_EQ(Contents(report), old);
    EXPECT_EQ(folder.Names(), std::vector<std::string>{"report.txt"});
  }
}

TEST(OutputFile, ADeviceIsWrittenInPlaceAndItsFailureNamed) {
  const PeisimRun full = Peisim({"boot", "--output", "/dev/full"});
  EXPECT_EQ(full.status, 2);
  EXPECT_NE(full.err.find("--output '/dev/full': write failed: " + std::string(std::strerror(ENOSPC))),
            std::string::npos)
      << full.err;

  const PeisimRun null = Peisim({"boot", "--output", "/dev/null"});
  EXPECT_EQ(null.status, 0) << null.err;
  // Renaming a finished temporary file over the path would turn the device into a regular file,
  // which a run as root could really do.
  EXPECT_TRUE(fs::is_character_file("/dev/null"));
}

TEST(OutputFile, ANewReportReplacesTheOldOneWholeAndKeepsItsPermissionsAndLinks) {
  const OutputFolder folder;
  // Longer than the report, so a write over the old bytes would leave a tail of them.
  const std::string report = folder.Write("report.txt", std::string(100000, 'x'));
  ::chmod(report.c_str(), 0640);
  // The target is relative, so it resolves from the link's own folder, not from the working
  // directory.
  fs::create_symlink("report.txt", folder.Path("latest.txt"));

  const PeisimRun run = Peisim({"boot", "--output", folder.Path("latest.txt")});
  ASSERT_EQ(run.status, 0) << run.err;
  // The expected bytes come from a second boot, so this relies on the report being the same from
  // run to run.
  EXPECT_EQ(Contents(report), Peisim({"boot"}).out);
  EXPECT_TRUE(fs::is_symlink(folder.Path("latest.txt")));
  struct stat status {};
  ASSERT_EQ(::stat(report.c_str(), &status), 0);
  // The mask drops the file-type bits and keeps the permission bits: a regular file's 0100640
  // becomes 0640.
  EXPECT_EQ(status.st_mode & 07777, 0640u);
  EXPECT_EQ(folder.Names(), (std::vector<std::string>{"latest.txt", "report.txt"}));
}

TEST(OutputFile, WhatCannotBeWrittenIsRefusedBeforeAnythingChanges) {
  const OutputFolder folder;
  const std::string kept = folder.Write("kept.txt", "old\n");
  struct Case {
    std::string path;
    std::string message;
  };
  std::vector<Case> cases = {
      {folder.Path("missing/report.txt"),
       "--output '" + folder.Path("missing/report.txt") + "': cannot be written: " + std::strerror(ENOENT)},
      {folder.Path(""), "cannot be written: " + std::string(std::strerror(EISDIR))},
      {kept + "/report.txt", "cannot be written: " + std::string(std::strerror(ENOTDIR))},
  };
  // The superuser may write any file; permissions cannot be shown to hold there.
  if (::geteuid() != 0) {
    // The text has to be written before the mode is taken away, or this write would fail itself.
    const std::string readOnly = folder.Write("read-only.txt", "old\n");
    ::chmod(readOnly.c_str(), 0444);
    cases.push_back({readOnly, "cannot be written: " + std::string(std::strerror(EACCES))});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    const PeisimRun run = Peisim({"boot", "--output", c.path});
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    // A refused file must not make the report fall back to standard output.
    EXPECT_TRUE(run.out.empty());
  }
  EXPECT_EQ(Contents(kept), "old\n");
  std::vector<std::string> expected = {"kept.txt"};
  if (::geteuid() != 0) expected.push_back("read-only.txt");
  EXPECT_EQ(folder.Names(), expected);
}

// A stream whose device is full: every write fails.
class FullBuffer : public std::streambuf {
 protected:
  // An end-of-file result here, or a short count from xsputn, makes the ostream set its badbit.
  int_type overflow(int_type) override { return traits_type::eof(); }
  std::streamsize xsputn(const char*, std::streamsize) override { return 0; }
};

TEST(OutputFile, AFailedWriteToStandardOutputIsReportedNotTakenForSuccess) {
  const std::vector<std::vector<std::string>> cases = {
      {"boot"}, {"mtrr", "0+0xA0000:WB"}, {"completion", "bash"}, {"--version"}, {"--help"}, {"help", "sweep"},
  };
  for (const auto& arguments : cases) {
    SCOPED_TRACE(arguments.front());
    FullBuffer full;
    std::ostream out(&full);
    std::ostringstream err;
    // Called directly because Peisim supplies string streams, which would accept the text.
    EXPECT_EQ(peisim::RunApplication(arguments, out, err), 2);
    EXPECT_NE(err.str().find("standard output: write failed"), std::string::npos) << err.str();
  }
}

TEST(OutputFile, RefusalsNameTheOptionOrArgumentThatNamedTheFile) {
  const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
      {{"boot", "--logo", "/dev/full"}, "--logo '/dev/full': write failed"},
      {{"variables", "export", "/proc/self"}, "DIR '/proc/self/"},
  };
  for (const auto& [arguments, message] : cases) {
    SCOPED_TRACE(message);
    const PeisimRun run = Peisim(arguments);
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find(message), std::string::npos) << run.err;
    // The error must not blame an option that was not given.
    EXPECT_EQ(run.err.find("--output"), std::string::npos) << run.err;
  }
}

TEST(OutputFile, ADanglingLinkIsFollowedToTheFileItNamesAndStaysALink) {
  const OutputFolder folder;
  fs::create_symlink("report.txt", folder.Path("latest.txt"));
  const PeisimRun run = Peisim({"boot", "--output", folder.Path("latest.txt")});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(fs::is_symlink(folder.Path("latest.txt")));
  EXPECT_EQ(Contents(folder.Path("report.txt")), Peisim({"boot"}).out);
}

TEST(OutputFile, TheReportAndThePictureMayNotShareAFile) {
  const OutputFolder folder;
  fs::create_directories(folder.Path("sub"));
  fs::create_symlink("shown.png", folder.Path("link.png"));
  const std::string file = folder.Path("shown.png");
  // One file named three ways: the same spelling, a detour through `sub/..`, and a link. `sub` has
  // to exist for the detour to resolve.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {file, file},
      {folder.Path("sub/../shown.png"), file},
      {folder.Path("link.png"), file},
  };
  // The missing file comes first, since the second pass creates it and leaves it there.
  for (const bool exists : {false, true}) {
    if (exists) folder.Write("shown.png", "old\n");
    for (const auto& [logo, output] : cases) {
      SCOPED_TRACE(logo + (exists ? " (exists)" : ""));
      const PeisimRun run = Peisim({"boot", "--logo", logo, "--output", output});
      EXPECT_EQ(run.status, 2);
      EXPECT_NE(run.err.find("the same file as --output"), std::string::npos) << run.err;
      // A refused run neither creates the missing file nor removes the present one.
      EXPECT_EQ(exists, fs::exists(file));
    }
  }
}

// The program itself, with its standard output closed, as `peisim ... >&-` runs it.
ChildRun PeisimWithStandardOutputClosed(const std::vector<std::string>& arguments) {
  int channel[2];
  if (::pipe(channel) != 0) return {false, -1, "pipe failed"};
  const pid_t child = ::fork();
  if (child == 0) {
    ::dup2(channel[1], 2);
    ::close(channel[0]);
    ::close(channel[1]);
    ::close(1);
    // The real program is executed because an in-process run never touches descriptor 1. The list
    // starts with the program name and must end with a null pointer; the borrowed pointers stay
    // valid because `arguments` outlives the call.
    std::vector<char*> argv = {const_cast<char*>("peisim")};
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    ::execv(PEISIM_PROGRAM, argv.data());
    ::_exit(127);
  }
  return Collect(child, channel);
}

TEST(OutputFile, AClosedStandardOutputIsAFailedWrite) {
  // The sweep opens a memory file for the board's volume, which a closed descriptor 1 would become.
  const std::vector<std::vector<std::string>> cases = {
      {"sweep", "--offsets", "0x8A-0x8A", "--jobs", "1"}, {"mtrr", "0+0xA0000:WB"}, {"--version"},
  };
  for (const auto& arguments : cases) {
    SCOPED_TRACE(arguments.front());
    const ChildRun run = PeisimWithStandardOutputClosed(arguments);
    ASSERT_TRUE(run.exited) << "ended by signal " << run.status;
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find("standard output: write failed: " + std::string(std::strerror(EBADF))), std::string::npos)
        << run.err;
  }
}

}  // namespace
