// `peisim boot --image` as a user runs it: the program starts again in the address space an image
// boot needs and boots the file; a file that is no image of this module is refused with status 2
// and a message naming it, before anything boots.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Outcome of one finished child run. The output is held as strings, so it outlives the capture
// files, which the next run in the same folder overwrites.
struct ProgramRun {
  int status = -1;
  std::string out;
  std::string err;
};

// Reads to end of file as raw bytes; a file that cannot be opened gives an empty string, not an
// error.
std::string Slurp(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Forks, points the child's stdout and stderr at files in the folder, and replaces the child with
// the program under test.
ProgramRun Peisim(const std::vector<std::string>& arguments, const fs::path& folder) {
  const fs::path out = folder / "out", err = folder / "err";
  const pid_t child = fork();
  if (child == 0) {
    freopen(out.c_str(), "w", stdout);
    freopen(err.c_str(), "w", stderr);
    std::vector<char*> argv = {const_cast<char*>("peisim")};
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    // execv finds the end of the argument list by this null pointer.
    argv.push_back(nullptr);
    execv(PEISIM_PROGRAM, argv.data());
    // Reached only when execv fails. _exit ends the child without running the exit handlers it
    // inherited from the test process, and 127 matches no status the tests expect.
    _exit(127);
  }
  int status = 0;
  // The wait comes before the files are read, so both are complete.
  waitpid(child, &status, 0);
  // Death by a signal becomes 128 plus its number, so SIGSEGV (11) gives 139 and cannot pass for
  // an exit status of 0 or 2.
  return {WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status), Slurp(out), Slurp(err)};
}

// The process id in the folder's name keeps test processes running at the same time apart.
class ImageCommand : public testing::Test {
 protected:
  ImageCommand() : folder_(fs::temp_directory_path() / ("peisim-image-command-" + std::to_string(getpid()))) {
    fs::create_directories(folder_);
  }
  ~ImageCommand() override { fs::remove_all(folder_); }

  fs::path Write(const std::string& name, const std::string& bytes) const {
    // The temporary stream closes at the end of this statement, so the bytes are in the file
    // before its path is returned.
    std::ofstream(folder_ / name, std::ios::binary) << bytes;
    return folder_ / name;
  }

  fs::path folder_;
};

TEST_F(ImageCommand, BootsTheImageAndNamesItInTheReport) {
  const std::string image = (fs::path(PEISIM_MODULE_IMAGE_DIR) / "module.ffs").string();
  const ProgramRun run = Peisim({"boot", "--image", image, "--check"}, folder_);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("ran image     " + image + " sha256 "), std::string::npos) << run.out.substr(0, 600);
  EXPECT_NE(run.out.find("loaded at 0x10000000"), std::string::npos);
  // Each instruction replaced in the loaded copy, named by the function table beside the image.
  for (const char* site : {"(Cpuid): cpuid replaced by ud2", "(ReadIdtBase): sidt", "(ReadEflags): pushfd replaced by int3",
                           "(CpuPause): pause replaced by ud2"})
    EXPECT_NE(run.out.find(site), std::string::npos) << site;
}

TEST_F(ImageCommand, AFileThatIsNoImageIsRefusedNamingIt) {
  const std::string efi = Slurp(fs::path(PEISIM_MODULE_IMAGE_DIR) / "module.efi");
  const std::vector<std::pair<std::string, fs::path>> cases = {
      {"text", Write("notes.efi", "not an image\n")},
      {"cut short", Write("cut.efi", efi.substr(0, efi.size() / 2))},
      {"missing", folder_ / "missing.efi"},
  };
  for (const auto& [what, file] : cases) {
    const std::vector<std::vector<std::string>> commands = {
        {"boot", "--image", file.string()},
        {"diff", "--other-image", file.string()},
        {"sweep", "--image", file.string(), "--offsets", "0x8A-0x8A", "--jobs", "1"},
    };
    // Three files by three commands make nine runs.
    for (const std::vector<std::string>& command : commands) {
      SCOPED_TRACE(command.front() + ", " + what);
      const ProgramRun run = Peisim(command, folder_);
      EXPECT_EQ(run.status, 2) << run.err;
      EXPECT_NE(run.err.find(file.string()), std::string::npos) << run.err;
      EXPECT_TRUE(run.out.empty());
    }
  }
}

}  // namespace
