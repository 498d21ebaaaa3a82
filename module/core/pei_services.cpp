// The PI services: each fetches the services pointer anew, calls its slot and hands back what
// the slot says.
#include "module/core/pei_services.h"

#include "module/core/hw_access.h"

PeiServicesPtr GetPeiServices() {
  // The PEI core keeps the services-pointer location in the four bytes below the IDT; that word
  // lies in temporary RAM the core owns, not in a device window.
  const uint32_t idtBase = ReadIdtBase();
  return reinterpret_cast<PeiServicesPtr>(*reinterpret_cast<const uint32_t*>(idtBase - sizeof(uint32_t)));
}

EFI_STATUS InstallPpi(const EFI_PEI_PPI_DESCRIPTOR* list) {
  PeiServicesPtr services = GetPeiServices();
  return (*services)->InstallPpi(services, list);
}

EFI_STATUS LocatePpi(const EFI_GUID* guid, void** ppi) {
  PeiServicesPtr services = GetPeiServices();
  return (*services)->LocatePpi(services, guid, 0, nullptr, ppi);
}

EFI_STATUS NotifyPpi(const EFI_PEI_NOTIFY_DESCRIPTOR* list) {
  PeiServicesPtr services = GetPeiServices();
  return (*services)->NotifyPpi(services, list);
}

EFI_STATUS GetBootMode(EFI_BOOT_MODE* mode) {
  PeiServicesPtr services = GetPeiServices();
  return (*services)->GetBootMode(services, mode);
}

void* GetHobList() {
  PeiServicesPtr services = GetPeiServices();
  void* hobList = nullptr;
  // No caller can do anything about a core without a HOB list; a null list ends every walk.
  (void)(*services)->GetHobList(services, &hobList);
  return hobList;
}

EFI_STATUS CreateHob(uint16_t type, uint16_t length, void** hob) {
  PeiServicesPtr services = GetPeiServices();
  return (*services)->CreateHob(services, type, length, hob);
}

EFI_STATUS AllocatePages(uint32_t memoryType, UINTN pages, EFI_PHYSICAL_ADDRESS* address) {
  PeiServicesPtr services = GetPeiServices();
  return (*services)->AllocatePages(services, memoryType, pages, address);
}

EFI_STATUS FreePages(EFI_PHYSICAL_ADDRESS address, UINTN pages) {
  PeiServicesPtr services = GetPeiServices();
  return (*services)->FreePages(services, address, pages);
}

void* AllocatePool(UINTN size) {
  PeiServicesPtr services = GetPeiServices();
  void* buffer = nullptr;
  return EFI_ERROR((*services)->AllocatePool(services, size, &buffer)) ? nullptr : buffer;
}

EFI_STATUS FfsFindNextVolume(UINTN instance, EFI_PEI_FV_HANDLE* volume) {
  PeiServicesPtr services = GetPeiServices();
  return (*services)->FfsFindNextVolume(services, instance, volume);
}

EFI_STATUS FfsFindNextFile(uint8_t fileType, EFI_PEI_FV_HANDLE volume, EFI_PEI_FILE_HANDLE* file) {
  PeiServicesPtr services = GetPeiServices();
  return (*services)->FfsFindNextFile(services, fileType, volume, file);
}
