// What the module read of the inputs the board hands it that no other section shows: the answers of
// the board-list and board-setting PPIs, HOBs of other modules (SMRAM descriptors, the recovery
// module's ranges), the PCI interrupt data file's layout, chipset registers and the devices behind
// the root ports, and register presets. Each row gives the value the board holds and what became
// of it, so that a change of an input shows in the report even where the module never reads it.
#pragma once

#include <string>
#include <vector>

namespace platform {

struct BoardInputReport {
  std::string input;  // the input in the words of its --set form: "board-setting:0x613", "smram-count"
  std::string value;  // what the board holds, as the form writes it
  // What the module read of it ("read: ..."), or when the module reads it ("not read: ..."), or,
  // where no stand-in or device model sees the module's reads, "reads not recorded: ...".
  std::string read;
  bool operator==(const BoardInputReport&) const = default;
};

using BoardInputsReport = std::vector<BoardInputReport>;

}  // namespace platform
