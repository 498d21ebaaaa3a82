#include "tools/peisim/output_file.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string_view>
#include <system_error>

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

// The file as the user named it, after the option (or argument) that named it.
struct Target {
  const std::string& option;
  const std::string& path;
};

[[noreturn]] void Refuse(const Target& target, std::string_view what, int error) {
  throw platform::InputError(target.option + " '" + platform::VisibleText(target.path) + "': " + std::string(what) +
                             ": " + std::strerror(error));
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

std::string FolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// The file a rename must replace: for a symbolic link, the file it leads to, so the link stays.
// The links are read one by one rather than resolved whole, because a link whose file does not
// exist yet has no real path, and a rename onto the link itself would replace it.
// As many as the kernel follows in one path before it gives up with ELOOP.
constexpr int MostLinksFollowed = 40;

std::string Destination(const Target& target) {
  std::string destination = target.path;
  for (int links = 0;; ++links) {
    struct stat link {};
    if (::lstat(destination.c_str(), &link) != 0 || !S_ISLNK(link.st_mode)) return destination;
    if (links == MostLinksFollowed) Refuse(target, "cannot be written", ELOOP);
    char linked[PATH_MAX];
    const ssize_t length = ::readlink(destination.c_str(), linked, sizeof linked);
    if (length < 0) Refuse(target, "cannot be written", errno);
    if (static_cast<size_t>(length) == sizeof linked) Refuse(target, "cannot be written", ENAMETOOLONG);
    const std::string named(linked, static_cast<size_t>(length));
    destination = named.starts_with("/") ? named : FolderOf(destination) + "/" + named;
  }
}

TemporaryFile CreateTemporaryBeside(const Target& target, const std::string& destination, bool replacing) {
  const std::string folder = FolderOf(destination);
  for (int attempt = 0;; ++attempt) {
    const std::string name =
        folder + "/.peisim-" + std::to_string(::getpid()) + "-" + std::to_string(attempt) + ".tmp";
    // 0666 lets the umask decide, as for any file the command creates.
    const int descriptor = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (descriptor >= 0) return TemporaryFile(name, descriptor);
    // Only a leftover of an earlier process with the same id is worth stepping over.
    if (errno != EEXIST || attempt >= 100)
      Refuse(target, replacing ? "no temporary file can be made beside it" : "cannot be written", errno);
  }
}

// Devices and FIFOs cannot be replaced by a rename, and hold no old contents to keep.
void WriteInPlace(const Target& target, const std::string& text) {
  const int descriptor = ::open(target.path.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
  if (descriptor < 0) Refuse(target, "cannot be written", errno);
  const int failed = WriteAll(descriptor, text);
  const int closed = ::close(descriptor) == 0 ? 0 : errno;
  if (failed != 0) Refuse(target, "write failed", failed);
  if (closed != 0) Refuse(target, "write failed", closed);
}

void WriteFile(const std::string& option, const std::string& path, const std::string& text) {
  const Target target{option, path};
  if (path.find('\0') != std::string::npos) Refuse(target, "cannot be written", EINVAL);
  const FileSizeSignalIgnored signalIgnored;

  struct stat old {};
  const bool exists = ::stat(path.c_str(), &old) == 0;
  if (!exists && errno != ENOENT) Refuse(target, "cannot be written", errno);
  if (exists && S_ISDIR(old.st_mode)) Refuse(target, "cannot be written", EISDIR);
  if (exists && !S_ISREG(old.st_mode)) return WriteInPlace(target, text);
  // Replacing by rename needs only the folder's permission; a report made read-only stays as it is.
  if (exists && ::access(path.c_str(), W_OK) != 0) Refuse(target, "cannot be written", errno);

  const std::string destination = Destination(target);
  TemporaryFile temporary = CreateTemporaryBeside(target, destination, exists);
  // The new file keeps the old one's permissions (best effort: only the owner may change them).
  if (exists) (void)::fchmod(temporary.Descriptor(), old.st_mode & 07777);
  if (const int failed = WriteAll(temporary.Descriptor(), text); failed != 0) Refuse(target, "write failed", failed);
  // On disk before it takes the old file's name, so a crash cannot leave an empty report there.
  if (::fsync(temporary.Descriptor()) != 0) Refuse(target, "write failed", errno);
  if (const int failed = temporary.Close(); failed != 0) Refuse(target, "write failed", failed);
  if (::rename(temporary.Path().c_str(), destination.c_str()) != 0) Refuse(target, "cannot be replaced", errno);
  temporary.Release();
}

void ThrowUnlessFlushed(std::ostream& out) {
  out.flush();
  if (!out) {
    const int error = errno;
    throw platform::InputError(std::string("standard output: write failed") +
                               (error != 0 ? std::string(": ") + std::strerror(error) : std::string()));
  }
}

}  // namespace

void WriteOutput(const std::string& option, const std::string& path, const std::string& text, std::ostream& out) {
  if (!path.empty()) return WriteFile(option, path, text);
  const FileSizeSignalIgnored signalIgnored;
  errno = 0;
  out << text;
  ThrowUnlessFlushed(out);
}

bool SameOutputFile(const std::string& first, const std::string& second) {
  struct stat a {}, b {};
  if (::stat(first.c_str(), &a) == 0 && ::stat(second.c_str(), &b) == 0)
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
  // A name whose links cannot be followed is left for the write to refuse, naming its option.
  const std::string option;
  std::error_code error;
  try {
    const auto resolved = [&](const std::string& path) {
      return std::filesystem::weakly_canonical(Destination(Target{option, path}), error);
    };
    const std::filesystem::path one = resolved(first), other = resolved(second);
    return !error && one == other;
  } catch (const platform::InputError&) {
    return false;
  }
}

void FlushStandardOutput(std::ostream& out) {
  const FileSizeSignalIgnored signalIgnored;
  // A stream that failed earlier keeps the errno of that failure.
  if (out) errno = 0;
  ThrowUnlessFlushed(out);
}

}  // namespace peisim
