#include "tools/peisim/sweep_workers.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fmt/format.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <string_view>

#include "platform/board/input_error.h"
#include "platform/sweep/sweep_record.h"

namespace peisim {
namespace {

using platform::SweepPair;
using platform::SweepPairResult;
using platform::SweepResult;
using platform::SweepVariation;

// What the pool needs to know of each kind of boot: its booter, how one boot runs, how its result
// travels as a line, which boot a result is of, and the result of a boot whose worker ended.
struct SingleBoots {
  using Booter = platform::SweepBooter;
  using Item = SweepVariation;
  using Result = SweepResult;
  static Result Run(Booter& booter, const Item& item) { return booter.Run(item); }
  static std::string Line(const Result& result) { return platform::SweepResultLine(result); }
  static std::optional<Result> Parse(std::string_view line) { return platform::ParseSweepResultLine(line); }
  static const Item& Of(const Result& result) { return result.variation; }
  static Result Failed(const Booter&, const Item& item, const std::string& why) { return {item, why, {}}; }
};

struct PairBoots {
  using Booter = platform::SweepPairBooter;
  using Item = SweepPair;
  using Result = SweepPairResult;
  static Result Run(Booter& booter, const Item& item) { return booter.Run(item); }
  static std::string Line(const Result& result) { return platform::SweepPairResultLine(result); }
  static std::optional<Result> Parse(std::string_view line) { return platform::ParseSweepPairResultLine(line); }
  static const Item& Of(const Result& result) { return result.pair; }
  static Result Failed(const Booter& booter, const Item& item, const std::string& why) { return booter.Failed(item, why); }
};

// How long the parent waits for a result before looking at the stop signal again, in ms; the
// signal descriptor wakes it sooner.
constexpr int PollMs = 200;

bool WriteAll(int descriptor, std::string_view text) {
  while (!text.empty()) {
    const ssize_t written = ::write(descriptor, text.data(), text.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    text.remove_prefix(static_cast<size_t>(written));
  }
  return true;
}

// The worker process: boots its share and sends each result, then ends without running the
// parent's exit handlers or flushing the parent's buffered output a second time.
template <typename Kind>
[[noreturn]] void WorkerMain(typename Kind::Booter& booter, const std::vector<typename Kind::Item>& share, int out,
                             pid_t parent) {
  // A worker has no use once the sweep is gone (killed with SIGKILL, say).
  ::prctl(PR_SET_PDEATHSIG, SIGTERM);
  if (::getppid() != parent) ::_exit(1);
  for (const auto& item : share)
    if (!WriteAll(out, Kind::Line(Kind::Run(booter, item)))) ::_exit(1);
  ::_exit(0);
}

std::string EndText(int status) {
  if (WIFSIGNALED(status)) return fmt::format("killed by signal {} ({})", WTERMSIG(status), ::strsignal(WTERMSIG(status)));
  return fmt::format("exit status {}", WEXITSTATUS(status));
}

template <typename Kind>
struct Worker {
  pid_t pid = -1;
  int pipe = -1;
  std::vector<typename Kind::Item> share;
  size_t received = 0;  // results of share read so far, which come in share order
  std::string pending;  // bytes of a line not yet whole
};

template <typename Kind>
class WorkerPool {
 public:
  using Item = typename Kind::Item;
  using Result = typename Kind::Result;
  using Sink = std::function<void(const Result&)>;
  using Worker = peisim::Worker<Kind>;

  WorkerPool(typename Kind::Booter& booter, StopSignals& stop) : booter_(booter), stop_(stop) {}
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;
  ~WorkerPool() {
    EndAll();
    for (Worker& worker : workers_) Reap(worker);
  }

  void Start(std::vector<Item> share) {
    Worker worker;
    worker.share = std::move(share);
    Spawn(worker);
    workers_.push_back(std::move(worker));
  }

  bool Stopping() const { return stopping_; }

  // Reads what the workers sent until every pipe is closed.
  void Run(const Sink& take) {
    for (;;) {
      std::vector<pollfd> fds;
      std::vector<Worker*> polled;
      for (Worker& worker : workers_) {
        if (worker.pipe < 0) continue;
        fds.push_back({worker.pipe, POLLIN, 0});
        polled.push_back(&worker);
      }
      if (fds.empty()) return;
      if (!stopping_ && stop_.Descriptor() >= 0) fds.push_back({stop_.Descriptor(), POLLIN, 0});
      const int ready = ::poll(fds.data(), fds.size(), PollMs);
      if (ready < 0 && errno != EINTR) throw platform::InputError(std::string("sweep: poll failed: ") + std::strerror(errno));
      if (!stopping_ && stop_.Requested()) {
        stopping_ = true;
        EndAll();
      }
      for (size_t i = 0; i < polled.size(); ++i)
        if (fds[i].revents != 0) Read(*polled[i], take);
    }
  }

 private:
  void Spawn(Worker& worker) {
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0)
      throw platform::InputError(std::string("sweep: no pipe for a worker: ") + std::strerror(errno));
    const pid_t parent = ::getpid();
    const pid_t pid = ::fork();
    if (pid < 0) {
      const int error = errno;
      ::close(ends[0]);
      ::close(ends[1]);
      throw platform::InputError(std::string("sweep: no worker process: ") + std::strerror(error));
    }
    if (pid == 0) {
      stop_.RestoreInChild();
      ::close(ends[0]);
      for (const Worker& other : workers_)
        if (other.pipe >= 0) ::close(other.pipe);
      WorkerMain<Kind>(booter_, worker.share, ends[1], parent);
    }
    ::close(ends[1]);
    worker.pid = pid;
    worker.pipe = ends[0];
    worker.received = 0;
    worker.pending.clear();
  }

  void Read(Worker& worker, const Sink& take) {
    char buffer[1 << 16];
    const ssize_t got = ::read(worker.pipe, buffer, sizeof buffer);
    if (got < 0 && (errno == EINTR || errno == EAGAIN)) return;
    if (got > 0) {
      worker.pending.append(buffer, static_cast<size_t>(got));
      size_t start = 0;
      for (size_t end; (end = worker.pending.find('\n', start)) != std::string::npos; start = end + 1) {
        const std::optional<Result> result = Kind::Parse(std::string_view(worker.pending).substr(start, end - start));
        // A line that is no result of the boot due next is a worker gone wrong: it is ended,
        // and the boot is reported as its failure below.
        if (!result || worker.received >= worker.share.size() || Kind::Of(*result) != worker.share[worker.received]) {
          ::kill(worker.pid, SIGKILL);
          start = worker.pending.size();
          break;
        }
        ++worker.received;
        take(*result);
      }
      worker.pending.erase(0, start);
      return;
    }
    // The pipe is closed: the worker has ended.
    ::close(worker.pipe);
    worker.pipe = -1;
    const int status = Reap(worker);
    if (stopping_ || worker.received >= worker.share.size()) return;
    take(Kind::Failed(booter_, worker.share[worker.received], "the worker process booting it ended: " + EndText(status)));
    worker.share.erase(worker.share.begin(), worker.share.begin() + static_cast<ptrdiff_t>(worker.received) + 1);
    if (!worker.share.empty()) Spawn(worker);
  }

  int Reap(Worker& worker) {
    int status = 0;
    if (worker.pid > 0) {
      while (::waitpid(worker.pid, &status, 0) < 0 && errno == EINTR) {
      }
      worker.pid = -1;
    }
    if (worker.pipe >= 0) {
      ::close(worker.pipe);
      worker.pipe = -1;
    }
    return status;
  }

  void EndAll() {
    for (const Worker& worker : workers_)
      if (worker.pid > 0) ::kill(worker.pid, SIGTERM);
  }

  typename Kind::Booter& booter_;
  StopSignals& stop_;
  std::vector<Worker> workers_;
  bool stopping_ = false;
};

template <typename Kind>
bool RunBoots(typename Kind::Booter& booter, const std::vector<typename Kind::Item>& items, unsigned jobs,
              StopSignals& stop, const std::function<void(const typename Kind::Result&)>& take) {
  if (jobs <= 1 || items.size() <= 1) {
    for (const auto& item : items) {
      if (stop.Requested()) return false;
      take(Kind::Run(booter, item));
    }
    return true;
  }
  const size_t workers = std::min<size_t>(jobs, items.size());
  // Neighbouring offsets often take the same path through the module, so each worker takes every
  // n-th boot rather than a block: the shares then cost about the same.
  std::vector<std::vector<typename Kind::Item>> shares(workers);
  for (size_t i = 0; i < items.size(); ++i) shares[i % workers].push_back(items[i]);
  WorkerPool<Kind> pool(booter, stop);
  for (auto& share : shares) pool.Start(std::move(share));
  pool.Run(take);
  return !pool.Stopping();
}

}  // namespace

bool RunSweepBoots(platform::SweepBooter& booter, const std::vector<SweepVariation>& variations, unsigned jobs,
                   StopSignals& stop, const SweepResultSink& take) {
  return RunBoots<SingleBoots>(booter, variations, jobs, stop, take);
}

bool RunSweepPairBoots(platform::SweepPairBooter& booter, const std::vector<SweepPair>& pairs, unsigned jobs,
                       StopSignals& stop, const SweepPairResultSink& take) {
  return RunBoots<PairBoots>(booter, pairs, jobs, stop, take);
}

}  // namespace peisim
