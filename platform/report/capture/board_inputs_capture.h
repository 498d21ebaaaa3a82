// The report's board inputs (board_inputs_report.h): what the board held for each input that no
// other section shows, and what the module read of it, from the stand-ins' and device models'
// records. Captured before anything else of the report reads the devices, so that the records are
// the module's alone.
#pragma once

#include <string>
#include <vector>

#include "platform/board/board_description.h"
#include "platform/report/model/board_inputs_report.h"

namespace platform {

class BoardItems;
class BoardQueryPpis;
class PeiCore;
struct Chipset;

struct BoardInputSources {
  const BoardDescription& board;
  const BoardQueryPpis& boardQueries;
  const BoardItems& boardItems;
  const PeiCore& core;
  const Chipset& chipset;
  const std::vector<std::string>& callbacksRun;  // the module's callbacks by name, in the order they ran
};

BoardInputsReport CaptureBoardInputs(const BoardInputSources& sources);

}  // namespace platform
