#include "platform/firmware/board_items.h"

#include "module/pi/guids.h"

namespace platform {

BoardItems::BoardItems(std::map<uint32_t, BoardDescription::BoardItemAnswer> answers) : answers_(std::move(answers)) {
  block_.ppi.ReadItem = ReadItem;
  block_.owner = this;
  // Room for the calls of a boot taken now: the member runs on the module's stack, whose deepest
  // use a report gives, and a first allocation there would make the first boot of a process differ.
  calls_.reserve(RecordedCallsReserved);
}

EFI_STATUS BoardItems::Install(PeiCore& core) {
  core_ = &core;
  return core.InstallPpi(BoardItemPpiGuid, &block_.ppi);
}

EFI_STATUS EFIAPI BoardItems::ReadItem(PeiServicesPtr services, const BoardItemInterface* self, uint32_t item,
                                       uint32_t first, uint32_t second, uint8_t* result, uint32_t resultSize) {
  if (self == nullptr) return EFI_INVALID_PARAMETER;
  BoardItems* const owner = reinterpret_cast<const Block*>(self)->owner;
  if (owner == nullptr || &owner->block_.ppi != self) return EFI_INVALID_PARAMETER;

  BoardItemCall call;
  call.servicesKnown = owner->core_ != nullptr && PeiCore::FromServices(services) == owner->core_;
  call.item = item;
  call.first = first;
  call.second = second;
  call.resultNull = result == nullptr;
  call.resultSize = resultSize;
  const auto it = owner->answers_.find(item);
  if (it == owner->answers_.end()) {
    call.status = EFI_NOT_FOUND;
  } else {
    call.status = it->second.status;
    if (it->second.byte && result != nullptr && resultSize >= 1) *result = *it->second.byte;
  }
  owner->calls_.push_back(call);
  return call.status;
}

}  // namespace platform
