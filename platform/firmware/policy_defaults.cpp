#include "platform/firmware/policy_defaults.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <stdexcept>

namespace platform {
namespace {

// Fill bytes, one per domain, so that a field the update left alone is visible in a report and
// tells at a glance which silicon domain's default it is:
//   PCH 0x5C, system agent 0x5A, CPU 0xC5, ME 0x3E, SoC-wide (Si, EC) 0x51, pre-memory 0x9E.
// Fields that a consumer follows or acts on get real defaults instead of the fill: pointers and
// sizes of buffers are 0 (no buffer), counts are 0 or the length of the defaults they count, and
// flags that gate other steps take the silicon code's usual setting.
constexpr uint8_t PchFill = 0x5C;
constexpr uint8_t SaFill = 0x5A;
constexpr uint8_t CpuFill = 0xC5;
constexpr uint8_t MeFill = 0x3E;
constexpr uint8_t SiFill = 0x51;
constexpr uint8_t PreMemFill = 0x9E;

constexpr std::span<const FieldDefault> None{};

// Root-port check flag of each of the eight 44-byte entries: 0 lets the board's link check run.
constexpr FieldDefault RootPortFields[] = {
    {0x43 + 0 * 44, 1, 0}, {0x43 + 1 * 44, 1, 0}, {0x43 + 2 * 44, 1, 0}, {0x43 + 3 * 44, 1, 0},
    {0x43 + 4 * 44, 1, 0}, {0x43 + 5 * 44, 1, 0}, {0x43 + 6 * 44, 1, 0}, {0x43 + 7 * 44, 1, 0},
};

// No verb table until the audio steps hand one over.
constexpr FieldDefault HdaFields[] = {{0x20, 1, 0}, {0x24, 4, 0}};

// The PCI functions of bus 0 devices 0x13 to 0x1F that the silicon code routes interrupts for:
// byte 0 device, byte 1 function, byte 2 pin (INTA..INTD by function), byte 3 line 0xFF (not
// routed yet). The count at 0x1C says how many entries follow from 0x20.
constexpr uint32_t InterruptEntry(uint32_t device, uint32_t function) {
  return device | (function << 8) | (((function & 3) + 1) << 16) | (0xFFu << 24);
}
constexpr FieldDefault InterruptFields[] = {
    {0x1C, 1, 20},
    {0x20, 4, InterruptEntry(0x13, 0)}, {0x24, 4, InterruptEntry(0x13, 1)}, {0x28, 4, InterruptEntry(0x13, 2)},
    {0x2C, 4, InterruptEntry(0x13, 3)}, {0x30, 4, InterruptEntry(0x14, 0)}, {0x34, 4, InterruptEntry(0x14, 1)},
    {0x38, 4, InterruptEntry(0x14, 2)}, {0x3C, 4, InterruptEntry(0x14, 3)}, {0x40, 4, InterruptEntry(0x15, 0)},
    {0x44, 4, InterruptEntry(0x16, 0)}, {0x48, 4, InterruptEntry(0x17, 0)}, {0x4C, 4, InterruptEntry(0x18, 0)},
    {0x50, 4, InterruptEntry(0x18, 1)}, {0x54, 4, InterruptEntry(0x18, 2)}, {0x58, 4, InterruptEntry(0x19, 0)},
    {0x5C, 4, InterruptEntry(0x1A, 0)}, {0x60, 4, InterruptEntry(0x1C, 0)}, {0x64, 4, InterruptEntry(0x1C, 2)},
    {0x68, 4, InterruptEntry(0x1E, 0)}, {0x6C, 4, InterruptEntry(0x1F, 3)},
};

// Logo and BLT buffers, the graphics data file: none.
constexpr FieldDefault GraphicsFields[] = {{0x20, 4, 0}, {0x24, 4, 0}, {0x28, 4, 0}, {0x2C, 4, 0},
                                           {0x30, 4, 0}, {0x34, 4, 0}, {0x38, 4, 0}};

// No microcode patch yet: size 0, 64-bit address 0.
constexpr FieldDefault CpuOptionFields[] = {{0x1C, 4, 0}, {0x20, 4, 0}, {0x24, 4, 0}};

// An empty ratio list: a consumer reads only the first count entries.
constexpr FieldDefault CpuRatioFields[] = {{0x1D, 1, 0}};

// No per-thread region.
constexpr FieldDefault PerThreadFields[] = {{0x20, 4, 0}, {0x24, 4, 0}, {0x28, 4, 0}};

// No trace-hub buffer.
constexpr FieldDefault SiOptionFields[] = {{0x2C, 4, 0}};

// No EC service routine.
constexpr FieldDefault EcServiceFields[] = {{0x48, 4, 0}, {0x4C, 4, 0}};

// The feature flag (bit 0 of dword 0x24) on: the EC service block is filled and the PCH strap
// follows the flag rather than the strap register.
constexpr FieldDefault PreMemFeatureFields[] = {{0x24, 4, 0x00000001}};

// Bit 0 of byte 0x20 on: the extra verb tables of the dynamic settings are offered.
constexpr FieldDefault PreMemHdaFields[] = {{0x20, 1, 0x01}};

// Debug disabled (bits 3:0 of byte 0x1C are 0; the upper nibble keeps the fill's): no trace-hub
// buffer, so the default boot's cache map holds only the SMRAM blocks.
constexpr FieldDefault DebugEnableFields[] = {{0x1C, 1, 0x90}};

// Trace hub mode off, buffer A size index 1 (1 MiB), buffer B none; valid indices, so enabling
// debug alone shows the sizing at work.
constexpr FieldDefault TraceHubFields[] = {{0x1C, 1, 0}, {0x1D, 1, 1}, {0x1E, 1, 0}};

// In catalogue order; the sizes are the catalogue's.
constexpr BlockDefault Defaults[] = {
    {&PchRootPortBlockGuid, PchFill, RootPortFields},
    {&PchGeneralBlockGuid, PchFill, None},
    {&PchSeriesPortBlockGuid, PchFill, None},
    {&PchFlagSetBlockGuid, PchFill, None},
    {&PchPinPortBlockGuid, PchFill, None},
    {&PchPortSummaryBlockGuid, PchFill, None},
    {&PchPadSelectBlockGuid, PchFill, None},
    {&PchHdaBlockGuid, PchFill, HdaFields},
    {&PchLevelsBlockGuid, PchFill, None},
    {&PchMaskValueBlockGuid, PchFill, None},
    {&PchStrapBlockGuid, PchFill, None},
    {&PchModeBlockGuid, PchFill, None},
    {&PchEmmcBlockGuid, PchFill, None},
    {&PchTuningBlockGuid, PchFill, None},
    {&PchPadPairBlockGuid, PchFill, None},
    {&PchBoardMapBlockGuid, PchFill, None},
    {&PchSwitchBlockAGuid, PchFill, None},
    {&PchSwitchBlockBGuid, PchFill, None},
    {&PchSwitchBlockCGuid, PchFill, None},
    {&PchSwitchBlockDGuid, PchFill, None},
    {&PchSwitchBlockEGuid, PchFill, None},
    {&PchSwitchBlockFGuid, PchFill, None},
    {&PchSwitchBlockGGuid, PchFill, None},
    {&PchInterruptBlockGuid, PchFill, InterruptFields},
    // The fill leaves bits 0 and 1 of each range record's first dword clear: nothing is protected.
    {&PchFlashProtectBlockGuid, PchFill, None},
    {&SaGraphicsBlockGuid, SaFill, GraphicsFields},
    {&SaSwitchBlockGuid, SaFill, None},
    {&SaOptionBlockGuid, SaFill, None},
    {&CpuOptionBlockGuid, CpuFill, CpuOptionFields},
    {&CpuPowerMgmtBlockGuid, CpuFill, None},
    {&CpuRatioBlockGuid, CpuFill, CpuRatioFields},
    {&CpuDomainBlockGuid, CpuFill, None},
    {&CpuPowerLimitBlockGuid, CpuFill, None},
    {&CpuPerThreadMemoryBlockGuid, CpuFill, PerThreadFields},
    {&CpuFeatureBlockGuid, CpuFill, None},
    {&MeOptionBlockGuid, MeFill, None},
    {&SiOptionBlockGuid, SiFill, SiOptionFields},
    {&EcServiceBlockGuid, SiFill, EcServiceFields},
    {&PreMemFeatureBlockGuid, PreMemFill, PreMemFeatureFields},
    {&PreMemHdaBlockGuid, PreMemFill, PreMemHdaFields},
    {&DebugEnableBlockGuid, PreMemFill, DebugEnableFields},
    {&TraceHub0BlockGuid, PreMemFill, TraceHubFields},
    {&TraceHub1BlockGuid, PreMemFill, TraceHubFields},
};
static_assert(std::size(Defaults) == ConfigBlockCatalogueSize, "one default per catalogue block");

constexpr bool SameGuid(const EFI_GUID& a, const EFI_GUID& b) {
  if (a.Data1 != b.Data1 || a.Data2 != b.Data2 || a.Data3 != b.Data3) return false;
  for (int i = 0; i < 8; ++i)
    if (a.Data4[i] != b.Data4[i]) return false;
  return true;
}

constexpr bool DefaultsFollowCatalogue() {
  for (size_t i = 0; i < std::size(Defaults); ++i) {
    if (!SameGuid(*Defaults[i].guid, *ConfigBlockCatalogue[i].Guid)) return false;
    const uint16_t size = ConfigBlockCatalogue[i].Size;
    if (size < ConfigBlockDataOffset) return false;
    for (const FieldDefault& field : Defaults[i].fields)
      if (field.offset < ConfigBlockDataOffset || field.offset + field.width > size) return false;
  }
  return true;
}
static_assert(DefaultsFollowCatalogue(), "defaults in catalogue order, every field inside its block's data");

void PutLe(std::vector<uint8_t>& bytes, size_t offset, unsigned width, uint32_t value) {
  for (unsigned i = 0; i < width; ++i) bytes[offset + i] = static_cast<uint8_t>(value >> (8 * i));
}

}  // namespace

std::span<const BlockDefault> BlockDefaults() { return Defaults; }

const BlockDefault* FindBlockDefault(const EFI_GUID& guid) {
  for (const BlockDefault& entry : Defaults)
    if (SameGuid(*entry.guid, guid)) return &entry;
  return nullptr;
}

PolicyBlockImage DefaultBlockImage(const ConfigBlockInfo& block) {
  const BlockDefault* const entry = FindBlockDefault(*block.Guid);
  if (entry == nullptr) throw std::logic_error(std::string("no silicon default for ") + block.Name);

  PolicyBlockImage image{block.Name, *block.Guid, block.Table, std::vector<uint8_t>(block.Size, entry->fill)};
  std::vector<uint8_t>& bytes = image.bytes;
  std::fill(bytes.begin(), bytes.begin() + ConfigBlockDataOffset, 0);
  PutLe(bytes, offsetof(EFI_HOB_GENERIC_HEADER, HobType), 2, EFI_HOB_TYPE_GUID_EXTENSION);
  PutLe(bytes, offsetof(EFI_HOB_GENERIC_HEADER, HobLength), 2, block.Size);
  std::memcpy(&bytes[offsetof(ConfigBlock, Header.Name)], block.Guid, sizeof(EFI_GUID));
  PutLe(bytes, offsetof(ConfigBlock, SiliconHeader), 4, SiliconBlockRevision);
  for (const FieldDefault& field : entry->fields) PutLe(bytes, field.offset, field.width, field.value);
  return image;
}

std::vector<PolicyBlockImage> DefaultBlockImages(PolicyStage table) {
  std::vector<PolicyBlockImage> images;
  for (const ConfigBlockInfo& block : ConfigBlockCatalogue)
    if (block.Table == table) images.push_back(DefaultBlockImage(block));
  return images;
}

}  // namespace platform
