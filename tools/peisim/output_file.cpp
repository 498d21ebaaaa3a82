#include "tools/peisim/output_file.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "platform/board/input_error.h"

namespace peisim {
namespace {

// Past the file-size limit the kernel sends SIGXFSZ, whose default action ends the process before
// anything can be reported or cleaned up. While it is ignored, the write fails with EFBIG instead.
class FileSizeSignalIgnored {
 public:
  FileSizeSignalIgnored() {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    ::sigaction(SIGXFSZ, &ignore, &previous_);
  }
  FileSizeSignalIgnored(const FileSizeSignalIgnored&) = delete;
  FileSizeSignalIgnored& operator=(const FileSizeSignalIgnored&) = delete;
  ~FileSizeSignalIgnored() { ::sigaction(SIGXFSZ, &previous_, nullptr); }

 private:
  struct sigaction previous_ {};
};

[[noreturn]] void Refuse(const std::string& path, std::string_view what, int error) {
  throw platform::InputError("--output '" + path + "': " + std::string(what) + ": " + std::strerror(error));
}

// 0, or the errno of the write that failed.
int WriteAll(int descriptor, std::string_view text) {
  while (!text.empty()) {
    const ssize_t written = ::write(descriptor, text.data(), text.size());
    if (written < 0 && errno == EINTR) continue;
    if (written < 0) return errno;
    text.remove_prefix(static_cast<size_t>(written));
  }
  return 0;
}

// A file the command created and has not handed over yet; removed on every way out but success.
class TemporaryFile {
 public:
  TemporaryFile(std::string path, int descriptor) : path_(std::move(path)), descriptor_(descriptor) {}
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;
  ~TemporaryFile() {
    if (descriptor_ >= 0) ::close(descriptor_);
    if (!path_.empty()) ::unlink(path_.c_str());
  }
  int Descriptor() const { return descriptor_; }
  const std::string& Path() const { return path_; }
  // 0, or the errno of the close that failed (a delayed write error of some file systems).
  int Close() {
    const int status = ::close(descriptor_);
    descriptor_ = -1;
    return status == 0 ? 0 : errno;
  }
  void Release() { path_.clear(); }

 private:
  std::string path_;
  int descriptor_;
};

// The file a rename must replace: for a symbolic link, the file it leads to, so the link stays.
std::string Destination(const std::string& path) {
  struct stat link {};
  if (::lstat(path.c_str(), &link) != 0 || !S_ISLNK(link.st_mode)) return path;
  char* resolved = ::realpath(path.c_str(), nullptr);
  if (resolved == nullptr) return path;
  std::string destination = resolved;
  std::free(resolved);
  return destination;
}

std::string FolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

TemporaryFile CreateTemporaryBeside(const std::string& path, const std::string& destination, bool replacing) {
  const std::string folder = FolderOf(destination);
  for (int attempt = 0;; ++attempt) {
    const std::string name =
        folder + "/.peisim-" + std::to_string(::getpid()) + "-" + std::to_string(attempt) + ".tmp";
    // 0666 lets the umask decide, as for any file the command creates.
    const int descriptor = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (descriptor >= 0) return TemporaryFile(name, descriptor);
    // Only a leftover of an earlier process with the same id is worth stepping over.
    if (errno != EEXIST || attempt >= 100)
      Refuse(path, replacing ? "no temporary file can be made beside it" : "cannot be written", errno);
  }
}

// Devices and FIFOs cannot be replaced by a rename, and hold no old contents to keep.
void WriteInPlace(const std::string& path, const std::string& text) {
  const int descriptor = ::open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
  if (descriptor < 0) Refuse(path, "cannot be written", errno);
  const int failed = WriteAll(descriptor, text);
  const int closed = ::close(descriptor) == 0 ? 0 : errno;
  if (failed != 0) Refuse(path, "write failed", failed);
  if (closed != 0) Refuse(path, "write failed", closed);
}

void WriteFile(const std::string& path, const std::string& text) {
  if (path.find('\0') != std::string::npos) Refuse(path, "cannot be written", EINVAL);
  const FileSizeSignalIgnored signalIgnored;

  struct stat old {};
  const bool exists = ::stat(path.c_str(), &old) == 0;
  if (!exists && errno != ENOENT) Refuse(path, "cannot be written", errno);
  if (exists && S_ISDIR(old.st_mode)) Refuse(path, "cannot be written", EISDIR);
  if (exists && !S_ISREG(old.st_mode)) return WriteInPlace(path, text);
  // Replacing by rename needs only the folder's permission; a report made read-only stays as it is.
  if (exists && ::access(path.c_str(), W_OK) != 0) Refuse(path, "cannot be written", errno);

  const std::string destination = Destination(path);
  TemporaryFile temporary = CreateTemporaryBeside(path, destination, exists);
  // The new file keeps the old one's permissions (best effort: only the owner may change them).
  if (exists) (void)::fchmod(temporary.Descriptor(), old.st_mode & 07777);
  if (const int failed = WriteAll(temporary.Descriptor(), text); failed != 0) Refuse(path, "write failed", failed);
  // On disk before it takes the old file's name, so a crash cannot leave an empty report there.
  if (::fsync(temporary.Descriptor()) != 0) Refuse(path, "write failed", errno);
  if (const int failed = temporary.Close(); failed != 0) Refuse(path, "write failed", failed);
  if (::rename(temporary.Path().c_str(), destination.c_str()) != 0) Refuse(path, "cannot be replaced", errno);
  temporary.Release();
}

}  // namespace

void WriteOutput(const std::string& path, const std::string& text, std::ostream& out) {
  if (!path.empty()) return WriteFile(path, text);
  const FileSizeSignalIgnored signalIgnored;
  errno = 0;
  out << text;
  out.flush();
  if (!out) {
    const int error = errno;
    throw platform::InputError(std::string("standard output: write failed") +
                               (error != 0 ? std::string(": ") + std::strerror(error) : std::string()));
  }
}

}  // namespace peisim
