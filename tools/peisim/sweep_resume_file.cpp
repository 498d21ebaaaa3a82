#include "tools/peisim/sweep_resume_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string_view>

#include "platform/board/input_error.h"
#include "platform/sweep/sweep_record.h"
#include "platform/sweep/sweep_resume_log.h"

namespace peisim {
namespace {

constexpr const char* Option = "--resume";

std::string KindOf(const struct stat& info) {
  if (S_ISDIR(info.st_mode)) return "a directory";
  if (S_ISCHR(info.st_mode)) return "a character device";
  if (S_ISBLK(info.st_mode)) return "a block device";
  if (S_ISFIFO(info.st_mode)) return "a FIFO";
  if (S_ISSOCK(info.st_mode)) return "a socket";
  return "a special file";
}

}  // namespace

SweepResumeFile::SweepResumeFile(const std::string& path, const std::string& header,
                                 const platform::SweepShareBoots& planned)
    : path_(path) {
  const auto refuse = [this](const std::string& what, int error) {
    if (descriptor_ >= 0) ::close(descriptor_);
    descriptor_ = -1;
    return platform::InputError(std::string(Option) + " '" + path_ + "': " + what + ": " + std::strerror(error));
  };
  const auto refuseKind = [this](const struct stat& info) {
    if (descriptor_ >= 0) ::close(descriptor_);
    descriptor_ = -1;
    return platform::InputError(std::string(Option) + " '" + platform::VisibleText(path_) + "': " + KindOf(info) +
                                ", not a regular file: the results of a sweep are kept in a file that can be read "
                                "back, cut back and appended to");
  };
  // Looked at before it is opened: opening a device or a FIFO can block or have effects of its own.
  struct stat info {};
  if (::stat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode)) throw refuseKind(info);
  descriptor_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_APPEND | O_CLOEXEC | O_NOCTTY, 0666);
  if (descriptor_ < 0) throw refuse("cannot be opened", errno);
  if (::fstat(descriptor_, &info) != 0) throw refuse("cannot be read", errno);
  if (!S_ISREG(info.st_mode)) throw refuseKind(info);
  if (::flock(descriptor_, LOCK_EX | LOCK_NB) != 0)
    throw refuse(errno == EWOULDBLOCK ? "another sweep is writing it" : "cannot be locked", errno);

  std::string text;
  char buffer[1 << 16];
  for (;;) {
    const ssize_t got = ::pread(descriptor_, buffer, sizeof buffer, static_cast<off_t>(text.size()));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) throw refuse("cannot be read", errno);
    if (got == 0) break;
    text.append(buffer, static_cast<size_t>(got));
  }
  platform::SweepResumeLog log;
  try {
    log = platform::ReadSweepResumeLog(text, header, planned, Option, path);
  } catch (...) {
    ::close(descriptor_);
    descriptor_ = -1;
    throw;
  }
  // A line cut short by a killed sweep goes, so that the next line starts on a line of its own.
  if (log.keptBytes != text.size() && ::ftruncate(descriptor_, static_cast<off_t>(log.keptBytes)) != 0)
    throw refuse("cannot be cut back to its whole lines", errno);
  results_ = std::move(log.results);
  pairs_ = std::move(log.pairs);
  pairsHeld_ = std::move(log.pairsHeld);
  if (!log.hasHeader) {
    const std::string_view rest = header;
    if (::write(descriptor_, rest.data(), rest.size()) != static_cast<ssize_t>(rest.size()))
      throw refuse("write failed", errno);
  }
}

SweepResumeFile::~SweepResumeFile() {
  if (descriptor_ >= 0) ::close(descriptor_);
}

void SweepResumeFile::Append(const platform::SweepResult& result) { AppendLine(platform::SweepResultLine(result)); }

void SweepResumeFile::Append(const platform::SweepPairResult& result) {
  AppendLine(platform::SweepPairResultLine(result));
}

void SweepResumeFile::AppendLine(const std::string& line) {
  // One write: a line in the file is whole, or it is the last one, cut short.
  ssize_t written;
  do written = ::write(descriptor_, line.data(), line.size());
  while (written < 0 && errno == EINTR);
  if (written != static_cast<ssize_t>(line.size())) {
    const int error = written < 0 ? errno : ENOSPC;
    throw platform::InputError(std::string(Option) + " '" + path_ + "': write failed: " + std::strerror(error));
  }
}

void SweepResumeFile::Sync() { (void)::fdatasync(descriptor_); }

}  // namespace peisim
