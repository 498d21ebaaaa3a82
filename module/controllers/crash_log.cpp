#include "module/controllers/crash_log.h"

#include "module/controllers/pmc_ipc.h"
#include "module/core/hw_access.h"
#include "module/core/pei_services.h"
#include "module/pi/crash_log_hob.h"
#include "module/pi/pei_services_table.h"
#include "module/policy/policy_variables.h"

namespace {

constexpr uint64_t SramRegister(uint32_t reg) { return PciAddress(0, CrashLogSramDevice, CrashLogSramFunction, reg); }
constexpr uint32_t PciVendorIdRegister = 0x00;
constexpr uint32_t PciCommandRegister = 0x04;
constexpr uint32_t SramBarRegister = 0x10;
constexpr uint16_t PciCommandMemoryDecode = 0x0002;
constexpr uint16_t PciCommandDecodesOff = 0xFFFC;
constexpr uint32_t PageSize = 4096;

// A region kept for the HOB. Nodes live in pool that is never freed: the list only orders the
// regions between the page allocations and the HOB, which must know its size before it is made.
struct CrashLogRegionNode {
  CrashLogRegionNode* Next;
  uint16_t Offset;
  uint16_t Size;  // bytes, modulo 65536 as the descriptor's word count times 4
  EFI_PHYSICAL_ADDRESS Copy;
};
static_assert(sizeof(CrashLogRegionNode) == 16);

uint32_t Mechanism(uint64_t discovery) {
  return static_cast<uint32_t>((discovery >> CrashLogMechanismShift) & CrashLogMechanismMask);
}

// The one region of mechanism 0, as a table descriptor: offset in bits 0-15, words in bits 16-31.
uint32_t Mechanism0Descriptor(uint64_t discovery) {
  uint32_t words = static_cast<uint32_t>((discovery >> CrashLogMechanism0SizeShift) & CrashLogMechanism0SizeMask);
  if (words == 0) words = CrashLogMechanism0DefaultWords;
  const uint32_t offset = static_cast<uint32_t>(discovery >> CrashLogMechanism0OffsetShift) & 0xFFFF;
  return offset | (words << 16);
}

// Descriptors that fit in the SRAM window after the count at tableOffset. A count read from a
// log the PMC wrote while failing is not trusted to stay inside the window the BAR decodes.
uint32_t TableEntriesInWindow(uint32_t tableOffset, uint32_t count) {
  const uint32_t room = (CrashLogSramWindowSize - tableOffset - 4) / 4;
  return count < room ? count : room;
}

void DisableSram() {
  (void)PciExAnd16(SramRegister(PciCommandRegister), PciCommandDecodesOff);
  (void)PciExWrite32(SramRegister(SramBarRegister), 0);
}

}  // namespace

EFI_STATUS CrashLogDiscovery(uint64_t* discovery) {
  if (discovery == nullptr) return EFI_INVALID_PARAMETER;
  const uint32_t writeBuffer[PmcIpcBufferWords] = {};
  uint32_t readBuffer[PmcIpcBufferWords] = {};
  const EFI_STATUS status = PmcIpcCommand(PmcCrashLogDiscover, writeBuffer, readBuffer);
  if (!EFI_ERROR(status)) *discovery = readBuffer[0] | (static_cast<uint64_t>(readBuffer[1]) << 32);
  return status;
}

BOOLEAN CrashLogClearRequested(uint64_t discovery) {
  if (Mechanism(discovery) == 1 && (discovery & CrashLogMechanism1ClearAllowed) == 0) return FALSE;
  // Zero-filled, and a failed read counts as no request: a clear cannot be undone, so it needs a
  // Setup that was actually read.
  uint8_t setup[SetupSize] = {};
  UINTN size = sizeof(setup);
  if (EFI_ERROR(GetVariable(u"Setup", &SetupGuid, &size, setup))) return FALSE;
  return setup[SetupCrashLogClearOffset] == 1 ? TRUE : FALSE;
}

void CaptureCrashLog() {
  uint64_t discovery = 0;
  if (EFI_ERROR(CrashLogDiscovery(&discovery))) return;
  if ((discovery & CrashLogPresent) == 0) return;
  const uint32_t mechanism = Mechanism(discovery);
  if (mechanism == 0 && (discovery & CrashLogMechanism0Disabled) != 0) return;
  if (mechanism == 1 && (discovery & CrashLogMechanism1Disabled) != 0) return;
  if (mechanism > 1) return;
  if (PciExRead16(SramRegister(PciVendorIdRegister)) == 0xFFFF) return;

  (void)PciExWrite32(SramRegister(SramBarRegister), CrashLogSramBase);
  (void)PciExOr16(SramRegister(PciCommandRegister), PciCommandMemoryDecode);

  const uint32_t tableOffset = static_cast<uint32_t>(discovery >> CrashLogTableOffsetShift) & 0xFFFF;
  const uint32_t regions =
      mechanism == 0 ? 1 : TableEntriesInWindow(tableOffset, MemRead32(CrashLogSramBase + tableOffset));

  CrashLogRegionNode* first = nullptr;
  CrashLogRegionNode* last = nullptr;
  UINTN kept = 0;
  for (uint32_t j = 1; j <= regions; ++j) {
    auto* node = static_cast<CrashLogRegionNode*>(AllocateZeroedPool(sizeof(CrashLogRegionNode)));
    // No pool this early leaves nothing to work with: give up at once, SRAM still decoding.
    if (node == nullptr) return;
    const uint32_t descriptor =
        mechanism == 0 ? Mechanism0Descriptor(discovery) : MemRead32(CrashLogSramBase + tableOffset + 4 * j);
    node->Offset = static_cast<uint16_t>(descriptor);
    node->Size = static_cast<uint16_t>((descriptor >> 16) * 4);

    // An empty region, or one the PMC marks as not valid, carries no log.
    const uint32_t firstWord = MemRead32(CrashLogSramBase + node->Offset);
    if (firstWord == 0 || (firstWord & 0x80000000u) != 0) continue;

    if (EFI_ERROR(AllocatePages(EfiBootServicesData, (node->Size + PageSize - 1) / PageSize, &node->Copy))) {
      kept = 0;
      break;
    }
    if (last == nullptr) first = node;
    else last->Next = node;
    last = node;
    ++kept;
  }

  if (kept != 0) {
    auto* entries = static_cast<CrashLogHobEntry*>(AddGuidHob(&CrashLogHobGuid, sizeof(CrashLogHobEntry) * kept));
    if (entries == nullptr) return;
    UINTN index = 0;
    for (const CrashLogRegionNode* node = first; node != nullptr; node = node->Next, ++index) {
      entries[index].Address = node->Copy;
      entries[index].Size = node->Size;
      auto* copy = reinterpret_cast<uint32_t*>(static_cast<uintptr_t>(node->Copy));
      const uint32_t words = (node->Size + 3u) / 4u;
      for (uint32_t word = 0; word < words; ++word) copy[word] = MemRead32(CrashLogSramBase + node->Offset + 4 * word);
    }
    const uint32_t noData[PmcIpcBufferWords] = {};
    // Neither answer changes anything here: the copies are already published.
    if (mechanism == 1 && (discovery & CrashLogMechanism1Rearm) != 0) (void)PmcIpcCommand(PmcCrashLogRearm, noData, nullptr);
    if (CrashLogClearRequested(discovery)) (void)PmcIpcCommand(PmcCrashLogClear, noData, nullptr);
  }
  DisableSram();
}
