// The policy platform with what the board step asks besides the variables and the tables: the
// chipset (its GPIO communities hold strap B), "EmmcSetup", and a stand-in for the board module's
// PPI 8283427A whose item answer a test chooses.
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "module/pi/board_item_ppi.h"
#include "module/pi/guids.h"
#include "module/policy/policy_fixture.h"

namespace board_policy_test {

struct ItemCall {
  uint32_t item, first, second, resultSize;
  bool servicesGiven;
};

// The fourth member writes the chosen byte (when there is one) and returns the chosen status.
class BoardItemStandIn {
 public:
  BoardItemStandIn(std::optional<uint8_t> answer, EFI_STATUS status) : answer_(answer), status_(status) {
    interface_.ReadItem = ReadItem;
  }
  BoardItemInterface* Interface() { return &interface_; }
  const std::vector<ItemCall>& Calls() const { return calls_; }

 private:
  static EFI_STATUS EFIAPI ReadItem(PeiServicesPtr services, const BoardItemInterface* self, uint32_t item,
                                    uint32_t first, uint32_t second, uint8_t* result, uint32_t resultSize) {
    auto* const owner = reinterpret_cast<BoardItemStandIn*>(const_cast<BoardItemInterface*>(self));
    owner->calls_.push_back({item, first, second, resultSize, services != nullptr});
    if (owner->answer_ && result != nullptr) *result = *owner->answer_;
    return owner->status_;
  }

  BoardItemInterface interface_{};  // first: This leads back to the stand-in
  std::optional<uint8_t> answer_;
  EFI_STATUS status_;
  std::vector<ItemCall> calls_;
};

inline policy_test::FixtureOptions WithChipset(bool strapBHigh) {
  policy_test::FixtureOptions options;
  platform::ChipsetSettings chipset;
  chipset.gpio.pads[{2, 5}].input = strapBHigh;  // strap B, pad 0x07020005
  options.chipset = chipset;
  return options;
}

}  // namespace board_policy_test
