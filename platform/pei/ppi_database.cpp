/*
 * Keeps PPIs and notifications in two append-only tables and runs a callback once for each pair
 * whose GUIDs match. Installing and registering both validate the list, append it whole and then
 * deliver callback-mode pairs at once, while dispatch-mode pairs wait for the dispatcher step. All
 * deliveries meet in one function that marks the pair before running it, which is what makes
 * re-entry from callbacks harmless to the count. Pairs are named by table index, so entries must
 * not be removed or reordered.
 */
#include "platform/pei/ppi_database.h"

#include <cstring>

namespace platform {

namespace {

constexpr uint32_t NotifyModes = EFI_PEI_PPI_DESCRIPTOR_NOTIFY_CALLBACK | EFI_PEI_PPI_DESCRIPTOR_NOTIFY_DISPATCH;

bool IsLast(uint32_t flags) { return (flags & EFI_PEI_PPI_DESCRIPTOR_TERMINATE_LIST) != 0; }

}  // namespace

bool SameGuid(const EFI_GUID& a, const EFI_GUID& b) { return std::memcmp(&a, &b, sizeof(EFI_GUID)) == 0; }

PpiDatabase::PpiDatabase(uint32_t ppiCapacity, uint32_t notifyCapacity, Deliver deliver)
    : ppiCapacity_(ppiCapacity), notifyCapacity_(notifyCapacity), deliver_(std::move(deliver)) {}

// The entries keep pointers into the caller's list, so the list must outlive the database's use of
// it; the GUIDs are copied.
EFI_STATUS PpiDatabase::Install(const EFI_PEI_PPI_DESCRIPTOR* list, Caller caller) {
  if (list == nullptr) return EFI_INVALID_PARAMETER;
  const size_t room = ppiCapacity_ - ppis_.size();
  size_t count = 0;
  for (;;) {
    // Tested before the next descriptor is read, so a list without an end mark is followed no
    // further than the free room. With 126 of 128 places taken, two descriptors are read, and the
    // call fails if the second is not the last.
    if (count == room) return EFI_OUT_OF_RESOURCES;
    const auto& descriptor = list[count++];
    if ((descriptor.Flags & EFI_PEI_PPI_DESCRIPTOR_PPI) == 0 || descriptor.Guid == nullptr)
      return EFI_INVALID_PARAMETER;
    if (IsLast(descriptor.Flags)) break;
  }

  const size_t first = ppis_.size();
  for (size_t i = 0; i < count; ++i) ppis_.push_back({&list[i], *list[i].Guid, caller});
  // All new PPIs are in the table before the first callback runs, so a callback can already locate
  // later ones of the same list. Indices are used because callbacks may grow either vector.
  for (size_t ppi = first; ppi < first + count; ++ppi)
    for (size_t notification = 0; notification < notifications_.size(); ++notification)
      if (notifications_[notification].mode == EFI_PEI_PPI_DESCRIPTOR_NOTIFY_CALLBACK)
        DeliverOnce(notification, ppi);
  return EFI_SUCCESS;
}

EFI_STATUS PpiDatabase::Locate(const EFI_GUID* guid, UINTN instance, EFI_PEI_PPI_DESCRIPTOR** descriptor,
                               void** ppi) const {
  if (guid == nullptr || ppi == nullptr) return EFI_INVALID_PARAMETER;
  UINTN seen = 0;
  for (const auto& entry : ppis_) {
    if (!SameGuid(entry.guid, *guid)) continue;
    // Counts only entries of this GUID: for instance 1 the first match compares 0 and is skipped,
    // the second compares 1 and is returned.
    if (seen++ != instance) continue;
    if (descriptor != nullptr) *descriptor = const_cast<EFI_PEI_PPI_DESCRIPTOR*>(entry.descriptor);
    *ppi = entry.descriptor->Ppi;
    return EFI_SUCCESS;
  }
  return EFI_NOT_FOUND;
}

EFI_STATUS PpiDatabase::Notify(const EFI_PEI_NOTIFY_DESCRIPTOR* list, Caller caller) {
  if (list == nullptr) return EFI_INVALID_PARAMETER;
  const size_t room = notifyCapacity_ - notifications_.size();
  size_t count = 0;
  for (;;) {
    if (count == room) return EFI_OUT_OF_RESOURCES;
    const auto& descriptor = list[count++];
    const uint32_t mode = descriptor.Flags & NotifyModes;
    if ((mode != EFI_PEI_PPI_DESCRIPTOR_NOTIFY_CALLBACK && mode != EFI_PEI_PPI_DESCRIPTOR_NOTIFY_DISPATCH) ||
        (descriptor.Flags & EFI_PEI_PPI_DESCRIPTOR_PPI) != 0 || descriptor.Guid == nullptr ||
        descriptor.Notify == nullptr)
      return EFI_INVALID_PARAMETER;
    if (IsLast(descriptor.Flags)) break;
  }

  const size_t first = notifications_.size();
  for (size_t i = 0; i < count; ++i)
    notifications_.push_back(
        {&list[i], *list[i].Guid, list[i].Flags & NotifyModes, list[i].Flags, list[i].Notify, caller});
  // Only callback mode is served here; a dispatch-mode registration stays pending even if its PPI
  // is present.
  for (size_t notification = first; notification < first + count; ++notification) {
    if (notifications_[notification].mode != EFI_PEI_PPI_DESCRIPTOR_NOTIFY_CALLBACK) continue;
    for (size_t ppi = 0; ppi < ppis_.size(); ++ppi) DeliverOnce(notification, ppi);
  }
  return EFI_SUCCESS;
}

void PpiDatabase::Dispatch() {
  // Callbacks run here may install PPIs or register notifications that this same dispatcher step
  // has to serve; every pass delivers at least one new pair or ends the step.
  bool progress = true;
  // One pass is not enough when a callback for a later PPI registers a notification for PPI 0,
  // which the outer loop has already left behind.
  while (progress) {
    progress = false;
    for (size_t ppi = 0; ppi < ppis_.size(); ++ppi)
      for (size_t notification = 0; notification < notifications_.size(); ++notification)
        if (notifications_[notification].mode == EFI_PEI_PPI_DESCRIPTOR_NOTIFY_DISPATCH)
          progress |= DeliverOnce(notification, ppi);
  }
}

bool PpiDatabase::Matches(size_t notification, size_t ppi) const {
  return SameGuid(notifications_[notification].guid, ppis_[ppi].guid);
}

// The pair is marked before the callback runs, so a nested install or registration that reaches it
// again finds it taken. Pairs that do not match are never stored.
bool PpiDatabase::DeliverOnce(size_t notification, size_t ppi) {
  if (!Matches(notification, ppi) || !delivered_.insert({notification, ppi}).second) return false;
  // Copies: the callback may grow both tables.
  const NotifyEntry notify = notifications_[notification];
  const PpiEntry installed = ppis_[ppi];
  deliver_(notify, installed);
  return true;
}

}  // namespace platform
