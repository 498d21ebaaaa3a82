// BoardListPpi and BoardSettingPpi, the two board modules the board policy asks before it changes
// root-port settings and picks audio verb parts.
//
// Covers: the board-list query (PEI services, result pointer, a list of 32-bit values ending in 0)
// answering the board's configured status and result; the board-setting read of one setting of
// the board setting space with the UEFI size rules. Every call is recorded with its arguments.
// Left out: how a real board decides (straps, EEPROM); the answers are the board description's.
// Chosen: the list is read up to its terminating 0, at most MaxListValues values; a list that does
// not end by then is refused with EFI_INVALID_PARAMETER. The result is written only when the
// answer's status is not an error. A setting read checks the services pointer and the setting
// space; an error status delivers no bytes, a warning status delivers them as success does.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "module/pi/policy_ppis.h"
#include "platform/board/board_description.h"
#include "platform/pei/pei_core.h"

namespace platform {

struct BoardQuerySettings {
  BoardDescription::BoardListAnswer list;
  std::map<uint32_t, BoardDescription::BoardSetting> settings;
  bool installBoardListPpi = true;
  bool installBoardSettingPpi = true;

  // The board's answers and whether it leaves out BoardListPpi or BoardSettingPpi, for Install
  // (the boot runner installs each PPI through its stand-in table instead).
  static BoardQuerySettings FromBoard(const BoardDescription& board);
};

struct BoardListCall {
  bool servicesKnown = false;  // the services pointer led to this stand-in's PEI core
  bool resultNull = false;
  std::vector<uint32_t> values;  // up to and including the terminating 0
  EFI_STATUS status = 0;
};

struct BoardSettingCall {
  bool servicesKnown = false;
  uint32_t setting = 0;
  EFI_GUID space{};
  uint32_t sizeAsked = 0;  // 0 when the size pointer was null
  EFI_STATUS status = 0;
};

class BoardQueryPpis {
 public:
  static constexpr size_t MaxListValues = 64;

  explicit BoardQueryPpis(BoardQuerySettings settings);
  ~BoardQueryPpis();
  BoardQueryPpis(const BoardQueryPpis&) = delete;
  BoardQueryPpis& operator=(const BoardQueryPpis&) = delete;

  // Installs the PPIs the settings keep; the first failing install's status is returned.
  [[nodiscard]] EFI_STATUS Install(PeiCore& core);
  // Each PPI on its own, whatever the settings say.
  [[nodiscard]] EFI_STATUS InstallBoardListPpi(PeiCore& core);
  [[nodiscard]] EFI_STATUS InstallBoardSettingPpi(PeiCore& core);

  const std::vector<BoardListCall>& ListCalls() const { return listCalls_; }
  const std::vector<BoardSettingCall>& SettingCalls() const { return settingCalls_; }

 private:
  // Makes the members find this object through core's services pointer.
  void Attach(PeiCore& core);
  static BoardQueryPpis* OfServices(PeiServicesPtr services);
  static EFI_STATUS EFIAPI Query(PeiServicesPtr services, uint32_t* result, ...);
  static EFI_STATUS EFIAPI GetSetting(PeiServicesPtr services, uint32_t setting, const EFI_GUID* space,
                                      uint32_t* size, void* buffer);
  EFI_STATUS ReadSetting(uint32_t setting, const EFI_GUID* space, uint32_t* size, void* buffer);

  BoardQuerySettings settings_;
  PeiCore* core_ = nullptr;
  BoardListInterface list_{};
  BoardSettingInterface setting_{};
  std::vector<BoardListCall> listCalls_;
  std::vector<BoardSettingCall> settingCalls_;
};

}  // namespace platform
