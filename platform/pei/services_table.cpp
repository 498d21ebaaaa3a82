// The EFIAPI functions in the services table. Each finds its core from the services-pointer
// location it is called with, does what the PI rules ask, and records what the module did.
#include <fmt/format.h>

#include "platform/pei/pei_core.h"

namespace platform {

// A services pointer that leads to no core is answered at once and leaves no record, because there
// is no core to hold one. Caller::Module tells ppis_ on whose behalf the list is installed. A
// refusal is reported just for EFI_INVALID_PARAMETER; other statuses reach the module unreported.
EFI_STATUS EFIAPI PeiCore::InstallPpiService(PeiServicesPtr services, const EFI_PEI_PPI_DESCRIPTOR* list) {
  PeiCore* core = FromServices(services);
  if (core == nullptr) return EFI_INVALID_PARAMETER;
  const EFI_STATUS status = core->ppis_.Install(list, Caller::Module);
  if (status == EFI_INVALID_PARAMETER) core->ReportRefusal("InstallPpi", status);
  return status;
}

EFI_STATUS EFIAPI PeiCore::LocatePpiService(PeiServicesPtr services, const EFI_GUID* guid, UINTN instance,
                                            EFI_PEI_PPI_DESCRIPTOR** descriptor, void** ppi) {
  PeiCore* core = FromServices(services);
  if (core == nullptr) return EFI_INVALID_PARAMETER;
  // The arguments go on unchecked, so ppis_ decides what is acceptable. A status such as
  // EFI_NOT_FOUND is an ordinary answer to a lookup and leaves no refusal.
  const EFI_STATUS status = core->ppis_.Locate(guid, instance, descriptor, ppi);
  if (status == EFI_INVALID_PARAMETER) core->ReportRefusal("LocatePpi", status);
  return status;
}

EFI_STATUS EFIAPI PeiCore::NotifyPpiService(PeiServicesPtr services, const EFI_PEI_NOTIFY_DESCRIPTOR* list) {
  PeiCore* core = FromServices(services);
  if (core == nullptr) return EFI_INVALID_PARAMETER;
  const EFI_STATUS status = core->ppis_.Notify(list, Caller::Module);
  if (status == EFI_INVALID_PARAMETER) core->ReportRefusal("NotifyPpi", status);
  return status;
}

EFI_STATUS EFIAPI PeiCore::GetBootModeService(PeiServicesPtr services, EFI_BOOT_MODE* mode) {
  PeiCore* core = FromServices(services);
  if (core == nullptr) return EFI_INVALID_PARAMETER;
  // No other object is called here that could test the pointer, so it is tested before the write
  // below.
  if (mode == nullptr) {
    core->ReportRefusal("GetBootMode", EFI_INVALID_PARAMETER);
    return EFI_INVALID_PARAMETER;
  }
  *mode = core->bootMode_;
  return EFI_SUCCESS;
}

EFI_STATUS EFIAPI PeiCore::GetHobListService(PeiServicesPtr services, void** hobList) {
  PeiCore* core = FromServices(services);
  if (core == nullptr) return EFI_INVALID_PARAMETER;
  if (hobList == nullptr) {
    core->ReportRefusal("GetHobList", EFI_INVALID_PARAMETER);
    return EFI_INVALID_PARAMETER;
  }
  *hobList = core->HobListStart();
  return EFI_SUCCESS;
}

EFI_STATUS EFIAPI PeiCore::CreateHobService(PeiServicesPtr services, uint16_t type, uint16_t length, void** hob) {
  PeiCore* core = FromServices(services);
  if (core == nullptr) return EFI_INVALID_PARAMETER;
  const EFI_STATUS status = core->hobs_.Create(type, length, hob);
  // *hob may be read only after success: on failure the pointer itself can be null or its target
  // unset. A failed request makes no HOB record.
  if (status == EFI_SUCCESS) {
    core->records_.hobs.push_back({reinterpret_cast<uintptr_t>(*hob), type, length});
  } else if (status == EFI_INVALID_PARAMETER) {
    // Width 6 counts the 0x prefix, so type 4 with length 24 reads CreateHob(type 0x0004, length
    // 24). The temporary string ends with this statement, so the callee must copy the text if it
    // is to keep it.
    core->ReportRefusal(fmt::format("CreateHob(type {:#06x}, length {})", type, length).c_str(), status);
  }
  return status;
}

EFI_STATUS EFIAPI PeiCore::AllocatePagesService(PeiServicesPtr services, uint32_t memoryType, UINTN pages,
                                                EFI_PHYSICAL_ADDRESS* address) {
  PeiCore* core = FromServices(services);
  if (core == nullptr) return EFI_INVALID_PARAMETER;
  const EFI_STATUS status = core->memory_.AllocatePages(memoryType, pages, address);
  core->DescribeMemory();
  // Failed requests are recorded too, with address 0 and their status. The status test must come
  // before the dereference, since address can be null when the call fails.
  core->records_.pageAllocations.push_back({status == EFI_SUCCESS ? *address : 0, pages, memoryType, status});
  if (status == EFI_INVALID_PARAMETER)
    core->ReportRefusal(fmt::format("AllocatePages(type {}, {} pages)", memoryType, pages).c_str(), status);
  return status;
}

EFI_STATUS EFIAPI PeiCore::AllocatePoolService(PeiServicesPtr services, UINTN size, void** buffer) {
  PeiCore* core = FromServices(services);
  if (core == nullptr) return EFI_INVALID_PARAMETER;
  const EFI_STATUS status = core->memory_.AllocatePool(size, buffer);
  core->DescribeMemory();
  // As with pages, *buffer is read after success alone, and 0 marks a failed request.
  core->records_.pool.push_back({status == EFI_SUCCESS ? reinterpret_cast<uintptr_t>(*buffer) : 0, size, status});
  if (status == EFI_INVALID_PARAMETER) core->ReportRefusal("AllocatePool", status);
  return status;
}

EFI_STATUS EFIAPI PeiCore::FreePagesService(PeiServicesPtr services, EFI_PHYSICAL_ADDRESS address, UINTN pages) {
  PeiCore* core = FromServices(services);
  if (core == nullptr) return EFI_INVALID_PARAMETER;
  const EFI_STATUS status = core->memory_.FreePages(address, pages);
  core->records_.pageReleases.push_back({address, pages, status});
  // Unlike the allocation services, which report only EFI_INVALID_PARAMETER, this one reports any
  // failed release, for example as FreePages(0x1000, 2 pages).
  if (status != EFI_SUCCESS)
    core->ReportRefusal(fmt::format("FreePages({:#x}, {} pages)", address, pages).c_str(), status);
  return status;
}

}  // namespace platform
