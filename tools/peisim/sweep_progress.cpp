#include "tools/peisim/sweep_progress.h"

#include <fmt/format.h>
#include <unistd.h>

#include <string>

namespace peisim {
namespace {

// Often enough to look alive, seldom enough that a fast sweep does not spend its time on a terminal.
constexpr std::chrono::milliseconds ShowEvery{100};

}  // namespace

SweepProgress::SweepProgress(size_t total, size_t done)
    : shown_(::isatty(STDERR_FILENO) == 1),
      total_(total),
      done_(done),
      start_(std::chrono::steady_clock::now()),
      lastShown_(start_) {
  if (shown_) Show();
}

void SweepProgress::Advance() {
  ++done_;
  if (!shown_) return;
  if (std::chrono::steady_clock::now() - lastShown_ >= ShowEvery) Show();
}

void SweepProgress::Finish() {
  if (!shown_) return;
  Show();
  (void)::write(STDERR_FILENO, "\n", 1);
  shown_ = false;
}

void SweepProgress::Show() {
  lastShown_ = std::chrono::steady_clock::now();
  const double seconds = std::chrono::duration<double>(lastShown_ - start_).count();
  // Carriage return, the line, then erase what a longer line before it left.
  const std::string line = fmt::format("\rsweep: {}/{} boots, {:.1f} s\x1b[K", done_, total_, seconds);
  (void)::write(STDERR_FILENO, line.data(), line.size());
}

}  // namespace peisim
