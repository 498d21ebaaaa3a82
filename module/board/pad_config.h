// PadConfig, the record in which callers say how a pad is to be set up and in which a pad's set-up
// is reported, and its translation to and from the bits of the pad's DW0 and DW1. In every field
// 0 leaves the setting as it is; a given setting has the field's bit 0 set as a flag and the
// setting in the bits above it.
#pragma once

#include "module/pi/efi_types.h"

struct PadConfig {
  uint32_t Word0;
  uint32_t Word1;
};
static_assert(sizeof(PadConfig) == 8);

// ---- Word 0 ----
inline constexpr uint32_t PadModeField = 0x1F;            // bits 0-4: 2m+1 = hardware pad mode m
// The part of the pad mode that reaches the hardware: its three mode bits hold m up to 7, so bit 4
// is not translated.
inline constexpr uint32_t PadModeTranslatedField = 0x0F;
inline constexpr uint32_t PadModeGpio = 0x01;
inline constexpr uint32_t HostOwnershipField = 0x3u << 5;  // 0x1 ACPI, 0x3 GPIO driver
inline constexpr uint32_t HostOwnershipClear = 1u << 5;
inline constexpr uint32_t HostOwnershipSet = 1u << 6;
inline constexpr uint32_t BuffersField = 0x7u << 7;        // 0x1 both on, 0x3 input only, 0x5 output only, 0x7 off
inline constexpr uint32_t InversionField = 0x3u << 10;     // 0x1 not inverted, 0x3 inverted
inline constexpr uint32_t DirectionField = 0x3Fu << 7;     // buffers, inversion and bit 12 read together
inline constexpr uint32_t DirectionOutputOnly = 0x05u << 7;
inline constexpr uint32_t OutputStateField = 0x3u << 13;   // 0x1 low, 0x3 high
inline constexpr uint32_t RoutingField = 0x1Fu << 15;      // flag in bit 15, then NMI, SMI, SCI, I/O APIC
inline constexpr uint32_t RoutingGiven = 1u << 15;
inline constexpr uint32_t RoutingNmi = 1u << 16;
inline constexpr uint32_t RoutingSmi = 1u << 17;
inline constexpr uint32_t RoutingSci = 1u << 18;
inline constexpr uint32_t InputEventField = 0x7u << 20;    // 2e+1 = hardware input-event code e
inline constexpr uint32_t ResetDomainShift = 24;           // 0x01, 0x03, 0x05, 0x07

// ---- Word 1 ----
inline constexpr uint32_t TerminationField = 0x1F;         // 2t+1 = hardware termination code t
inline constexpr uint32_t LockCodeShift = 9;               // bits 9-12: configuration lock, then output lock
inline constexpr uint32_t LockCodeField = 0xFu << LockCodeShift;
inline constexpr uint32_t RawOverrideField = 0x3u << 13;   // 0x1 off, 0x3 on

// ---- The pad's DW0 and DW1, where the record's fields land ----
inline constexpr uint32_t PadDw0OutputState = 1u << 0;
inline constexpr uint32_t PadDw0InputState = 1u << 1;
inline constexpr uint32_t PadDw0OutputBufferDisabled = 1u << 8;
inline constexpr uint32_t PadDw0InputBufferDisabled = 1u << 9;
inline constexpr uint32_t PadDw0BufferDisables = PadDw0OutputBufferDisabled | PadDw0InputBufferDisabled;
inline constexpr uint32_t PadDw0Mode = 0x7u << 10;
inline constexpr uint32_t PadDw0RoutingEnables = 0xFu << 17;  // NMI, SMI, SCI, I/O APIC
inline constexpr uint32_t PadDw0Inversion = 1u << 23;
inline constexpr uint32_t PadDw0InputEvent = 0x3u << 25;
inline constexpr uint32_t PadDw0RawOverride = 1u << 28;
inline constexpr uint32_t PadDw1Termination = 0xFu << 10;

// The 4-bit lock code: bits 0-1 the configuration lock, bits 2-3 the output-state lock; 0x1 and
// 0x4 lock, 0x3 and 0xC ask for the pad to stay unlocked.
inline constexpr uint32_t LockCodeConfigPart = 0x3;
inline constexpr uint32_t LockCodeOutputPart = 0xC;
inline constexpr uint32_t LockCodeConfigUnlock = 0x3;
inline constexpr uint32_t LockCodeOutputUnlock = 0xC;
constexpr uint32_t PadLockCode(const PadConfig& config) { return (config.Word1 & LockCodeField) >> LockCodeShift; }

// The group value whose reset-domain codes differ from every other group's.
inline constexpr uint32_t ResetDomainSpecialGroup = 0x0709;

// Record value (word 0 bits 24-31) to the hardware code of DW0 bits 30-31 for a group;
// EFI_INVALID_PARAMETER for a value the group cannot take.
[[nodiscard]] EFI_STATUS ResetDomainToHardware(uint32_t group, uint32_t recordValue, uint32_t* code);
// The record value of a hardware code, the same for every group.
uint32_t ResetDomainFromHardware(uint32_t code);

// What a record asks of DW0 and DW1: the bits to replace and their new values.
struct PadRegisterChange {
  uint32_t Dw0Mask;
  uint32_t Dw0Value;
  uint32_t Dw1Mask;
  uint32_t Dw1Value;
};
// A reset domain that the group cannot take leaves DW0 bits 30-31 out of the change, so the pad
// keeps its reset domain: the hardware has no code for "rejected", and whatever code were written
// instead would reset the pad with a power well the record did not ask for.
PadRegisterChange PadConfigToRegisters(const PadConfig& config, uint32_t group);

// What a pad's registers say, in record form. callerWord1 gives bits 22-31 of word 1, which the
// record keeps as the caller had them.
struct PadRegisterState {
  uint32_t Dw0;
  uint32_t Dw1;
  bool DriverOwned;   // host-ownership bit
  bool ConfigLocked;
  bool OutputLocked;
};
PadConfig PadConfigFromRegisters(const PadRegisterState& state, uint32_t callerWord1);
