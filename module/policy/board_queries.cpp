/*
 * Each query locates its PPI anew, passes it the PEI services pointer and a zeroed local for the
 * answer, and folds a missing PPI or an error status into false or 0. The caller cannot tell such
 * a failure from a real false or 0.
 */
#include "module/policy/board_queries.h"

#include "module/core/pei_services.h"
#include "module/pi/guids.h"
#include "module/pi/policy_ppis.h"

bool BoardListQuery() {
  void* interface = nullptr;
  if (EFI_ERROR(LocatePpi(&BoardListPpiGuid, &interface)) || interface == nullptr) return false;
  const auto* const boardList = static_cast<const BoardListInterface*>(interface);

  // Cleared so that a query that succeeds without writing its result answers false, not stack.
  uint32_t result = 0;
  // Every list argument is spelled as uint32_t, so its width does not depend on the literal.
  const EFI_STATUS status = boardList->Query(GetPeiServices(), &result, uint32_t{1}, uint32_t{2}, uint32_t{3},
                                             uint32_t{4}, uint32_t{5}, uint32_t{6}, uint32_t{7}, uint32_t{8},
                                             uint32_t{9}, uint32_t{10}, uint32_t{11}, uint32_t{12}, uint32_t{13},
                                             uint32_t{14}, uint32_t{0xFF}, uint32_t{0});
  return !EFI_ERROR(status) && result != 0;
}

uint8_t BoardSettingByte() {
  void* interface = nullptr;
  if (EFI_ERROR(LocatePpi(&BoardSettingPpiGuid, &interface)) || interface == nullptr) return 0;
  const auto* const boardSetting = static_cast<const BoardSettingInterface*>(interface);

  // The capacity offered must match the one-byte local below it.
  uint32_t size = 1;
  uint8_t value = 0;
  const EFI_STATUS status =
      boardSetting->GetSetting(GetPeiServices(), BoardRootPortSetting, &BoardSettingSpaceGuid, &size, &value);
  return EFI_ERROR(status) ? 0 : value;
}
