#include "module/board/pad_config.h"

#include <bit>

namespace {

// One field of the record that maps straight onto register bits. The record's field is its flag
// bit (any bit of the field set means the field is given) with the setting just above it; the
// setting goes to the register bits as they stand.
struct PadField {
  uint8_t Word;        // record word 0 or 1
  uint32_t Test;       // record bits; any of them set means the field is given
  uint8_t ValueShift;  // first bit of the setting in the record; the flag bit is the one below
  uint8_t Width;       // bits of the setting
  uint8_t Dword;       // DW0 or DW1
  uint8_t HardwareShift;
  bool InputPathOnly;  // reported only while the input buffer is on
};

constexpr PadField FieldOf(uint8_t word, uint32_t recordField, uint8_t dword, uint32_t registerBits,
                           bool inputPathOnly = false) {
  return {word,
          recordField,
          static_cast<uint8_t>(std::countr_zero(recordField) + 1),
          static_cast<uint8_t>(std::popcount(recordField) - 1),
          dword,
          static_cast<uint8_t>(std::countr_zero(registerBits)),
          inputPathOnly};
}

constexpr PadField PadFields[] = {
    FieldOf(0, PadModeTranslatedField, 0, PadDw0Mode),
    FieldOf(0, BuffersField, 0, PadDw0BufferDisables),
    FieldOf(0, InversionField, 0, PadDw0Inversion, true),
    FieldOf(0, OutputStateField, 0, PadDw0OutputState),
    FieldOf(0, RoutingField, 0, PadDw0RoutingEnables),
    FieldOf(0, InputEventField, 0, PadDw0InputEvent),
    FieldOf(1, RawOverrideField, 0, PadDw0RawOverride),
    FieldOf(1, TerminationField, 1, PadDw1Termination),
};

// Every record field is one run of bits, and its setting as wide as the register bits it replaces.
constexpr bool FieldsFit(uint32_t recordField, uint32_t registerBits) {
  return std::has_single_bit((recordField >> std::countr_zero(recordField)) + 1) &&
         std::has_single_bit((registerBits >> std::countr_zero(registerBits)) + 1) &&
         std::popcount(recordField) == std::popcount(registerBits) + 1;
}
static_assert(FieldsFit(PadModeTranslatedField, PadDw0Mode) && FieldsFit(BuffersField, PadDw0BufferDisables) &&
              FieldsFit(InversionField, PadDw0Inversion) && FieldsFit(OutputStateField, PadDw0OutputState) &&
              FieldsFit(RoutingField, PadDw0RoutingEnables) && FieldsFit(InputEventField, PadDw0InputEvent) &&
              FieldsFit(RawOverrideField, PadDw0RawOverride) && FieldsFit(TerminationField, PadDw1Termination));

constexpr uint32_t Bits(uint8_t width) { return (1u << width) - 1; }

constexpr uint32_t ResetDomainTest = 0x3Fu << ResetDomainShift;  // bits 24-29
constexpr uint8_t ResetDomainHardwareShift = 30;
constexpr uint32_t ResetDomainHardwareMask = 0x3u << ResetDomainHardwareShift;
constexpr uint32_t ResetDomainWordBits = 0xFFu << ResetDomainShift;

// Record values 0x01, 0x03, 0x05, 0x07 by hardware code 0 to 3, and the special group's codes.
constexpr uint32_t ResetDomainByCode[4] = {0x07, 0x03, 0x05, 0x01};
struct ResetDomainWrite {
  uint32_t RecordValue;
  uint8_t SpecialGroupCode;
  uint8_t OtherGroupCode;  // NoCode: rejected
};
constexpr uint8_t NoCode = 0xFF;
constexpr ResetDomainWrite ResetDomainWrites[] = {
    {0x01, 3, 0},
    {0x03, 1, 1},
    {0x05, 2, 2},
    {0x07, 0, NoCode},
};

}  // namespace

EFI_STATUS ResetDomainToHardware(uint32_t group, uint32_t recordValue, uint32_t* code) {
  for (const ResetDomainWrite& row : ResetDomainWrites) {
    if (row.RecordValue != recordValue) continue;
    const uint8_t hardware = group == ResetDomainSpecialGroup ? row.SpecialGroupCode : row.OtherGroupCode;
    if (hardware == NoCode) return EFI_INVALID_PARAMETER;
    *code = hardware;
    return EFI_SUCCESS;
  }
  return EFI_INVALID_PARAMETER;
}

uint32_t ResetDomainFromHardware(uint32_t code) { return ResetDomainByCode[code & 0x3]; }

PadRegisterChange PadConfigToRegisters(const PadConfig& config, uint32_t group) {
  PadRegisterChange change{};
  for (const PadField& field : PadFields) {
    const uint32_t word = field.Word == 0 ? config.Word0 : config.Word1;
    if ((word & field.Test) == 0) continue;
    const uint32_t mask = Bits(field.Width) << field.HardwareShift;
    const uint32_t value = ((word >> field.ValueShift) & Bits(field.Width)) << field.HardwareShift;
    if (field.Dword == 0) {
      change.Dw0Mask |= mask;
      change.Dw0Value |= value;
    } else {
      change.Dw1Mask |= mask;
      change.Dw1Value |= value;
    }
  }
  uint32_t code = 0;
  if ((config.Word0 & ResetDomainTest) != 0 &&
      !EFI_ERROR(ResetDomainToHardware(group, (config.Word0 & ResetDomainWordBits) >> ResetDomainShift, &code))) {
    change.Dw0Mask |= ResetDomainHardwareMask;
    change.Dw0Value |= code << ResetDomainHardwareShift;
  }
  return change;
}

PadConfig PadConfigFromRegisters(const PadRegisterState& state, uint32_t callerWord1) {
  PadConfig config{0, callerWord1 & ~Bits(22)};
  for (const PadField& field : PadFields) {
    // Inversion acts on the input path: with the input buffer off the bit means nothing.
    if (field.InputPathOnly && (state.Dw0 & PadDw0InputBufferDisabled) != 0) continue;
    const uint32_t hardware = field.Dword == 0 ? state.Dw0 : state.Dw1;
    const uint32_t bits = (1u << (field.ValueShift - 1)) |
                          (((hardware >> field.HardwareShift) & Bits(field.Width)) << field.ValueShift);
    (field.Word == 0 ? config.Word0 : config.Word1) |= bits;
  }
  config.Word0 |= HostOwnershipClear | (state.DriverOwned ? HostOwnershipSet : 0);
  config.Word0 |= ResetDomainFromHardware(state.Dw0 >> ResetDomainHardwareShift) << ResetDomainShift;
  // Lock fields: 0x1 locked, 0x3 unlocked, for the configuration and then the output state.
  config.Word1 |= (1u << LockCodeShift) | (state.ConfigLocked ? 0 : 1u << (LockCodeShift + 1));
  config.Word1 |= (1u << (LockCodeShift + 2)) | (state.OutputLocked ? 0 : 1u << (LockCodeShift + 3));
  return config;
}
