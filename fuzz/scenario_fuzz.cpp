// Scenario files come from people: any text must give a board or an InputError, nothing else.
#include <cstdint>
#include <string_view>

#include "platform/board/default_board.h"
#include "platform/board/input_error.h"
#include "platform/board/scenario_loader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  platform::BoardDescription board = platform::DefaultBoard();
  try {
    platform::ApplyScenarioText(board, std::string_view(reinterpret_cast<const char*>(data), size), "fuzz.toml");
  } catch (const platform::InputError&) {
  }
  return 0;
}
