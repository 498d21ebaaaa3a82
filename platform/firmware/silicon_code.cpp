/*
 * Lays the default policy blocks out as two contiguous tables in PEI pool memory, applies the
 * board's presets and publishes the tables as PPIs. BuildTables comes first: it records the core,
 * registers this object for it and notes where each block went, and the installs, lookups and
 * snapshots all rest on that. Installing the trigger then lets the module call back into the
 * static gate, which finds its object through the registry shared by all instances. Once the
 * module has updated the tables, UseEcService follows the routine address found in the EC block
 * and logs each call.
 */
#include "platform/firmware/silicon_code.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>

#include "module/pi/ec_service.h"
#include "module/pi/guids.h"

namespace platform {
namespace {

// The gate has no arguments, so it finds its silicon code through the PEI core of the machine
// that is running the module.
std::mutex registryMutex;
std::map<const PeiCore*, SiliconCode*>& Registry() {
  // Created on first use and shared by every instance, so callers hold registryMutex for as long
  // as they use the map or an iterator into it.
  static std::map<const PeiCore*, SiliconCode*> registry;
  return registry;
}

void PutLe(uint8_t* at, unsigned width, uint32_t value) {
  // Writes the least significant byte first and needs no alignment: width 2 with value 0x1234
  // stores 0x34, then 0x12. Value bits above the width are dropped.
  for (unsigned i = 0; i < width; ++i) at[i] = static_cast<uint8_t>(value >> (8 * i));
}

const EFI_GUID& TableName(PolicyStage stage) {
  return stage == PolicyStage::PreMem ? PreMemPolicyPpiGuid : PostMemPolicyPpiGuid;
}

// Bytes of the table header that belong to the silicon code alone: a revision and, at 0x20, the
// size it allocated for the table.
constexpr size_t TableRevisionOffset = 0x18;
constexpr size_t TableAllocatedSizeOffset = 0x20;

}  // namespace

SiliconCodeSettings SiliconCodeSettings::FromBoard(const BoardDescription& board) {
  SiliconCodeSettings settings;
  settings.triggerStatus = board.triggerStatus;
  settings.presets = board.policyPresets;
  settings.ecCalls = board.ecCalls;
  settings.installPreMemPolicyPpi = !board.IsAbsent(StandInId::PreMemPolicyPpi);
  settings.installPostMemPolicyPpi = !board.IsAbsent(StandInId::PostMemPolicyPpi);
  settings.installPolicyTriggerPpi = !board.IsAbsent(StandInId::PolicyTriggerPpi);
  return settings;
}

SiliconCode::SiliconCode(SiliconCodeSettings settings) : settings_(settings) {
  trigger_.UpdateAllowed = UpdateAllowed;
}

SiliconCode::~SiliconCode() {
  std::lock_guard lock(registryMutex);
  auto it = Registry().find(core_);
  // Another instance may since have registered itself for the same core, so the entry is erased
  // only if it still points here. An object that never built tables has a null core_ and finds
  // nothing.
  if (it != Registry().end() && it->second == this) Registry().erase(it);
}

EFI_STATUS SiliconCode::BuildTable(PolicyStage stage, BuiltTable& table) {
  const std::vector<PolicyBlockImage> images = DefaultBlockImages(stage);
  uint32_t length = sizeof(PolicyTable);
  for (const PolicyBlockImage& image : images) length += static_cast<uint32_t>(image.bytes.size());
  // Both length and count are 16-bit fields of the header.
  if (length > 0xFFFF || images.size() > 0xFFFF) return EFI_BAD_BUFFER_SIZE;

  auto* const base = static_cast<uint8_t*>(core_->AllocatePool(length));
  if (base == nullptr) return EFI_OUT_OF_RESOURCES;
  // Clearing the header alone is enough, because the block images copied in below fill the rest of
  // the allocation exactly.
  std::memset(base, 0, sizeof(PolicyTable));
  PutLe(base + offsetof(EFI_HOB_GENERIC_HEADER, HobType), 2, EFI_HOB_TYPE_GUID_EXTENSION);
  // The length covers the header and all blocks, so the whole table reads as one GUID HOB.
  PutLe(base + offsetof(EFI_HOB_GENERIC_HEADER, HobLength), 2, length);
  std::memcpy(base + offsetof(EFI_HOB_GUID_TYPE, Name), &TableName(stage), sizeof(EFI_GUID));
  PutLe(base + TableRevisionOffset, 2, SiliconBlockRevision);
  PutLe(base + offsetof(PolicyTable, BlockCount), 2, static_cast<uint32_t>(images.size()));
  PutLe(base + TableAllocatedSizeOffset, 4, length);

  table.base = base;
  table.length = length;
  table.blocks.clear();
  // Blocks are packed without gaps: if the first two were 0x30 and 0x40 bytes long, the second
  // would start 0x30 after the table header and the third 0x70 after it.
  uint32_t offset = sizeof(PolicyTable);
  for (const PolicyBlockImage& image : images) {
    std::memcpy(base + offset, image.bytes.data(), image.bytes.size());
    const ConfigBlockInfo* info = nullptr;
    for (const ConfigBlockInfo& entry : ConfigBlockCatalogue)
      if (std::memcmp(entry.Guid, &image.guid, sizeof(EFI_GUID)) == 0) info = &entry;
    // The offset and size are remembered here so that later lookups need not trust block headers,
    // which the module can rewrite.
    table.blocks.push_back({info, offset, static_cast<uint32_t>(image.bytes.size())});
    offset += static_cast<uint32_t>(image.bytes.size());
  }
  // The board's presets were checked against the catalogue and the block sizes when it was made;
  // one that still does not fit is left out rather than written past its block.
  for (const BoardDescription::PolicyPreset& preset : settings_.presets)
    for (const BuiltBlock& block : table.blocks)
      if (block.info != nullptr && preset.block == block.info->Name && preset.offset + preset.width <= block.size)
        PutLe(base + block.offset + preset.offset, preset.width, preset.value);
  return EFI_SUCCESS;
}

EFI_STATUS SiliconCode::BuildTables(PeiCore& core) {
  {
    std::lock_guard lock(registryMutex);
    // When the object moves to another core, its old entry goes first, so that a gate call on the
    // old core cannot reach it.
    if (core_ != nullptr && Registry()[core_] == this) Registry().erase(core_);
    core_ = &core;
    // Registration has to precede the trigger's installation, since the gate can be called while
    // that install is still running.
    Registry()[core_] = this;
  }
  EFI_STATUS status = BuildTable(PolicyStage::PreMem, pre_);
  // The second table is attempted only if the first succeeded. If a first build fails, at least
  // one base stays null and the install methods answer EFI_NOT_READY.
  if (status == EFI_SUCCESS) status = BuildTable(PolicyStage::PostMem, post_);
  return status;
}

bool SiliconCode::TablesBuilt() const { return core_ != nullptr && pre_.base != nullptr && post_.base != nullptr; }

EFI_STATUS SiliconCode::InstallPreMemPolicyPpi() {
  return TablesBuilt() ? core_->InstallPpi(PreMemPolicyPpiGuid, pre_.base) : EFI_NOT_READY;
}

EFI_STATUS SiliconCode::InstallPostMemPolicyPpi() {
  return TablesBuilt() ? core_->InstallPpi(PostMemPolicyPpiGuid, post_.base) : EFI_NOT_READY;
}

EFI_STATUS SiliconCode::InstallPolicyTriggerPpi() {
  // The core receives the address of a member, so this object must outlive any use of the
  // interface.
  return TablesBuilt() ? core_->InstallPpi(PolicyTriggerPpiGuid, &trigger_) : EFI_NOT_READY;
}

EFI_STATUS SiliconCode::InstallPpis() {
  if (!TablesBuilt()) return EFI_NOT_READY;
  if (settings_.installPreMemPolicyPpi) {
    const EFI_STATUS status = InstallPreMemPolicyPpi();
    if (status != EFI_SUCCESS) return status;
  }
  if (settings_.installPostMemPolicyPpi) {
    const EFI_STATUS status = InstallPostMemPolicyPpi();
    if (status != EFI_SUCCESS) return status;
  }
  // The trigger goes last because its installation starts the module's update, by which time both
  // tables must be filled and published.
  if (settings_.installPolicyTriggerPpi) return InstallPolicyTriggerPpi();
  return EFI_SUCCESS;
}

EFI_STATUS SiliconCode::Install(PeiCore& core) {
  const EFI_STATUS status = BuildTables(core);
  return status == EFI_SUCCESS ? InstallPpis() : status;
}

PolicyTable* SiliconCode::Table(PolicyStage stage) const {
  return reinterpret_cast<PolicyTable*>(TableOf(stage).base);
}

// Searches the offsets recorded at build time, pre-memory table first. The pointer leads into the
// live table, so a write through it changes what the module sees.
uint8_t* SiliconCode::BlockAt(const EFI_GUID& guid) const {
  for (const BuiltTable* table : {&pre_, &post_})
    for (const BuiltBlock& block : table->blocks)
      if (std::memcmp(block.info->Guid, &guid, sizeof(EFI_GUID)) == 0) return table->base + block.offset;
  return nullptr;
}

std::vector<PolicyBlockImage> SiliconCode::Snapshot(PolicyStage stage) const {
  const BuiltTable& table = TableOf(stage);
  std::vector<PolicyBlockImage> images;
  for (const BuiltBlock& block : table.blocks) {
    const uint8_t* const start = table.base + block.offset;
    // The bytes are copied, so later table changes do not alter a snapshot. Name and GUID come
    // from the catalogue, and the size is the one the block was built with.
    images.push_back({block.info->Name, *block.info->Guid, stage, std::vector<uint8_t>(start, start + block.size)});
  }
  return images;
}

EFI_STATUS EFIAPI SiliconCode::UpdateAllowed() {
  SiliconCode* code = nullptr;
  {
    std::lock_guard lock(registryMutex);
    const auto it = Registry().find(PeiCore::OfActiveMachine());
    if (it != Registry().end()) code = it->second;
  }
  if (code == nullptr) {
    // Only a platform wiring fault gets here: the gate was called outside the boot it belongs to.
    std::fprintf(stderr, "peisim: PolicyTriggerPpi's gate was called with no silicon code on the active PEI core\n");
    std::abort();
  }
  // Counted before the answer is given, so calls that get a refusing status are included.
  ++code->gateCalls_;
  return code->settings_.triggerStatus;
}

void SiliconCode::UseEcService() {
  const uint8_t* block = BlockAt(EcServiceBlockGuid);
  if (block == nullptr || core_ == nullptr) return;
  uint32_t address = 0;
  // The address is read from the live table at the time of use, so it is whatever the module's
  // update left there.
  std::memcpy(&address, block + EcBlockService, sizeof address);
  if (address == 0) return;
  const auto service = reinterpret_cast<EcServiceRoutine>(static_cast<uintptr_t>(address));
  for (const BoardDescription::EcCall& call : settings_.ecCalls) {
    EcServiceCall record{call};
    uint8_t result = 0xFF;
    const auto kind = static_cast<uint32_t>(call.kind);
    // The status and the result byte are recorded separately, and a failing status does not stop
    // the loop: the remaining calls are still made and logged in board order.
    record.status = core_->CallOnModuleStack([&] { return service(kind, call.byte, call.byte, &result); });
    record.result = result;
    ecCalls_.push_back(record);
  }
}

}  // namespace platform
