// The sweep's progress on a terminal: one line on standard error, rewritten in place
// ("sweep: 1234/3600 boots, 1.4 s"). Nothing at all when standard error is not a terminal, so
// logs and pipes get only the result.
#pragma once

#include <chrono>
#include <cstddef>

namespace peisim {

class SweepProgress {
 public:
  // done: boots that a resume file already holds.
  SweepProgress(size_t total, size_t done);
  SweepProgress(const SweepProgress&) = delete;
  SweepProgress& operator=(const SweepProgress&) = delete;

  void Advance();
  // The last count, and the line ended.
  void Finish();

 private:
  void Show();

  bool shown_;
  size_t total_;
  size_t done_;
  std::chrono::steady_clock::time_point start_;
  std::chrono::steady_clock::time_point lastShown_;
};

}  // namespace peisim
