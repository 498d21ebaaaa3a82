// The board module that installs the PPI 8283427A-70E9-4B71-9B16-A619EB5AA7FF (BoardItemPpi), as
// far as the board policy calls it.
//
// Covers: the fourth member, answering an item with the board's chosen result byte and status, and
// recording every call with its arguments. Left out: the other members (null: nothing in this boot
// calls them) and what the items mean to that module; the answers are the board description's.
// Chosen: the byte is written only when the board names one and the caller gave a result of at
// least one byte, whatever the status; an item the board does not list writes nothing and answers
// EFI_NOT_FOUND; a call whose This is not this interface answers EFI_INVALID_PARAMETER.
#pragma once

#include <map>
#include <vector>

#include "module/pi/board_item_ppi.h"
#include "platform/board/board_description.h"
#include "platform/pei/pei_core.h"

namespace platform {

struct BoardItemCall {
  bool servicesKnown = false;  // the services pointer led to this stand-in's PEI core
  uint32_t item = 0;
  uint32_t first = 0;
  uint32_t second = 0;
  bool resultNull = false;
  uint32_t resultSize = 0;
  EFI_STATUS status = 0;
};

class BoardItems {
 public:
  explicit BoardItems(std::map<uint32_t, BoardDescription::BoardItemAnswer> answers);
  BoardItems(const BoardItems&) = delete;
  BoardItems& operator=(const BoardItems&) = delete;

  [[nodiscard]] EFI_STATUS Install(PeiCore& core);
  const BoardItemInterface* Interface() const { return &block_.ppi; }
  const std::vector<BoardItemCall>& Calls() const { return calls_; }

 private:
  // The interface first, so that This leads back to the stand-in.
  struct Block {
    BoardItemInterface ppi;
    BoardItems* owner;
  };

  static EFI_STATUS EFIAPI ReadItem(PeiServicesPtr services, const BoardItemInterface* self, uint32_t item,
                                    uint32_t first, uint32_t second, uint8_t* result, uint32_t resultSize);

  std::map<uint32_t, BoardDescription::BoardItemAnswer> answers_;
  PeiCore* core_ = nullptr;
  Block block_{};
  static constexpr size_t RecordedCallsReserved = 16;
  std::vector<BoardItemCall> calls_;
};

}  // namespace platform
