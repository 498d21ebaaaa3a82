// Dynamic settings. Each access locates the PPI anew. The PCD module is meant to be dispatched
// before this one, but a board whose PCD module is missing or failed must not take this module
// down with it: the accessors look at LocatePpi's status and fall back to zero.
#include "module/core/pei_services.h"
#include "module/pi/guids.h"

const PCD_PPI* GetPcdPpi() {
  void* ppi = nullptr;
  if (EFI_ERROR(LocatePpi(&PcdPpiGuid, &ppi))) return nullptr;
  return static_cast<const PCD_PPI*>(ppi);
}

const EFI_PEI_PCD_PPI* GetPiPcdPpi() {
  void* ppi = nullptr;
  if (EFI_ERROR(LocatePpi(&PiPcdPpiGuid, &ppi))) return nullptr;
  return static_cast<const EFI_PEI_PCD_PPI*>(ppi);
}

uint8_t PcdGet8(UINTN token) {
  const PCD_PPI* pcd = GetPcdPpi();
  return pcd != nullptr ? pcd->Get8(token) : 0;
}

uint16_t PcdGet16(UINTN token) {
  const PCD_PPI* pcd = GetPcdPpi();
  return pcd != nullptr ? pcd->Get16(token) : 0;
}

uint32_t PcdGet32(UINTN token) {
  const PCD_PPI* pcd = GetPcdPpi();
  return pcd != nullptr ? pcd->Get32(token) : 0;
}

uint64_t PcdGet64(UINTN token) {
  const PCD_PPI* pcd = GetPcdPpi();
  return pcd != nullptr ? pcd->Get64(token) : 0;
}

void* PcdGetPtr(UINTN token) {
  const PCD_PPI* pcd = GetPcdPpi();
  return pcd != nullptr ? pcd->GetPtr(token) : nullptr;
}

BOOLEAN PcdGetBool(UINTN token) {
  const PCD_PPI* pcd = GetPcdPpi();
  return pcd != nullptr ? pcd->GetBool(token) : FALSE;
}

UINTN PcdGetSize(UINTN token) {
  const PCD_PPI* pcd = GetPcdPpi();
  return pcd != nullptr ? pcd->GetSize(token) : 0;
}

namespace {

PcdBytes Bounded(const void* bytes, UINTN token) {
  if (bytes == nullptr) return {nullptr, 0};
  const UINTN size = PcdGetSize(token);
  if (size == 0) return {nullptr, 0};
  return {static_cast<const uint8_t*>(bytes), size};
}

}  // namespace

PcdBytes PcdGetPtrBytes(UINTN token) { return Bounded(PcdGetPtr(token), token); }

PcdBytes PcdGetTableBytes(UINTN token) {
  return Bounded(reinterpret_cast<const void*>(static_cast<uintptr_t>(PcdGet32(token))), token);
}

void PcdSet8(UINTN token, uint8_t value) {
  if (const PCD_PPI* pcd = GetPcdPpi()) (void)pcd->Set8(token, value);
}

void PcdSet32(UINTN token, uint32_t value) {
  if (const PCD_PPI* pcd = GetPcdPpi()) (void)pcd->Set32(token, value);
}

uint64_t PcdSet64Value(UINTN token, uint64_t value) {
  if (const PCD_PPI* pcd = GetPcdPpi()) (void)pcd->Set64(token, value);
  return value;
}
