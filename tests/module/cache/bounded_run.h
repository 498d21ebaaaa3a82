// Runs work that a fault could turn into an endless loop: on a thread of its own, waited for at
// most a limit far beyond any real run. Work still running then is left behind detached (it ends
// with the test program) and reported, so the fault fails its test instead of stalling the suite.
// The work must own everything it touches: the caller may have returned when it runs on.
#pragma once

#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <thread>

namespace mtrr_check {

inline constexpr std::chrono::seconds HangLimit{120};

inline bool FinishesWithinHangLimit(std::function<void()> work) {
  auto done = std::make_shared<std::promise<void>>();
  std::future<void> finished = done->get_future();
  std::thread([work = std::move(work), done] {
    work();
    done->set_value();
  }).detach();
  return finished.wait_for(HangLimit) == std::future_status::ready;
}

}  // namespace mtrr_check
