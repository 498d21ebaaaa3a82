// The temporary-RAM stack on which the PEI core runs the module: its entry point and every
// notification callback. The stack is filled with a pattern when it is made, so that the deepest
// use over a boot can be read back from the first overwritten word.
#pragma once

#include <cstdint>
#include <optional>
#include <type_traits>
#include <utility>

namespace platform {

class ModuleStack {
 public:
  static constexpr uint32_t FillPattern = 0x4B435453;  // "STCK"

  // bottom must be 16-byte aligned and size a multiple of 16.
  ModuleStack(uint8_t* bottom, uint32_t size);

  // Runs f on this stack and returns its result. A call made while already on the stack (a
  // callback that installs a PPI whose notification runs at once) simply continues on it.
  // Nothing may unwind across the switch but a C++ exception, for which unwind data is provided.
  template <typename F>
  std::invoke_result_t<F&> Call(F&& f) {
    using Result = std::invoke_result_t<F&>;
    if constexpr (std::is_void_v<Result>) {
      Run([](void* context) { (*static_cast<std::remove_reference_t<F>*>(context))(); }, &f);
    } else {
      std::optional<Result> result;
      auto body = [&] { result.emplace(f()); };
      Run([](void* context) { (*static_cast<decltype(body)*>(context))(); }, &body);
      return std::move(*result);
    }
  }

  bool Contains(uintptr_t address) const { return address >= bottom_ && address < bottom_ + size_; }
  // True while the calling code runs on this stack.
  bool InUse() const;
  uint32_t Size() const { return size_; }
  uintptr_t Top() const { return bottom_ + size_; }
  // Deepest use since the stack was made or last refilled, in bytes.
  uint32_t HighWaterBytes() const;
  // Fills the stack with the pattern again; only allowed while nothing runs on it.
  void Refill();

 private:
  using Function = void (*)(void* context);
  void Run(Function function, void* context);

  uintptr_t bottom_;
  uint32_t size_;
};

}  // namespace platform
