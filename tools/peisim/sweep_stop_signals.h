// SIGINT and SIGTERM while a sweep runs: instead of ending the program at once, they ask the sweep
// to stop, so that it can end its workers and leave the resume file whole. While an object of this
// class lives the two signals are blocked and arrive through a signal descriptor, which the
// sweep's poll loop watches beside the workers' pipes.
#pragma once

#include <signal.h>

namespace peisim {

class StopSignals {
 public:
  StopSignals();
  StopSignals(const StopSignals&) = delete;
  StopSignals& operator=(const StopSignals&) = delete;
  ~StopSignals();

  // Readable when a stop signal is pending; -1 where no descriptor could be made.
  int Descriptor() const { return descriptor_; }
  // Takes a pending stop signal, without waiting; the first one taken is kept as Signal().
  bool Requested();
  int Signal() const { return signal_; }
  // For a worker process just forked: the signal mask and descriptor as before this object.
  void RestoreInChild() const;

 private:
  sigset_t previousMask_{};
  int descriptor_ = -1;
  int signal_ = 0;
};

}  // namespace peisim
