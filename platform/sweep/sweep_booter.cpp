/*
 * Boots one board repeatedly, each time with a single byte of one variable replaced, and reduces
 * the comparison with the base report to changed things. The variable's index and the boot
 * preparation are set up once in the constructor and reused by each Run. Run changes the shared
 * board in place, so two runs on one object must not overlap.
 */
#include "platform/sweep/sweep_booter.h"

#include "platform/board/input_error.h"
#include "platform/boot/boot_runner.h"

namespace platform {
namespace {

// The first variable with the name wins; an unknown name throws, so the constructor fails.
size_t VariableIndex(const BoardDescription& board, const std::string& name) {
  for (size_t i = 0; i < board.variables.size(); ++i)
    if (board.variables[i].name == name) return i;
  throw InputError("--variable '" + name + "': the board has no such variable");
}

// Puts the swept byte back however the boot ends.
class ChangedByte {
 public:
  ChangedByte(uint8_t& byte, uint8_t value) : byte_(byte), old_(byte) { byte_ = value; }
  ChangedByte(const ChangedByte&) = delete;
  ChangedByte& operator=(const ChangedByte&) = delete;
  ~ChangedByte() { byte_ = old_; }

 private:
  uint8_t& byte_;
  uint8_t old_;
};

}  // namespace

// board_ must be declared before variable_ and preparation_, which are initialised from it. The
// module and the base report are held by reference and must outlive this object.
SweepBooter::SweepBooter(BoardDescription board, const std::string& variable, const ModuleImage& module,
                         const BootReport& base)
    : board_(std::move(board)),
      variable_(VariableIndex(board_, variable)),
      module_(module),
      base_(base),
      preparation_(board_) {}

SweepResult SweepBooter::Run(SweepVariation variation) {
  SweepResult result{variation, std::nullopt, {}};
  std::vector<uint8_t>& bytes = board_.variables[variable_].bytes;
  if (variation.offset >= bytes.size()) {
    result.error = "offset past the end of " + board_.variables[variable_].name;
    return result;
  }
  std::optional<BootReport> report;
  try {
    // Declared inside the try block, so the byte is already restored when the handler runs.
    const ChangedByte changed(bytes[variation.offset], variation.value);
    // Only a variable changes, so every boot shares the flash volumes built once for the board.
    BootOptions options;
    options.preparation = &preparation_;
    report = Boot(board_, module_, options);
  } catch (const InputError& error) {
    result.error = error.what();
    return result;
  }
  result.changes = ChangedThings(DiffReports(base_, *report));
  return result;
}

}  // namespace platform
