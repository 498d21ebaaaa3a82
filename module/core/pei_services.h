// The module's way to the PEI core, to other modules' PPIs and HOBs, and the small byte helpers.
// Nothing is cached: every call fetches the services pointer anew (the module has no writable data).
#pragma once

#include "module/pi/efi_types.h"
#include "module/pi/hob.h"
#include "module/pi/pcd_ppi.h"
#include "module/pi/pei_services_table.h"

// The services-pointer location that the PEI core keeps in the four bytes below the IDT base.
PeiServicesPtr GetPeiServices();

// ---- PI services ----
EFI_STATUS InstallPpi(const EFI_PEI_PPI_DESCRIPTOR* list);
EFI_STATUS LocatePpi(const EFI_GUID* guid, void** ppi);
EFI_STATUS NotifyPpi(const EFI_PEI_NOTIFY_DESCRIPTOR* list);
EFI_STATUS GetBootMode(EFI_BOOT_MODE* mode);
void* GetHobList();
EFI_STATUS CreateHob(uint16_t type, uint16_t length, void** hob);
EFI_STATUS AllocatePages(uint32_t memoryType, UINTN pages, EFI_PHYSICAL_ADDRESS* address);
EFI_STATUS FreePages(EFI_PHYSICAL_ADDRESS address, UINTN pages);
void* AllocatePool(UINTN size);
EFI_STATUS FfsFindNextVolume(UINTN instance, EFI_PEI_FV_HANDLE* volume);
EFI_STATUS FfsFindNextFile(uint8_t fileType, EFI_PEI_FV_HANDLE volume, EFI_PEI_FILE_HANDLE* file);

// ---- HOBs ----
void* AddHob(uint16_t type, uint16_t length);
// Data area (HOB + 24) of a new GUID-extension HOB, not cleared; null when it cannot be made.
void* AddGuidHob(const EFI_GUID* guid, UINTN dataSize);
void AddReservedMemoryHob(uint64_t base, uint64_t length);
EFI_HOB_GUID_TYPE* NextHobOfGuidType(const void* start);
EFI_HOB_GUID_TYPE* FindNextGuidHob(const EFI_GUID* guid, const void* start);
EFI_HOB_GUID_TYPE* FindGuidHob(const EFI_GUID* guid);

// ---- Memory ----
void* AllocateDataPages(UINTN pages);
void* AllocateAlignedReservedPages(UINTN pages, UINTN alignment);
void* AllocateZeroedPool(UINTN size);

// ---- Variables ----
// Locates the variable PPI and reads one variable; EFI_NOT_FOUND when there is no variable PPI.
EFI_STATUS GetVariable(const char16_t* name, const EFI_GUID* vendor, UINTN* size, void* data);

// ---- Dynamic settings ----
// Null when the PPI is not installed; each access locates the PPI anew.
const PCD_PPI* GetPcdPpi();
const EFI_PEI_PCD_PPI* GetPiPcdPpi();
// Without PCD_PPI every read gives 0 (FALSE, null) and every write is lost: the callers have no
// way to tell and go on with the build's zero defaults rather than stop the boot.
uint8_t PcdGet8(UINTN token);
uint16_t PcdGet16(UINTN token);
uint32_t PcdGet32(UINTN token);
uint64_t PcdGet64(UINTN token);
void* PcdGetPtr(UINTN token);
BOOLEAN PcdGetBool(UINTN token);
UINTN PcdGetSize(UINTN token);
// The bytes a token leads to, as far as the PCD database vouches for them: a reader stays below
// Size. A token that leads nowhere gives null and 0; so does one whose bytes the database cannot
// size, since nothing then says where they end.
struct PcdBytes {
  const uint8_t* Bytes;
  UINTN Size;
};
PcdBytes PcdGetPtrBytes(UINTN token);
// A table-address token: Get32 gives the address, GetSize the table's length.
PcdBytes PcdGetTableBytes(UINTN token);
// The setters' statuses are not looked at by any caller.
void PcdSet8(UINTN token, uint8_t value);
void PcdSet32(UINTN token, uint32_t value);
uint64_t PcdSet64Value(UINTN token, uint64_t value);

// ---- Bytes ----
void* CopyBytes(void* dst, const void* src, UINTN n);
void* ZeroBytes(void* p, UINTN n);
void* FillBytes(void* p, UINTN n, uint8_t value);
void CopyGuid(EFI_GUID* dst, const EFI_GUID* src);
BOOLEAN GuidsEqual(const EFI_GUID* a, const EFI_GUID* b);
