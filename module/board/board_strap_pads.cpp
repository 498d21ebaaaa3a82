#include "module/board/board_strap_pads.h"

#include "module/board/gpio_pads.h"

namespace {

// A change to the pad's set-up as read, in word 0; word 1 goes back as read.
struct PadChange {
  uint32_t Keep;
  uint32_t Set;
};
// GPIO mode, input only, not inverted, output low.
constexpr PadChange MakeGpioInput = {0xFFFFA5E1, 0x00002581};
// No routing and the input event left as it is.
constexpr PadChange RemoveInterruptRouting = {0xFF00FFFF, 0x00008000};
// As MakeGpioInput, and reset domain 0x01 (reset with the resume well).
constexpr PadChange MakeGpioInputResumeReset = {0x00FF8060, 0x01002581};

struct StrapChange {
  PadRef Pad;
  PadChange Change;
};

constexpr StrapChange StrapAHighChanges[] = {
    {PadRef{0x07060004}, MakeGpioInput},
    {PadRef{0x07060005}, MakeGpioInput},
    {PadRef{0x07060011}, RemoveInterruptRouting},
};
constexpr StrapChange StrapBHighChanges[] = {
    {PadRef{0x07010007}, MakeGpioInputResumeReset},
};
// Pads 7 to 18 of group 17.
constexpr PadRef StrapBLowFirstPad{0x07110007};
constexpr PadRef StrapBLowLastPad{0x07110012};

constexpr PadRef BoardIdSelectedPad{0x07000010};
constexpr uint32_t BoardIdsWithSelectedPadInput[] = {9, 10, 11, 12};

// A pad that cannot be read cannot be configured either: a failed read changes nothing.
void ApplyChange(PadRef pad, const PadChange& change) {
  PadConfig config{0, 0};
  if (EFI_ERROR(ReadPadConfig(pad, &config))) return;
  config.Word0 = (config.Word0 & change.Keep) | change.Set;
  (void)ConfigurePad(pad, config);
}

template <size_t N>
void ApplyChanges(const StrapChange (&changes)[N]) {
  for (const StrapChange& row : changes) ApplyChange(row.Pad, row.Change);
}

}  // namespace

uint32_t StrapLevel(PadRef pad) {
  uint32_t level = 0;
  // A pad the host does not own shows it no level; it counts as 0, as if the strap were not
  // fitted, so the board gets the changes of its base configuration and not ones picked by
  // whatever the stack held.
  return EFI_ERROR(ReadPadInput(pad, &level)) ? 0 : level;
}

uint32_t BoardId() {
  uint32_t id = 0;
  for (size_t bit = 0; bit < sizeof(BoardIdPads) / sizeof(BoardIdPads[0]); ++bit) id |= StrapLevel(BoardIdPads[bit]) << bit;
  return id;
}

void ApplyBoardStrapPads() {
  if (StrapLevel(StrapPadA) == 1) ApplyChanges(StrapAHighChanges);

  if (StrapLevel(StrapPadB) == 1) {
    ApplyChanges(StrapBHighChanges);
  } else {
    for (uint32_t pad = PadRefBits(StrapBLowFirstPad); pad <= PadRefBits(StrapBLowLastPad); ++pad)
      ApplyChange(PadRef{pad}, MakeGpioInput);
  }

  const uint32_t id = BoardId();
  for (const uint32_t selected : BoardIdsWithSelectedPadInput)
    if (id == selected) ApplyChange(BoardIdSelectedPad, MakeGpioInput);
}
