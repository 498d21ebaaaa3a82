/*
 * Turns SIGINT and SIGTERM into a remembered signal number: the constructor blocks both and opens
 * a descriptor for them, Requested takes one without waiting, and the destructor puts the earlier
 * mask back.
 */
#include "tools/peisim/sweep_stop_signals.h"

#include <sys/signalfd.h>
#include <unistd.h>

#include <cerrno>

namespace peisim {
namespace {

sigset_t StopSet() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGINT);
  sigaddset(&set, SIGTERM);
  return set;
}

}  // namespace

StopSignals::StopSignals() {
  const sigset_t set = StopSet();
  pthread_sigmask(SIG_BLOCK, &set, &previousMask_);
  descriptor_ = ::signalfd(-1, &set, SFD_NONBLOCK | SFD_CLOEXEC);
}

StopSignals::~StopSignals() {
  if (descriptor_ >= 0) ::close(descriptor_);
  // A stop signal not yet taken, such as a second Ctrl-C, is still pending and is delivered here
  // if the earlier mask lets it through.
  pthread_sigmask(SIG_SETMASK, &previousMask_, nullptr);
}

bool StopSignals::Requested() {
  if (signal_ != 0) return true;
  if (descriptor_ >= 0) {
    signalfd_siginfo info{};
    ssize_t got;
    do got = ::read(descriptor_, &info, sizeof info);
    while (got < 0 && errno == EINTR);
    if (got == static_cast<ssize_t>(sizeof info)) signal_ = static_cast<int>(info.ssi_signo);
    return signal_ != 0;
  }
  // Without a descriptor the signals still wait, blocked, to be taken here.
  const sigset_t set = StopSet();
  const timespec now{0, 0};
  const int taken = ::sigtimedwait(&set, nullptr, &now);
  if (taken > 0) signal_ = taken;
  return signal_ != 0;
}

// A fork inherits the mask; left blocked, a SIGTERM sent to end the worker would only stay
// pending.
void StopSignals::RestoreInChild() const {
  if (descriptor_ >= 0) ::close(descriptor_);
  pthread_sigmask(SIG_SETMASK, &previousMask_, nullptr);
}

}  // namespace peisim
