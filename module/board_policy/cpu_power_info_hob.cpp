/*
 * Takes a snapshot of the processor's power limits, units, turbo ratios, current limit and AES
 * support into a GUID HOB for later phases. The HOB is created first, so that no register is read
 * when there is nowhere to put the values. Each field is then cut out of its register with Bits
 * and narrowed to the HOB's width.
 */
#include "module/board_policy/cpu_power_info_hob.h"

#include "module/core/hw_access.h"
#include "module/core/pei_services.h"
#include "module/pi/cpu_power_info_hob.h"
#include "module/pi/guids.h"
#include "module/pi/hob.h"
#include "module/policy/byte_fields.h"

namespace {

// Both bit numbers are inclusive: Bits(value, 46, 32) shifts by 32 and masks with 0x7FFF for 15
// bits. The mask is built in 64 bits so that a full 32-bit field does not overflow the shift.
constexpr uint32_t Bits(uint64_t value, uint32_t high, uint32_t low) {
  return static_cast<uint32_t>((value >> low) & ((uint64_t{1} << (high - low + 1)) - 1));
}

constexpr uint32_t CpuidAesBit = 25;

}  // namespace

void PublishCpuPowerInfoHob() {
  void* created = nullptr;
  if (EFI_ERROR(CreateHob(EFI_HOB_TYPE_GUID_EXTENSION, CpuPowerInfoHobLength, &created)) || created == nullptr) return;
  auto* const hob = static_cast<uint8_t*>(created);
  CopyGuid(&static_cast<EFI_HOB_GUID_TYPE*>(created)->Name, &CpuPowerInfoHobGuid);

  const uint64_t powerLimit = ReadMsr(MsrPackagePowerLimit);
  const uint64_t powerSku = ReadMsr(MsrPackagePowerSku);
  const uint64_t turboRatios = ReadMsr(MsrTurboRatioLimit);
  const uint64_t currentConfig = ReadMsr(MsrVrCurrentConfig);
  uint32_t ecx = 0;
  Cpuid(1, nullptr, nullptr, &ecx, nullptr);

  hob[CpuPowerInfoPresent] = 1;
  // The unit exponent is 4 bits wide but the field 8: exponents of 8 and above leave 0, which
  // later phases take as "no unit reported".
  hob[CpuPowerInfoPowerUnit] = static_cast<uint8_t>(1u << Bits(powerSku, 3, 0));
  // Unlike the power unit above, which is stored as a power of two, the time unit stays a raw
  // exponent.
  hob[CpuPowerInfoTimeUnit] = static_cast<uint8_t>(Bits(powerSku, 19, 16));
  WriteU16(hob + CpuPowerInfoPowerLimit2, static_cast<uint16_t>(Bits(powerLimit, 46, 32)));
  WriteU16(hob + CpuPowerInfoPowerLimit1, static_cast<uint16_t>(Bits(powerLimit, 14, 0)));
  hob[CpuPowerInfoTimeWindow1] = static_cast<uint8_t>(Bits(powerLimit, 23, 17));
  // Entry i is byte i of the register, so i = 2 takes bits 16 to 23; the cast drops the higher
  // bytes.
  for (uint32_t i = 0; i < CpuPowerInfoTurboRatioCount; ++i)
    hob[CpuPowerInfoTurboRatios + i] = static_cast<uint8_t>(turboRatios >> (8 * i));
  WriteU16(hob + CpuPowerInfoCurrentLimit, static_cast<uint16_t>(Bits(currentConfig, 11, 0)));
  hob[CpuPowerInfoAesFeature] = static_cast<uint8_t>(Bits(ecx, CpuidAesBit, CpuidAesBit));
}
