/*
 * Ties temporary RAM, permanent memory, the HOB list and the PPI database into one PEI core and
 * lets a module call it through a C-style services table. The constructor links the private block
 * in temporary RAM to the table and to this object, then points the machine's IDT base at that
 * RAM. A service call travels the other way, from the services-pointer location back to its owner.
 * Calls into the module go through the module stack, with entry status and callback runs kept in
 * the records. Allocations made here end by passing the arena's bounds to the HOB list, and edits
 * to the table end by sealing it again.
 */
#include "platform/pei/pei_core.h"

#include <fmt/format.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "module/pi/status_text.h"
#include "platform/pei/crc32.h"

namespace platform {
namespace {

// Until a volume model installs its services, the core knows no volume: every search ends at once,
// as on a platform whose flash holds none the core can read.
EFI_STATUS EFIAPI NoVolumeFound(PeiServicesPtr, UINTN, EFI_PEI_FV_HANDLE* volume) {
  // A null output is told apart from an empty search, and the handle is cleared so that the caller
  // holds no stale volume.
  if (volume == nullptr) return EFI_INVALID_PARAMETER;
  *volume = nullptr;
  return EFI_NOT_FOUND;
}

EFI_STATUS EFIAPI NoFileFound(PeiServicesPtr, uint8_t, EFI_PEI_FV_HANDLE, EFI_PEI_FILE_HANDLE* file) {
  if (file == nullptr) return EFI_INVALID_PARAMETER;
  *file = nullptr;
  return EFI_NOT_FOUND;
}

}  // namespace

// Members are built in their declaration order, which this list relies on: stack_ takes its memory
// from ram_ and fills it at once, and hobs_ is laid out at the base of memory_. The min keeps the
// HOB region inside a memory smaller than the requested list. The lambda only captures this; no
// notification can run before something is installed or registered.
PeiCore::PeiCore(Machine& machine, const PeiCoreSettings& settings)
    : machine_(machine),
      bootMode_(settings.bootMode),
      ram_(settings.stackSize, settings.volumeRecordCount),
      stack_(ram_.StackBottom(), ram_.StackSize()),
      memory_(settings.memorySize, settings.hobListSize, settings.poolLimit, settings.allocationGuards),
      hobs_(memory_.Base(), std::min(settings.hobListSize, memory_.Size()), settings.bootMode),
      ppis_(settings.maxPpis, settings.maxNotifications,
            [this](const NotifyEntry& notification, const PpiEntry& ppi) { RunNotification(notification, ppi); }) {
  // FromServices accepts a location only when both of these links lead back to the same core, so
  // they are set before the IDT base makes the location reachable.
  auto& data = ram_.Private();
  data.Services = &services_;
  data.Owner = this;
  SetDispatchedVolume(settings.dispatchedVolume);

  services_.Hdr.Signature = ServicesSignature;
  services_.Hdr.Revision = ServicesRevision;
  services_.Hdr.HeaderSize = sizeof(EFI_PEI_SERVICES);
  services_.InstallPpi = InstallPpiService;
  services_.LocatePpi = LocatePpiService;
  services_.NotifyPpi = NotifyPpiService;
  services_.GetBootMode = GetBootModeService;
  services_.GetHobList = GetHobListService;
  services_.CreateHob = CreateHobService;
  services_.AllocatePages = AllocatePagesService;
  services_.AllocatePool = AllocatePoolService;
  services_.FreePages = FreePagesService;
  services_.FfsFindNextVolume = NoVolumeFound;
  services_.FfsFindNextFile = NoFileFound;
  // Sealed once the slots above are filled, since the checksum covers them; a slot changed later
  // needs another seal.
  SealServicesTable();

  DescribeMemory();
  machine_.SetIdtBase(ram_.IdtBase());
}

// The base is cleared only while it is still this core's, so another core bound to the same
// machine meanwhile keeps its own.
PeiCore::~PeiCore() {
  // A machine that outlives its core must not lead the module to freed memory.
  if (machine_.IdtBase() == ram_.IdtBase()) machine_.SetIdtBase(0);
  ram_.Private().Signature = 0;
}

// Treats the location as the start of the private data block and so reads beyond the pointer
// itself: a non-null argument must lead to readable memory of that size.
PeiCore* PeiCore::FromServices(PeiServicesPtr services) {
  if (services == nullptr) return nullptr;
  const auto* data = reinterpret_cast<const PeiCorePrivateData*>(services);
  if (data->Signature != PeiCorePrivateSignature || data->Owner == nullptr) return nullptr;
  auto* core = static_cast<PeiCore*>(data->Owner);
  // The round trip rejects a copy of the block at another address, whose Owner would still name a
  // live core, and a location whose table pointer has been redirected.
  return core->ServicesLocation() == services && *services == &core->services_ ? core : nullptr;
}

// The location is stored in the four bytes just below the IDT base: with a base of 0x1004 it is
// read from 0x1000. A base under 4, including the cleared value 0, has no room for it and would
// wrap around.
PeiCore* PeiCore::OfActiveMachine() {
  const Machine* machine = Machine::Active();
  if (machine == nullptr || machine->IdtBase() < sizeof(uint32_t)) return nullptr;
  uint32_t location;
  std::memcpy(&location, reinterpret_cast<const void*>(machine->IdtBase() - sizeof(uint32_t)), sizeof(location));
  return FromServices(reinterpret_cast<PeiServicesPtr>(location));
}

// The CRC field lies inside the range it covers, so it must be zero while the sum is taken.
// Whoever verifies the table has to zero it in the same way.
void PeiCore::SealServicesTable() {
  services_.Hdr.CRC32 = 0;
  services_.Hdr.CRC32 = Crc32(&services_, services_.Hdr.HeaderSize);
}

void PeiCore::SetVolumeServices(decltype(EFI_PEI_SERVICES::FfsFindNextVolume) findNextVolume,
                                decltype(EFI_PEI_SERVICES::FfsFindNextFile) findNextFile) {
  services_.FfsFindNextVolume = findNextVolume;
  services_.FfsFindNextFile = findNextFile;
  SealServicesTable();
}

void PeiCore::SetPciCfg(EFI_PEI_PCI_CFG2_PPI* pciCfg) {
  services_.PciCfg = pciCfg;
  SealServicesTable();
}

// The status is stored only after the entry point returns, so an exception leaves the earlier
// value in place; a second call overwrites the first one's status.
EFI_STATUS PeiCore::CallEntryPoint(EFI_PEIM_ENTRY_POINT entry, EFI_PEI_FILE_HANDLE file) {
  const EFI_STATUS status = CallOnModuleStack([&] { return entry(file, ServicesLocation()); });
  records_.entryStatus = status;
  return status;
}

void PeiCore::Dispatch() { ppis_.Dispatch(); }

// Called by the database for each delivery, whichever side triggered it. What decides on recording
// is who registered the notification, not who installed the PPI, so a module callback set off by a
// platform PPI is recorded too.
void PeiCore::RunNotification(const NotifyEntry& notification, const PpiEntry& ppi) {
  const EFI_PEI_NOTIFY_DESCRIPTOR* descriptor = notification.descriptor;
  void* interface = ppi.descriptor->Ppi;
  // Recorded before it runs, so that callbacks it sets off come after it in the record.
  std::optional<size_t> record;
  if (notification.caller == Caller::Module) {
    // An index rather than a reference: the callback may cause nested runs that append to the
    // vector and move its elements.
    record = records_.callbacks.size();
    records_.callbacks.push_back(
        {reinterpret_cast<uintptr_t>(descriptor->Notify), ppi.guid, notification.mode, EFI_SUCCESS});
  }
  const EFI_STATUS status =
      CallOnModuleStack([&] { return descriptor->Notify(ServicesLocation(), descriptor, interface); });
  if (record) records_.callbacks[*record].status = status;
}

// ---- Platform side ----

EFI_STATUS PeiCore::InstallPpi(const EFI_GUID& guid, void* interface) {
  // The descriptor points at the GUID in the same object, and the database keeps a pointer to the
  // descriptor. A heap object of its own keeps both addresses fixed when ownedPpis_ grows,
  // including when a callback run by the install below calls this method again.
  auto owned = std::make_unique<OwnedPpi>();
  owned->guid = guid;
  owned->descriptor = {EFI_PEI_PPI_DESCRIPTOR_PPI | EFI_PEI_PPI_DESCRIPTOR_TERMINATE_LIST, &owned->guid, interface};
  const EFI_PEI_PPI_DESCRIPTOR* descriptor = &owned->descriptor;
  ownedPpis_.push_back(std::move(owned));
  return ppis_.Install(descriptor, Caller::Platform);
}

EFI_STATUS PeiCore::InstallPpiList(const EFI_PEI_PPI_DESCRIPTOR* list) { return ppis_.Install(list, Caller::Platform); }

EFI_STATUS PeiCore::RegisterNotify(const EFI_PEI_NOTIFY_DESCRIPTOR* list) {
  return ppis_.Notify(list, Caller::Platform);
}

void* PeiCore::FindPpi(const EFI_GUID& guid, UINTN instance) const {
  void* interface = nullptr;
  return ppis_.Locate(&guid, instance, nullptr, &interface) == EFI_SUCCESS ? interface : nullptr;
}

bool PeiCore::IsInstalled(const EFI_GUID& guid) const {
  void* interface = nullptr;
  return ppis_.Locate(&guid, 0, nullptr, &interface) == EFI_SUCCESS;
}

void* PeiCore::AddHob(uint16_t type, uint16_t length) {
  void* hob = nullptr;
  return hobs_.Create(type, length, &hob) == EFI_SUCCESS ? hob : nullptr;
}

// Fills in the header and name only; the data area is left for the caller to write. The bound is
// checked before the sum is narrowed to 16 bits, where a dataSize of 0x10000 would wrap to a HOB
// with no data at all.
EFI_HOB_GUID_TYPE* PeiCore::AddGuidHob(const EFI_GUID& guid, uint32_t dataSize) {
  if (dataSize > GuidHobMaxDataSize) return nullptr;
  auto* hob = static_cast<EFI_HOB_GUID_TYPE*>(
      AddHob(EFI_HOB_TYPE_GUID_EXTENSION, static_cast<uint16_t>(GuidHobDataOffset + dataSize)));
  if (hob != nullptr) hob->Name = guid;
  return hob;
}

EFI_HOB_GUID_TYPE* PeiCore::AddGuidHob(const EFI_GUID& guid, std::span<const uint8_t> data) {
  if (data.size() > GuidHobMaxDataSize) return nullptr;
  EFI_HOB_GUID_TYPE* hob = AddGuidHob(guid, static_cast<uint32_t>(data.size()));
  // An empty span may carry a null pointer, which memcpy must not be given even for zero bytes.
  if (hob != nullptr && !data.empty()) std::memcpy(GuidHobData(hob), data.data(), data.size());
  return hob;
}

// The length is checked before Name is read. The countdown runs only on a matching GUID: with
// instance 1 the first match lowers it to 0 and the second is returned.
EFI_HOB_GUID_TYPE* PeiCore::FindGuidHob(const EFI_GUID& guid, size_t instance) const {
  for (const auto* header : hobs_.Hobs()) {
    if (header->HobType != EFI_HOB_TYPE_GUID_EXTENSION || header->HobLength < sizeof(EFI_HOB_GUID_TYPE)) continue;
    auto* hob = reinterpret_cast<EFI_HOB_GUID_TYPE*>(const_cast<EFI_HOB_GENERIC_HEADER*>(header));
    if (SameGuid(hob->Name, guid) && instance-- == 0) return hob;
  }
  return nullptr;
}

void* PeiCore::AllocatePool(uint32_t size) {
  void* buffer = nullptr;
  const EFI_STATUS status = memory_.AllocatePool(size, &buffer);
  // Done whether or not the request succeeded, so the HOB list's free range follows the arena
  // before the caller looks at it.
  DescribeMemory();
  return status == EFI_SUCCESS ? buffer : nullptr;
}

uint64_t PeiCore::AllocatePages(uint32_t memoryType, uint32_t pages) {
  EFI_PHYSICAL_ADDRESS address = 0;
  const EFI_STATUS status = memory_.AllocatePages(memoryType, pages, &address);
  DescribeMemory();
  return status == EFI_SUCCESS ? address : 0;
}

void PeiCore::DescribeMemory() {
  hobs_.DescribeMemory(memory_.Bottom(), memory_.Top(), memory_.FreeBottom(), memory_.FreeTop());
}

// The mode is held twice, here for the C++ side and in the HOB list for whoever reads it there;
// both must change together.
void PeiCore::SetBootMode(EFI_BOOT_MODE mode) {
  bootMode_ = mode;
  hobs_.SetBootMode(mode);
}

VolumeRecord& PeiCore::Volume(uint32_t index) const {
  if (index >= ram_.VolumeRecordCount()) {
    std::fprintf(stderr, "PeiCore: volume record %u of %u asked for\n", index, ram_.VolumeRecordCount());
    std::abort();
  }
  return ram_.VolumeRecords()[index];
}

void PeiCore::SetDispatchedVolume(uint32_t index) {
  // Left as asked even when out of range: a scenario may lead the module past the records.
  ram_.Private().DispatchedVolume = index;
}

// The GUID is the copy taken at installation, while the interface is read from the descriptor at
// the time of this call.
std::vector<InstalledPpiRecord> PeiCore::ModulePpis() const {
  std::vector<InstalledPpiRecord> result;
  for (const auto& entry : ppis_.Ppis())
    if (entry.caller == Caller::Module)
      result.push_back({entry.guid, reinterpret_cast<uintptr_t>(entry.descriptor),
                        reinterpret_cast<uintptr_t>(entry.descriptor->Ppi)});
  return result;
}

std::vector<RegisteredNotifyRecord> PeiCore::ModuleNotifications() const {
  std::vector<RegisteredNotifyRecord> result;
  for (const auto& entry : ppis_.Notifications())
    if (entry.caller == Caller::Module)
      result.push_back({entry.guid, entry.flags, reinterpret_cast<uintptr_t>(entry.callback)});
  return result;
}

// A status without a known text is shown as eight hex digits, so 0x1234 appears as 00001234.
void PeiCore::ReportRefusal(const char* service, EFI_STATUS status) const {
  const char* text = StatusText(status);
  machine_.GuestErrors().Report(
      fmt::format("PEI core: {} refused: {}", service, text != nullptr ? text : fmt::format("{:08X}", status)));
}

}  // namespace platform
