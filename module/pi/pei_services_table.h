// The PEI services table and the PPI and notify descriptors (IA-32 layout: 32-bit slots).
#pragma once

#include "module/pi/efi_types.h"

// Describes how a module talks to the PEI core: it calls through a pointer to the services pointer
// and passes that same double pointer back as the first argument. Interfaces are published as
// descriptor lists through InstallPpi and found by GUID through LocatePpi, while NotifyPpi
// registers a function that receives the interface once it is there. Both kinds of list end at the
// descriptor that carries the terminate flag, not at a count.
struct EFI_PEI_SERVICES;
struct EFI_PEI_NOTIFY_DESCRIPTOR;
// Declared only by name because pci_cfg2_ppi.h includes this header for PeiServicesPtr; including
// it here would make a cycle.
struct EFI_PEI_PCI_CFG2_PPI;

inline constexpr uint32_t EFI_PEI_PPI_DESCRIPTOR_PPI = 0x00000010;
inline constexpr uint32_t EFI_PEI_PPI_DESCRIPTOR_NOTIFY_CALLBACK = 0x00000020;
// A callback notification runs as soon as the PPI is installed, a dispatch one only when the core
// gets back to its dispatcher.
inline constexpr uint32_t EFI_PEI_PPI_DESCRIPTOR_NOTIFY_DISPATCH = 0x00000040;
// Combined with the type bit on the last descriptor, so a list of one PPI carries 0x80000010.
// Without it the core reads on past the end of the list.
inline constexpr uint32_t EFI_PEI_PPI_DESCRIPTOR_TERMINATE_LIST = 0x80000000;

// The core keeps the address of the descriptor rather than a copy, so descriptor, GUID and
// interface must outlive the function that installs them.
struct EFI_PEI_PPI_DESCRIPTOR {
  uint32_t Flags;
  const EFI_GUID* Guid;
  void* Ppi;
};
static_assert(sizeof(EFI_PEI_PPI_DESCRIPTOR) == 12);

using EFI_PEIM_NOTIFY_ENTRY_POINT = EFI_STATUS(EFIAPI*)(const EFI_PEI_SERVICES** PeiServices,
                                                        const EFI_PEI_NOTIFY_DESCRIPTOR* NotifyDescriptor,
                                                        void* Ppi);

struct EFI_PEI_NOTIFY_DESCRIPTOR {
  uint32_t Flags;
  const EFI_GUID* Guid;
  EFI_PEIM_NOTIFY_ENTRY_POINT Notify;
};
static_assert(sizeof(EFI_PEI_NOTIFY_DESCRIPTOR) == 12);

using EFI_PEIM_ENTRY_POINT = EFI_STATUS(EFIAPI*)(EFI_PEI_FILE_HANDLE FileHandle, const EFI_PEI_SERVICES** PeiServices);

struct EFI_TABLE_HEADER {
  uint64_t Signature;
  uint32_t Revision;
  uint32_t HeaderSize;
  uint32_t CRC32;
  uint32_t Reserved;
};
static_assert(sizeof(EFI_TABLE_HEADER) == 24);

using PeiServicesPtr = const EFI_PEI_SERVICES**;

// Slots the module does not call are kept as plain pointers so that the layout stays exact.
struct EFI_PEI_SERVICES {
  // The 24-byte header fills six slots, which puts InstallPpi at byte 24.
  EFI_TABLE_HEADER Hdr;                                                                    // 0-5
  EFI_STATUS(EFIAPI* InstallPpi)(PeiServicesPtr, const EFI_PEI_PPI_DESCRIPTOR* PpiList);  // 6
  void* ReInstallPpi;                                                                      // 7
  // Instance counts from 0 among the PPIs installed under the same GUID.
  EFI_STATUS(EFIAPI* LocatePpi)(PeiServicesPtr, const EFI_GUID* Guid, UINTN Instance,
                                EFI_PEI_PPI_DESCRIPTOR** PpiDescriptor, void** Ppi);       // 8
  EFI_STATUS(EFIAPI* NotifyPpi)(PeiServicesPtr, const EFI_PEI_NOTIFY_DESCRIPTOR* NotifyList);  // 9
  EFI_STATUS(EFIAPI* GetBootMode)(PeiServicesPtr, EFI_BOOT_MODE* BootMode);                // 10
  void* SetBootMode;                                                                       // 11
  EFI_STATUS(EFIAPI* GetHobList)(PeiServicesPtr, void** HobList);                          // 12
  EFI_STATUS(EFIAPI* CreateHob)(PeiServicesPtr, uint16_t Type, uint16_t Length, void** Hob);  // 13
  EFI_STATUS(EFIAPI* FfsFindNextVolume)(PeiServicesPtr, UINTN Instance, EFI_PEI_FV_HANDLE* VolumeHandle);  // 14
  // FileHandle is both input and output: null starts at the volume's first file, and a handle from
  // an earlier call continues after that file.
  EFI_STATUS(EFIAPI* FfsFindNextFile)(PeiServicesPtr, uint8_t SearchType, EFI_PEI_FV_HANDLE VolumeHandle,
                                      EFI_PEI_FILE_HANDLE* FileHandle);                   // 15
  void* FfsFindSectionData;                                                                // 16
  void* InstallPeiMemory;                                                                  // 17
  // Pages counts 4 KB units, and the address comes back as 64 bits even on IA-32.
  EFI_STATUS(EFIAPI* AllocatePages)(PeiServicesPtr, uint32_t MemoryType, UINTN Pages,
                                    EFI_PHYSICAL_ADDRESS* Memory);                         // 18
  EFI_STATUS(EFIAPI* AllocatePool)(PeiServicesPtr, UINTN Size, void** Buffer);             // 19
  void* CopyMem;                                                                           // 20
  void* SetMem;                                                                            // 21
  void* ReportStatusCode;                                                                  // 22
  void* ResetSystem;                                                                       // 23
  void* CpuIo;                                                                             // 24
  // A pointer to an interface, not a function: callers go through its members and pass this
  // pointer as This.
  EFI_PEI_PCI_CFG2_PPI* PciCfg;                                                            // 25
  void* FfsFindFileByName;                                                                 // 26
  void* FfsGetFileInfo;                                                                    // 27
  void* FfsGetVolumeInfo;                                                                  // 28
  void* RegisterForShadow;                                                                 // 29
  void* FindSectionData3;                                                                  // 30
  void* FfsGetFileInfo2;                                                                   // 31
  void* ResetSystem2;                                                                      // 32
  // Lies at byte 132, so a table holds it only when Hdr.HeaderSize is at least 136.
  EFI_STATUS(EFIAPI* FreePages)(PeiServicesPtr, EFI_PHYSICAL_ADDRESS Memory, UINTN Pages); // 33
};
static_assert(offsetof(EFI_PEI_SERVICES, InstallPpi) == 6 * 4);
static_assert(offsetof(EFI_PEI_SERVICES, LocatePpi) == 8 * 4);
static_assert(offsetof(EFI_PEI_SERVICES, CreateHob) == 13 * 4);
static_assert(offsetof(EFI_PEI_SERVICES, AllocatePages) == 18 * 4);
static_assert(offsetof(EFI_PEI_SERVICES, PciCfg) == 25 * 4);
static_assert(offsetof(EFI_PEI_SERVICES, FreePages) == 33 * 4);

// Memory types the module asks for.
inline constexpr uint32_t EfiReservedMemoryType = 0;
// The operating system may reclaim this type after boot, while reserved memory stays out of its
// use.
inline constexpr uint32_t EfiBootServicesData = 4;
