// What the module did through the services table, kept apart from what platform code did
// through PeiCore's C++ members. Reports and tests read these; nothing in the core acts on them.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "module/pi/efi_types.h"

namespace platform {

struct CreatedHobRecord {
  uintptr_t address = 0;
  uint16_t type = 0;
  uint16_t length = 0;
};

struct InstalledPpiRecord {
  EFI_GUID guid{};
  uintptr_t descriptor = 0;
  uintptr_t interface = 0;
};

struct RegisteredNotifyRecord {
  EFI_GUID guid{};
  uint32_t flags = 0;
  uintptr_t callback = 0;
};

// A callback of a notification the module registered, in the order the core ran them.
struct CallbackRunRecord {
  uintptr_t callback = 0;
  EFI_GUID guid{};   // of the PPI that triggered it
  uint32_t mode = 0;  // EFI_PEI_PPI_DESCRIPTOR_NOTIFY_CALLBACK or _DISPATCH
  EFI_STATUS status = 0;
};

struct PageAllocationRecord {
  uint64_t address = 0;  // 0 when the request failed
  uint32_t pages = 0;
  uint32_t memoryType = 0;
  EFI_STATUS status = 0;
};

struct PageReleaseRecord {
  uint64_t address = 0;
  uint32_t pages = 0;
  EFI_STATUS status = 0;
};

struct PoolAllocationRecord {
  uintptr_t address = 0;  // 0 when the request failed
  uint32_t size = 0;
  EFI_STATUS status = 0;
};

// PPIs installed and notifications registered through the services table are read from the PPI
// database itself (PeiCore::ModulePpis, ModuleNotifications), which keeps them in their order.
struct ModuleRecords {
  std::optional<EFI_STATUS> entryStatus;  // absent until the entry point has returned
  std::vector<CreatedHobRecord> hobs;
  std::vector<CallbackRunRecord> callbacks;
  std::vector<PageAllocationRecord> pageAllocations;
  std::vector<PageReleaseRecord> pageReleases;
  std::vector<PoolAllocationRecord> pool;
};

}  // namespace platform
