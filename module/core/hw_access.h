// Every way the module reaches hardware. The processor operations in the first group have one
// backend per build (hw_access_ia32.cpp on the target, the simulated machine on the host); the
// operations below them are built on that group and are the same everywhere.
#pragma once

#include "module/pi/efi_types.h"

// ---- Processor operations (backend) ----
uint8_t PortIn8(uint16_t port);
uint16_t PortIn16(uint16_t port);
uint32_t PortIn32(uint16_t port);
void PortOut8(uint16_t port, uint8_t value);
void PortOut16(uint16_t port, uint16_t value);
void PortOut32(uint16_t port, uint32_t value);

// Single accesses of the stated width at a physical address (flat 32-bit addressing).
uint8_t MemRead8(uint32_t address);
uint16_t MemRead16(uint32_t address);
uint32_t MemRead32(uint32_t address);
void MemWrite8(uint32_t address, uint8_t value);
void MemWrite16(uint32_t address, uint16_t value);
void MemWrite32(uint32_t address, uint32_t value);

uint64_t ReadMsr(uint32_t index);
void WriteMsr(uint32_t index, uint64_t value);

// CPUID with EAX = ECX = leaf; any output may be null.
void Cpuid(uint32_t leaf, uint32_t* eax, uint32_t* ebx, uint32_t* ecx, uint32_t* edx);

// Base of the interrupt descriptor table (SIDT).
uint32_t ReadIdtBase();

uint32_t ReadEflags();
void DisableInterrupts();
void EnableInterrupts();
inline constexpr uint32_t EflagsInterruptEnable = 1u << 9;

uint32_t ReadCr0();
void WriteCr0(uint32_t value);
uint32_t ReadCr3();
void WriteCr3(uint32_t value);
uint32_t ReadCr4();
void WriteCr4(uint32_t value);

void CpuPause();
void WriteBackInvalidateCaches();

// ---- PCI configuration space ----
// Address: bus in bits 20-27, device 15-19, function 12-14, register 0-11; bit 32 is the segment.
constexpr uint64_t PciAddress(uint32_t bus, uint32_t device, uint32_t function, uint32_t reg, uint32_t segment = 0) {
  return (static_cast<uint64_t>(segment & 1) << 32) | ((bus & 0xFF) << 20) | ((device & 0x1F) << 15) |
         ((function & 0x7) << 12) | (reg & 0xFFF);
}

inline constexpr uint32_t PciExpressBase = 0xC0000000;
inline constexpr uint16_t PciConfigAddressPort = 0xCF8;
inline constexpr uint16_t PciConfigDataPort = 0xCFC;

uint8_t PciExRead8(uint64_t address);
uint16_t PciExRead16(uint64_t address);
uint32_t PciExRead32(uint64_t address);
uint8_t PciExWrite8(uint64_t address, uint8_t value);
uint16_t PciExWrite16(uint64_t address, uint16_t value);
uint32_t PciExWrite32(uint64_t address, uint32_t value);
uint8_t PciExOr8(uint64_t address, uint8_t bits);
uint16_t PciExOr16(uint64_t address, uint16_t bits);
uint16_t PciExAnd16(uint64_t address, uint16_t mask);
uint16_t PciExAndThenOr16(uint64_t address, uint16_t mask, uint16_t bits);

uint16_t PciPortRead16(uint64_t address);
uint32_t PciPortRead32(uint64_t address);
uint16_t PciPortWrite16(uint64_t address, uint16_t value);
uint32_t PciPortWrite32(uint64_t address, uint32_t value);

BOOLEAN PciFunction20_3Present();

// ---- Processor information ----
void PlatformInfoRatios(uint8_t* ratioA, uint8_t* ratioB);

// ---- Timing ----
inline constexpr uint16_t PmTimerPort = 0x1808;
inline constexpr uint32_t PmTimerFrequencyHz = 3579545;

uint32_t MicroDelay(uint32_t microseconds);
void PmTimerWait(uint32_t ticks);

// ---- Sideband messages through the P2SB bridge ----
inline constexpr uint8_t SidebandMemoryRead = 0x00;
inline constexpr uint8_t SidebandMemoryWrite = 0x01;
inline constexpr uint8_t SidebandPciConfigRead = 0x04;
inline constexpr uint8_t SidebandPciConfigWrite = 0x05;
inline constexpr uint8_t SidebandPrivateControlRead = 0x06;
inline constexpr uint8_t SidebandPrivateControlWrite = 0x07;
inline constexpr uint8_t SidebandGpioLockUnlock = 0x13;

// Each wait for the P2SB engine's busy bit (0:31:1 register 0xD8 bit 0) reads the register at most
// this often, without delay: the engine answers within a few bus cycles unless it has hung.
inline constexpr uint32_t SidebandPollLimit = 0x0FFFFFFF;
// One such wait with an explicit bound; TRUE once bit 0 reads clear, with that reading in *status.
[[nodiscard]] BOOLEAN SidebandWaitIdle(uint32_t maxReads, uint16_t* status);

EFI_STATUS SidebandMessage(uint8_t portId, uint8_t opcode, uint64_t offset, BOOLEAN posted, uint8_t functionId,
                           uint32_t* data, uint8_t* response);
