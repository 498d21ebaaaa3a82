// The PEI core's PPI database and its notification rules.
//
// A PPI is found by GUID and instance (the n-th one installed with that GUID). A notification
// runs once for each PPI instance of its GUID:
// - callback mode (0x20): from inside the InstallPpi that installs the PPI, or from inside the
//   NotifyPpi that registers it when the PPI is already there;
// - dispatch mode (0x40): from Dispatch(), the point at which the module that installed the PPI
//   has returned to the dispatcher; also for PPIs that were installed before it was registered.
// Callbacks may install PPIs and register notifications themselves; each (notification, PPI)
// pair still runs once, which also bounds the work.
//
// Lists are checked whole before anything is taken: a bad descriptor anywhere leaves the
// database as it was. A descriptor must name exactly one notification mode.
#pragma once

#include <cstdint>
#include <functional>
#include <set>
#include <utility>
#include <vector>

#include "module/pi/pei_services_table.h"

namespace platform {

// Who asked: the module through the services table, or platform code through C++.
enum class Caller : uint8_t { Module, Platform };

struct PpiEntry {
  const EFI_PEI_PPI_DESCRIPTOR* descriptor = nullptr;
  EFI_GUID guid{};
  Caller caller = Caller::Platform;
};

struct NotifyEntry {
  const EFI_PEI_NOTIFY_DESCRIPTOR* descriptor = nullptr;
  EFI_GUID guid{};
  uint32_t mode = 0;  // EFI_PEI_PPI_DESCRIPTOR_NOTIFY_CALLBACK or _DISPATCH
  uint32_t flags = 0;  // as registered
  EFI_PEIM_NOTIFY_ENTRY_POINT callback = nullptr;  // as registered
  Caller caller = Caller::Platform;
};

class PpiDatabase {
 public:
  // Runs one notification for one PPI; the database has already marked the pair as delivered.
  using Deliver = std::function<void(const NotifyEntry& notification, const PpiEntry& ppi)>;

  PpiDatabase(uint32_t ppiCapacity, uint32_t notifyCapacity, Deliver deliver);

  // EFI_INVALID_PARAMETER for a null list, a descriptor without the PPI flag or with a null GUID;
  // EFI_OUT_OF_RESOURCES when the list does not end within the free capacity.
  EFI_STATUS Install(const EFI_PEI_PPI_DESCRIPTOR* list, Caller caller);
  // EFI_INVALID_PARAMETER for a null GUID or a null result; EFI_NOT_FOUND past the last
  // instance. The descriptor is handed back when asked for.
  EFI_STATUS Locate(const EFI_GUID* guid, UINTN instance, EFI_PEI_PPI_DESCRIPTOR** descriptor, void** ppi) const;
  // EFI_INVALID_PARAMETER for a null list, a descriptor with no or both modes, with the PPI flag,
  // a null GUID or a null callback; EFI_OUT_OF_RESOURCES as for Install.
  EFI_STATUS Notify(const EFI_PEI_NOTIFY_DESCRIPTOR* list, Caller caller);
  // Runs every dispatch-mode notification that has a PPI it has not yet run for.
  void Dispatch();

  const std::vector<PpiEntry>& Ppis() const { return ppis_; }
  const std::vector<NotifyEntry>& Notifications() const { return notifications_; }

 private:
  bool Matches(size_t notification, size_t ppi) const;
  // Marks and runs the pair unless it has run before.
  bool DeliverOnce(size_t notification, size_t ppi);

  uint32_t ppiCapacity_;
  uint32_t notifyCapacity_;
  Deliver deliver_;
  std::vector<PpiEntry> ppis_;
  std::vector<NotifyEntry> notifications_;
  std::set<std::pair<size_t, size_t>> delivered_;
};

bool SameGuid(const EFI_GUID& a, const EFI_GUID& b);

}  // namespace platform
