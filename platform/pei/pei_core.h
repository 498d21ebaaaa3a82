// The PEI core the module runs under: temporary RAM with the services-pointer location below the
// IDT base, the services table, the PPI database with its notifications, the HOB list, pool and
// pages, the boot mode, and the stack the module runs on.
//
// Two faces. The module reaches the core only through the services table, whose EFIAPI functions
// find their PeiCore from the services-pointer location they are called with; what the module
// does there is recorded (ModuleRecords). Stand-ins for other firmware modules and the boot runner
// use the C++ members below, which are not recorded as the module's doing.
//
// Left out: the volume services (slots 14, 15) and the PCI configuration PPI (slot 25) are filled
// by whoever models volumes and PCI (SetVolumeServices, SetPciCfg); until then the volume services
// know no volume and find nothing. Every other slot the module does not use is null. AllocatePages and AllocatePool do not describe their memory with HOBs.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <type_traits>
#include <vector>

#include "module/pi/hob.h"
#include "module/pi/pei_services_table.h"
#include "platform/machine/machine.h"
#include "platform/pei/hob_list.h"
#include "platform/pei/memory_arena.h"
#include "platform/pei/module_records.h"
#include "platform/pei/module_call_guard.h"
#include "platform/pei/module_stack.h"
#include "platform/pei/pei_core_settings.h"
#include "platform/pei/ppi_database.h"
#include "platform/pei/temporary_ram.h"

namespace platform {

class PeiCore {
 public:
  static constexpr uint64_t ServicesSignature = 0x5652455320494550ull;  // "PEI SERV"
  static constexpr uint32_t ServicesRevision = (1u << 16) | 70u;       // PI 1.70

  // Binds the machine's IDT base to this core's temporary RAM.
  explicit PeiCore(Machine& machine, const PeiCoreSettings& settings = {});
  ~PeiCore();
  PeiCore(const PeiCore&) = delete;
  PeiCore& operator=(const PeiCore&) = delete;

  // The core that a services-pointer location belongs to, or nullptr when it leads to none.
  static PeiCore* FromServices(PeiServicesPtr services);
  // The core whose services-pointer location sits below the active machine's IDT base.
  static PeiCore* OfActiveMachine();

  Machine& GetMachine() const { return machine_; }

  // ---- What the module is given ----
  PeiServicesPtr ServicesLocation() const { return ram_.ServicesLocation(); }
  const EFI_PEI_SERVICES& ServicesTable() const { return services_; }
  void SetVolumeServices(decltype(EFI_PEI_SERVICES::FfsFindNextVolume) findNextVolume,
                         decltype(EFI_PEI_SERVICES::FfsFindNextFile) findNextFile);
  void SetPciCfg(EFI_PEI_PCI_CFG2_PPI* pciCfg);

  // ---- Running the module ----
  // Calls a PEIM entry point on the module stack with the services-pointer location; the module's
  // status is kept in the records.
  EFI_STATUS CallEntryPoint(EFI_PEIM_ENTRY_POINT entry, EFI_PEI_FILE_HANDLE file = nullptr);
  // The module that was last entered has returned to the dispatcher: dispatch-mode notifications
  // run for every PPI they have not yet run for.
  void Dispatch();
  // Runs f on the module stack with this core's machine active on the calling thread.
  template <typename F>
  std::invoke_result_t<F&> CallOnModuleStack(F&& f) {
    std::optional<ActiveMachineScope> scope;
    if (Machine::Active() != &machine_) scope.emplace(machine_);
    if constexpr (std::is_same_v<std::invoke_result_t<F&>, EFI_STATUS>)
      if (guard_ != nullptr) return stack_.Call([&] { return GuardedCall(f); });
    return stack_.Call(f);
  }
  // Every call into the module (each returns a status) goes through `guard` from now on (null: none).
  void SetCallGuard(ModuleCallGuard* guard) { guard_ = guard; }
  uint32_t StackSize() const { return stack_.Size(); }
  uint32_t StackHighWaterBytes() const { return stack_.HighWaterBytes(); }
  void RefillStack() { stack_.Refill(); }
  bool OnModuleStack() const { return stack_.InUse(); }

  // ---- PPIs, for stand-ins ----
  // Installs interface under guid with a descriptor the core keeps.
  [[nodiscard]] EFI_STATUS InstallPpi(const EFI_GUID& guid, void* interface);
  // The caller keeps the list alive for the rest of PEI, as with the service.
  [[nodiscard]] EFI_STATUS InstallPpiList(const EFI_PEI_PPI_DESCRIPTOR* list);
  [[nodiscard]] EFI_STATUS RegisterNotify(const EFI_PEI_NOTIFY_DESCRIPTOR* list);
  // The interface of the instance-th PPI with this GUID, or nullptr (also for an installed PPI
  // without interface: use IsInstalled to tell).
  void* FindPpi(const EFI_GUID& guid, UINTN instance = 0) const;
  bool IsInstalled(const EFI_GUID& guid) const;
  const PpiDatabase& Ppis() const { return ppis_; }

  // ---- HOBs, for stand-ins ----
  void* AddHob(uint16_t type, uint16_t length);
  // A GUID-extension HOB holding a copy of data; nullptr when it does not fit.
  EFI_HOB_GUID_TYPE* AddGuidHob(const EFI_GUID& guid, std::span<const uint8_t> data);
  EFI_HOB_GUID_TYPE* AddGuidHob(const EFI_GUID& guid, uint32_t dataSize);
  // Every HOB in list order, from the PHIT up to the end HOB (not included).
  std::vector<const EFI_HOB_GENERIC_HEADER*> Hobs() const { return hobs_.Hobs(); }
  EFI_HOB_GUID_TYPE* FindGuidHob(const EFI_GUID& guid, size_t instance = 0) const;
  void* HobListStart() const { return hobs_.HandoffTable(); }
  const HobList& Hob() const { return hobs_; }

  // ---- Memory, for stand-ins ----
  void* AllocatePool(uint32_t size);
  // The address of the pages, or 0 when they cannot be had.
  uint64_t AllocatePages(uint32_t memoryType, uint32_t pages);
  const MemoryArena& Memory() const { return memory_; }

  // ---- Boot mode and volume records ----
  EFI_BOOT_MODE BootMode() const { return bootMode_; }
  void SetBootMode(EFI_BOOT_MODE mode);
  VolumeRecord& Volume(uint32_t index) const;
  uint32_t VolumeCount() const { return ram_.VolumeRecordCount(); }
  void SetDispatchedVolume(uint32_t index);
  uint32_t DispatchedVolume() const { return ram_.Private().DispatchedVolume; }

  // ---- What the module did through the services table ----
  const ModuleRecords& Records() const { return records_; }
  std::vector<InstalledPpiRecord> ModulePpis() const;
  std::vector<RegisteredNotifyRecord> ModuleNotifications() const;

 private:
  void SealServicesTable();
  void RunNotification(const NotifyEntry& notification, const PpiEntry& ppi);
  void DescribeMemory();
  void ReportRefusal(const char* service, EFI_STATUS status) const;

  static EFI_STATUS EFIAPI InstallPpiService(PeiServicesPtr services, const EFI_PEI_PPI_DESCRIPTOR* list);
  static EFI_STATUS EFIAPI LocatePpiService(PeiServicesPtr services, const EFI_GUID* guid, UINTN instance,
                                            EFI_PEI_PPI_DESCRIPTOR** descriptor, void** ppi);
  static EFI_STATUS EFIAPI NotifyPpiService(PeiServicesPtr services, const EFI_PEI_NOTIFY_DESCRIPTOR* list);
  static EFI_STATUS EFIAPI GetBootModeService(PeiServicesPtr services, EFI_BOOT_MODE* mode);
  static EFI_STATUS EFIAPI GetHobListService(PeiServicesPtr services, void** hobList);
  static EFI_STATUS EFIAPI CreateHobService(PeiServicesPtr services, uint16_t type, uint16_t length, void** hob);
  static EFI_STATUS EFIAPI AllocatePagesService(PeiServicesPtr services, uint32_t memoryType, UINTN pages,
                                                EFI_PHYSICAL_ADDRESS* address);
  static EFI_STATUS EFIAPI AllocatePoolService(PeiServicesPtr services, UINTN size, void** buffer);
  static EFI_STATUS EFIAPI FreePagesService(PeiServicesPtr services, EFI_PHYSICAL_ADDRESS address, UINTN pages);

  template <typename F>
  EFI_STATUS GuardedCall(F& f) {
    EFI_STATUS status = AbandonedCallStatus;
    auto body = [&] { status = f(); };
    guard_->Call([](void* context) { (*static_cast<decltype(body)*>(context))(); }, &body);
    return status;
  }

  Machine& machine_;
  ModuleCallGuard* guard_ = nullptr;
  EFI_BOOT_MODE bootMode_;
  TemporaryRam ram_;
  ModuleStack stack_;
  MemoryArena memory_;
  HobList hobs_;
  PpiDatabase ppis_;
  EFI_PEI_SERVICES services_{};
  // Descriptors of the PPIs stand-ins install by GUID: the database points into them for the
  // rest of PEI, so each stays where it was made.
  struct OwnedPpi {
    EFI_PEI_PPI_DESCRIPTOR descriptor;
    EFI_GUID guid;
  };
  std::vector<std::unique_ptr<OwnedPpi>> ownedPpis_;
  ModuleRecords records_;
};

// Data area of a GUID-extension HOB.
inline uint8_t* GuidHobData(EFI_HOB_GUID_TYPE* hob) { return reinterpret_cast<uint8_t*>(hob) + GuidHobDataOffset; }
inline const uint8_t* GuidHobData(const EFI_HOB_GUID_TYPE* hob) {
  return reinterpret_cast<const uint8_t*>(hob) + GuidHobDataOffset;
}

}  // namespace platform
