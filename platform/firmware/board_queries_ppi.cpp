/*
 * Answers two board query interfaces from configured settings and logs the calls it can attribute
 * to an object. The callbacks are static, so Attach enters the object in a process-wide map keyed
 * by PEI core, and OfServices finds it again from the services pointer. Attaching therefore has to
 * come before the first call; without an entry a callback returns EFI_INVALID_PARAMETER.
 */
#include "platform/firmware/board_queries_ppi.h"

#include <cstdarg>
#include <cstring>
#include <map>
#include <mutex>

#include "module/pi/guids.h"

namespace platform {
namespace {

// The members get the PEI services pointer but no This: the stand-in is found through the core
// that pointer belongs to.
std::mutex registryMutex;
// Callers hold registryMutex while they use the returned map.
std::map<const PeiCore*, BoardQueryPpis*>& Registry() {
  static std::map<const PeiCore*, BoardQueryPpis*> registry;
  return registry;
}

}  // namespace

BoardQuerySettings BoardQuerySettings::FromBoard(const BoardDescription& board) {
  BoardQuerySettings settings;
  settings.list = board.boardList;
  settings.settings = board.boardSettings;
  settings.installBoardListPpi = !board.IsAbsent(StandInId::BoardListPpi);
  settings.installBoardSettingPpi = !board.IsAbsent(StandInId::BoardSettingPpi);
  return settings;
}

BoardQueryPpis::BoardQueryPpis(BoardQuerySettings settings) : settings_(std::move(settings)) {
  list_.Query = Query;
  setting_.First = nullptr;  // not offered: nothing in this boot calls it
  setting_.GetSetting = GetSetting;
}

BoardQueryPpis::~BoardQueryPpis() {
  std::lock_guard lock(registryMutex);
  auto it = Registry().find(core_);
  // Another object attached later to the same core has replaced this entry, and it must stay
  // registered when this one goes.
  if (it != Registry().end() && it->second == this) Registry().erase(it);
}

void BoardQueryPpis::Attach(PeiCore& core) {
  std::lock_guard lock(registryMutex);
  core_ = &core;
  // Attaching again to the same core rewrites the same entry, so Install can attach first and the
  // two install methods can repeat it.
  Registry()[core_] = this;
}

EFI_STATUS BoardQueryPpis::InstallBoardListPpi(PeiCore& core) {
  Attach(core);
  return core.InstallPpi(BoardListPpiGuid, &list_);
}

EFI_STATUS BoardQueryPpis::InstallBoardSettingPpi(PeiCore& core) {
  Attach(core);
  return core.InstallPpi(BoardSettingPpiGuid, &setting_);
}

EFI_STATUS BoardQueryPpis::Install(PeiCore& core) {
  Attach(core);
  if (settings_.installBoardListPpi) {
    const EFI_STATUS status = InstallBoardListPpi(core);
    // A failure here leaves the setting interface uninstalled.
    if (status != EFI_SUCCESS) return status;
  }
  if (settings_.installBoardSettingPpi) return InstallBoardSettingPpi(core);
  return EFI_SUCCESS;
}

BoardQueryPpis* BoardQueryPpis::OfServices(PeiServicesPtr services) {
  const PeiCore* const core = PeiCore::FromServices(services);
  if (core == nullptr) return nullptr;
  std::lock_guard lock(registryMutex);
  const auto it = Registry().find(core);
  return it == Registry().end() ? nullptr : it->second;
}

EFI_STATUS EFIAPI BoardQueryPpis::Query(PeiServicesPtr services, uint32_t* result, ...) {
  BoardQueryPpis* const self = OfServices(services);
  BoardListCall call;
  call.servicesKnown = self != nullptr;
  call.resultNull = result == nullptr;

  va_list values;
  va_start(values, result);
  bool terminated = false;
  // The arguments carry no count: the list ends at a zero, which is logged as well, so 5, 7, 0
  // gives three entries. The limit stops the walk when no zero comes; a zero in the last allowed
  // place still counts as the end.
  while (call.values.size() < MaxListValues) {
    const uint32_t value = va_arg(values, uint32_t);
    call.values.push_back(value);
    if (value == 0) {
      terminated = true;
      break;
    }
  }
  va_end(values);

  // Checked only after the list is read, so a refused call is still logged with its values when
  // the object is known.
  if (self == nullptr || result == nullptr || !terminated) {
    call.status = EFI_INVALID_PARAMETER;
  } else {
    call.status = self->settings_.list.status;
    // On an error status the caller's result keeps its old value.
    if (!EFI_ERROR(call.status)) *result = self->settings_.list.result;
  }
  if (self != nullptr) self->listCalls_.push_back(call);
  return call.status;
}

EFI_STATUS EFIAPI BoardQueryPpis::GetSetting(PeiServicesPtr services, uint32_t setting, const EFI_GUID* space,
                                             uint32_t* size, void* buffer) {
  BoardQueryPpis* const self = OfServices(services);
  if (self == nullptr) return EFI_INVALID_PARAMETER;
  BoardSettingCall call;
  call.servicesKnown = true;
  call.setting = setting;
  if (space != nullptr) call.space = *space;
  // Taken before ReadSetting runs, because that may overwrite *size with the needed length.
  call.sizeAsked = size != nullptr ? *size : 0;
  call.status = self->ReadSetting(setting, space, size, buffer);
  self->settingCalls_.push_back(call);
  return call.status;
}

EFI_STATUS BoardQueryPpis::ReadSetting(uint32_t setting, const EFI_GUID* space, uint32_t* size, void* buffer) {
  if (space == nullptr || size == nullptr) return EFI_INVALID_PARAMETER;
  if (std::memcmp(space, &BoardSettingSpaceGuid, sizeof(EFI_GUID)) != 0) return EFI_NOT_FOUND;
  const auto it = settings_.settings.find(setting);
  if (it == settings_.settings.end()) return EFI_NOT_FOUND;
  const BoardDescription::BoardSetting& answer = it->second;
  if (EFI_ERROR(answer.status)) return answer.status;

  const auto needed = static_cast<uint32_t>(answer.bytes.size());
  // Lets a caller ask for the length first: for a four-byte setting, *size of 0 becomes 4 and
  // nothing is copied. The buffer is not looked at on this path, so it may be null.
  if (*size < needed) {
    *size = needed;
    return EFI_BUFFER_TOO_SMALL;
  }
  // An empty setting needs no buffer and succeeds with a null one.
  if (needed != 0 && buffer == nullptr) return EFI_INVALID_PARAMETER;
  if (needed != 0) std::memcpy(buffer, answer.bytes.data(), needed);
  *size = needed;
  // Errors have returned above, so this is success or a warning status chosen by the board.
  return answer.status;
}

}  // namespace platform
