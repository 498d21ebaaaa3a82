/*
 * Serves variable reads from a store it refers to but does not own, so the store must outlive it.
 * The static entry point recovers the object from the interface pointer and hands over to Read,
 * which leaves through finish on each path so that the call is recorded.
 */
#include "platform/firmware/variable_ppi.h"

#include <algorithm>
#include <cstring>

#include "module/pi/guids.h"

namespace platform {

VariablePpi::VariablePpi(const VariableStore& store)
    : store_(store), block_{{GetVariable, nullptr}, Signature, this} {}

EFI_STATUS VariablePpi::Install(PeiCore& core) { return core.InstallPpi(ReadOnlyVariable2PpiGuid, &block_.ppi); }

EFI_STATUS EFIAPI VariablePpi::GetVariable(const EFI_PEI_READ_ONLY_VARIABLE2_PPI* This, const char16_t* name,
                                           const EFI_GUID* vendor, uint32_t* attributes, UINTN* size, void* data) {
  const auto* block = reinterpret_cast<const Block*>(This);
  if (block == nullptr || block->signature != Signature) return EFI_INVALID_PARAMETER;
  return block->owner->Read(name, vendor, attributes, size, data);
}

EFI_STATUS VariablePpi::Read(const char16_t* name, const EFI_GUID* vendor, uint32_t* attributes, UINTN* size,
                             void* data) {
  VariableReadRecord record;
  record.dataNull = data == nullptr;
  if (vendor != nullptr) record.vendor = *vendor;
  if (size != nullptr) record.sizeAsked = record.sizeReturned = *size;

  size_t length = 0;
  // Stops at 1025 units at the latest, so a missing terminator shows up as a length above
  // MaxNameLength; a name of exactly 1024 is still accepted.
  if (name != nullptr) {
    while (length <= MaxNameLength && name[length] != 0) ++length;
    record.name.assign(name, std::min(length, MaxNameLength));
  }

  // Must run after the last write to *size, which it copies into the record, and only once per
  // call, since it moves the record away.
  auto finish = [&](EFI_STATUS status) {
    record.status = status;
    if (size != nullptr) record.sizeReturned = *size;
    reads_.push_back(std::move(record));
    return status;
  };

  // Null data with a size of 0 is allowed: that is how a caller asks for the size needed.
  if (name == nullptr || vendor == nullptr || size == nullptr || (data == nullptr && *size != 0) ||
      length > MaxNameLength)
    return finish(EFI_INVALID_PARAMETER);

  const StoredVariable* variable = store_.Find(std::u16string_view(name, length), *vendor);
  if (variable == nullptr) return finish(EFI_NOT_FOUND);

  const UINTN needed = static_cast<UINTN>(variable->bytes.size());
  if (attributes != nullptr) *attributes = variable->attributes;
  if (*size < needed) {
    *size = needed;
    return finish(EFI_BUFFER_TOO_SMALL);
  }
  // An empty variable can succeed with null data, so the copy is skipped.
  if (needed != 0) std::memcpy(data, variable->bytes.data(), needed);
  *size = needed;
  return finish(EFI_SUCCESS);
}

}  // namespace platform
