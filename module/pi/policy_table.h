// The silicon policy tables as the silicon code lays them out and publishes them, and the catalogue
// of every block this module touches. The silicon code owns the tables; this module only finds
// blocks and overwrites fields inside them.
#pragma once

#include "module/pi/efi_types.h"
#include "module/pi/hob.h"

// The interface of PreMemPolicyPpi and PostMemPolicyPpi points at the first byte of one of these.
struct PolicyTable {
  EFI_HOB_GUID_TYPE Header;  // Header.HobLength: length of the whole table; the lookup stops there
  uint8_t SiliconHeader[6];
  uint16_t BlockCount;
  uint8_t SiliconHeaderTail[4];
};
static_assert(sizeof(PolicyTable) == 36);
static_assert(offsetof(PolicyTable, BlockCount) == 0x1E);

// Blocks follow the table header and each other without gaps.
struct ConfigBlock {
  EFI_HOB_GUID_TYPE Header;  // Header.HobLength: size of the block, header included; Header.Name: its GUID
  uint8_t SiliconHeader[4];
};
static_assert(sizeof(ConfigBlock) == 0x1C);
static_assert(offsetof(ConfigBlock, Header.Name) == 0x08);

// Every field offset in the policy code counts from the block start, so the first data byte is here.
inline constexpr UINTN ConfigBlockDataOffset = sizeof(ConfigBlock);

// ---- Block GUIDs ----
inline constexpr EFI_GUID PchRootPortBlockGuid = MakeGuid("0A53B507-988B-475C-BF76-33DE106D9484");
inline constexpr EFI_GUID PchGeneralBlockGuid = MakeGuid("93826157-DC85-4E34-AED9-6EA10DF9E3A7");
inline constexpr EFI_GUID PchSeriesPortBlockGuid = MakeGuid("F5F87B4F-CC3C-408D-89E3-61C59C5407C4");
inline constexpr EFI_GUID PchFlagSetBlockGuid = MakeGuid("43B6F112-3851-4DDC-81B9-E45A2B0EB325");
inline constexpr EFI_GUID PchPinPortBlockGuid = MakeGuid("B2DA9CCD-6A8C-4BB6-B3E6-CDFBB7668BDE");
inline constexpr EFI_GUID PchPortSummaryBlockGuid = MakeGuid("B3A61210-1CD3-4797-8EE6-D3429C4F17BD");
inline constexpr EFI_GUID PchPadSelectBlockGuid = MakeGuid("6CC06EBF-0D34-4340-BC16-DA09E5783ADB");
inline constexpr EFI_GUID PchHdaBlockGuid = MakeGuid("7EB3CE7E-82E0-4CD7-BDE5-B2BF4E91C34C");
inline constexpr EFI_GUID PchLevelsBlockGuid = MakeGuid("4416506D-1197-4722-A5B4-4611F9239EAE");
inline constexpr EFI_GUID PchMaskValueBlockGuid = MakeGuid("68EE8BD4-05F2-4656-AEE4-AD10C722C34F");
inline constexpr EFI_GUID PchStrapBlockGuid = MakeGuid("8A838E0A-A639-46F0-A9CE-70C485FBA80D");
inline constexpr EFI_GUID PchModeBlockGuid = MakeGuid("2873D0F1-00F6-40AB-AC36-9A68BA873E6C");
inline constexpr EFI_GUID PchEmmcBlockGuid = MakeGuid("E0C6FB5D-5696-47F3-84E8-CC6C68A4B21D");
inline constexpr EFI_GUID PchTuningBlockGuid = MakeGuid("D6A3038E-50AE-44B0-93E2-F793F5905027");
inline constexpr EFI_GUID PchPadPairBlockGuid = MakeGuid("E53EBEF7-103D-4A70-9B6A-73EE5F4C8DF5");
inline constexpr EFI_GUID PchBoardMapBlockGuid = MakeGuid("576C1134-2E0C-CB7D-CD3F-AC682DAED3F2");
inline constexpr EFI_GUID PchSwitchBlockAGuid = MakeGuid("6ED94C8C-25F7-4686-B246-CA4DE2954B5D");
inline constexpr EFI_GUID PchSwitchBlockBGuid = MakeGuid("4B2DE99E-7517-4D04-8C02-F11A592B142F");
inline constexpr EFI_GUID PchSwitchBlockCGuid = MakeGuid("0E9259B8-3DDE-40C7-AA5F-94829A868FAF");
inline constexpr EFI_GUID PchSwitchBlockDGuid = MakeGuid("42C4D7F3-981D-4475-A2AE-ADCDD5CE871E");
inline constexpr EFI_GUID PchSwitchBlockEGuid = MakeGuid("3AF25C55-76B4-4367-85EF-9D512F2F8FA7");
inline constexpr EFI_GUID PchSwitchBlockFGuid = MakeGuid("60FBF3B8-96D4-4187-849E-AAF75C4BE1E3");
inline constexpr EFI_GUID PchSwitchBlockGGuid = MakeGuid("2474DCB8-4BB4-49DA-8783-7CD3D385FF07");
inline constexpr EFI_GUID PchInterruptBlockGuid = MakeGuid("09A2B815-BE29-45EF-BFBF-58EAAC5E2978");
inline constexpr EFI_GUID PchFlashProtectBlockGuid = MakeGuid("D0F71512-9E32-4CC9-A5A3-AD679A0667B8");
inline constexpr EFI_GUID SaGraphicsBlockGuid = MakeGuid("04249AC0-0088-439F-A74E-A7042A062F5D");
inline constexpr EFI_GUID SaSwitchBlockGuid = MakeGuid("53E0EF18-B8A8-4795-A66D-E4772CC3AE82");
inline constexpr EFI_GUID SaOptionBlockGuid = MakeGuid("3B6D998E-8B6E-4F53-BE41-074195538AAF");
inline constexpr EFI_GUID CpuOptionBlockGuid = MakeGuid("48C3AAC9-D66C-42E4-9B1D-39045F465341");
inline constexpr EFI_GUID CpuPowerMgmtBlockGuid = MakeGuid("A021E31D-7C14-47DA-B5EC-CABB4D76EDC8");
inline constexpr EFI_GUID CpuRatioBlockGuid = MakeGuid("562FA1C8-55EE-4E2F-91CA-8D8450032F0E");
inline constexpr EFI_GUID CpuDomainBlockGuid = MakeGuid("254766C9-929D-4EAC-9EEC-DFA20244B5EA");
inline constexpr EFI_GUID CpuPowerLimitBlockGuid = MakeGuid("04E7F850-19B5-47BA-9D28-B1E75E1F4853");
inline constexpr EFI_GUID CpuPerThreadMemoryBlockGuid = MakeGuid("D4DBA957-0D9C-4AF2-9D40-35A844E493AD");
inline constexpr EFI_GUID CpuFeatureBlockGuid = MakeGuid("5161ED3D-90BF-436F-B833-D71789B348C1");
inline constexpr EFI_GUID MeOptionBlockGuid = MakeGuid("9BAD5628-657B-48E3-B111-C3B9EBEAEE17");
inline constexpr EFI_GUID SiOptionBlockGuid = MakeGuid("4ED6D282-22F3-4FE1-A661-061A973859D8");
inline constexpr EFI_GUID EcServiceBlockGuid = MakeGuid("762F9DDB-1C89-4612-846B-EEDC8F622545");
inline constexpr EFI_GUID PreMemFeatureBlockGuid = MakeGuid("0FD5C346-8260-4067-9469-CF9168A34290");
inline constexpr EFI_GUID PreMemHdaBlockGuid = MakeGuid("D38F1E2B-21B3-43D1-9FA8-A5E178731E88");
inline constexpr EFI_GUID DebugEnableBlockGuid = MakeGuid("B94C004C-A0AB-40F0-9B61-0B2588BEFDC6");
inline constexpr EFI_GUID TraceHub0BlockGuid = MakeGuid("F2E17477-93F3-430D-9E08-3CCC6E2F6C4B");
inline constexpr EFI_GUID TraceHub1BlockGuid = MakeGuid("08456C11-DB85-4914-8D1A-E5AC6437E896");

// ---- Catalogue ----
enum class PolicyStage : uint8_t { PreMem, PostMem };

// Blocks are named by their place in the catalogue wherever code names them as data (mapping rows,
// domain descriptions): an index stays a constant expression under every compiler mode, where the
// address of a GUID compared with another address does not.
enum ConfigBlockId : uint8_t {
  PchRootPortBlockId,
  PchGeneralBlockId,
  PchSeriesPortBlockId,
  PchFlagSetBlockId,
  PchPinPortBlockId,
  PchPortSummaryBlockId,
  PchPadSelectBlockId,
  PchHdaBlockId,
  PchLevelsBlockId,
  PchMaskValueBlockId,
  PchStrapBlockId,
  PchModeBlockId,
  PchEmmcBlockId,
  PchTuningBlockId,
  PchPadPairBlockId,
  PchBoardMapBlockId,
  PchSwitchBlockAId,
  PchSwitchBlockBId,
  PchSwitchBlockCId,
  PchSwitchBlockDId,
  PchSwitchBlockEId,
  PchSwitchBlockFId,
  PchSwitchBlockGId,
  PchInterruptBlockId,
  PchFlashProtectBlockId,
  SaGraphicsBlockId,
  SaSwitchBlockId,
  SaOptionBlockId,
  CpuOptionBlockId,
  CpuPowerMgmtBlockId,
  CpuRatioBlockId,
  CpuDomainBlockId,
  CpuPowerLimitBlockId,
  CpuPerThreadMemoryBlockId,
  CpuFeatureBlockId,
  MeOptionBlockId,
  SiOptionBlockId,
  EcServiceBlockId,
  PreMemFeatureBlockId,
  PreMemHdaBlockId,
  DebugEnableBlockId,
  TraceHub0BlockId,
  TraceHub1BlockId,
  ConfigBlockIdCount,
};

struct ConfigBlockInfo {
  ConfigBlockId Id;
  const char* Name;
  const EFI_GUID* Guid;
  PolicyStage Table;  // the table the block is looked up in
  uint16_t Size;      // header included, as the silicon code creates and records it
};

// Sizes: each block reaches at least one byte past the highest field any policy step writes or reads
// in it (rounded up to whole dwords); the comments name that field where it is not the last dword.
inline constexpr ConfigBlockInfo ConfigBlockCatalogue[] = {
    {PchRootPortBlockId, "PchRootPortBlock", &PchRootPortBlockGuid, PolicyStage::PostMem, 0x4E4},  // 0x4E2: stage-2 whole-block byte
    {PchGeneralBlockId, "PchGeneralBlock", &PchGeneralBlockGuid, PolicyStage::PostMem, 0x34},  // 0x30: stage-2 dword
    {PchSeriesPortBlockId, "PchSeriesPortBlock", &PchSeriesPortBlockGuid, PolicyStage::PostMem, 0x4C},  // 0x48: flag dword
    {PchFlagSetBlockId, "PchFlagSetBlock", &PchFlagSetBlockGuid, PolicyStage::PostMem, 0x2C},  // 0x28
    {PchPinPortBlockId, "PchPinPortBlock", &PchPinPortBlockGuid, PolicyStage::PostMem, 0x98},  // 0x94
    {PchPortSummaryBlockId, "PchPortSummaryBlock", &PchPortSummaryBlockGuid, PolicyStage::PostMem, 0x20},
    {PchPadSelectBlockId, "PchPadSelectBlock", &PchPadSelectBlockGuid, PolicyStage::PostMem, 0xD0},  // 0xCF: entry 2 byte +0x14 of the 28-byte entries
    {PchHdaBlockId, "PchHdaBlock", &PchHdaBlockGuid, PolicyStage::PostMem, 0x28},
    {PchLevelsBlockId, "PchLevelsBlock", &PchLevelsBlockGuid, PolicyStage::PostMem, 0x38},  // 0x34
    {PchMaskValueBlockId, "PchMaskValueBlock", &PchMaskValueBlockGuid, PolicyStage::PostMem, 0x40},  // 0x3C
    {PchStrapBlockId, "PchStrapBlock", &PchStrapBlockGuid, PolicyStage::PostMem, 0x20},
    {PchModeBlockId, "PchModeBlock", &PchModeBlockGuid, PolicyStage::PostMem, 0x20},
    {PchEmmcBlockId, "PchEmmcBlock", &PchEmmcBlockGuid, PolicyStage::PostMem, 0x98},  // 24 dwords 0x38..0x94
    {PchTuningBlockId, "PchTuningBlock", &PchTuningBlockGuid, PolicyStage::PostMem, 0x80},  // 0x7C
    {PchPadPairBlockId, "PchPadPairBlock", &PchPadPairBlockGuid, PolicyStage::PostMem, 0x28},  // 0x24
    {PchBoardMapBlockId, "PchBoardMapBlock", &PchBoardMapBlockGuid, PolicyStage::PostMem, 0x3C},  // eight 4-byte entries from 0x1C
    {PchSwitchBlockAId, "PchSwitchBlockA", &PchSwitchBlockAGuid, PolicyStage::PostMem, 0x20},
    {PchSwitchBlockBId, "PchSwitchBlockB", &PchSwitchBlockBGuid, PolicyStage::PostMem, 0x20},
    {PchSwitchBlockCId, "PchSwitchBlockC", &PchSwitchBlockCGuid, PolicyStage::PostMem, 0x20},
    {PchSwitchBlockDId, "PchSwitchBlockD", &PchSwitchBlockDGuid, PolicyStage::PostMem, 0x20},
    {PchSwitchBlockEId, "PchSwitchBlockE", &PchSwitchBlockEGuid, PolicyStage::PostMem, 0x20},
    {PchSwitchBlockFId, "PchSwitchBlockF", &PchSwitchBlockFGuid, PolicyStage::PostMem, 0x20},
    {PchSwitchBlockGId, "PchSwitchBlockG", &PchSwitchBlockGGuid, PolicyStage::PostMem, 0x20},
    {PchInterruptBlockId, "PchInterruptBlock", &PchInterruptBlockGuid, PolicyStage::PostMem, 0x224},  // 0x220: byte after 128 entries
    {PchFlashProtectBlockId, "PchFlashProtectBlock", &PchFlashProtectBlockGuid, PolicyStage::PostMem, 0x44},
    {SaGraphicsBlockId, "SaGraphicsBlock", &SaGraphicsBlockGuid, PolicyStage::PostMem, 0x3C},  // 0x38: logo width
    {SaSwitchBlockId, "SaSwitchBlock", &SaSwitchBlockGuid, PolicyStage::PostMem, 0x20},
    {SaOptionBlockId, "SaOptionBlock", &SaOptionBlockGuid, PolicyStage::PostMem, 0x20},  // 0x1F
    {CpuOptionBlockId, "CpuOptionBlock", &CpuOptionBlockGuid, PolicyStage::PostMem, 0x2C},  // 0x28
    {CpuPowerMgmtBlockId, "CpuPowerMgmtBlock", &CpuPowerMgmtBlockGuid, PolicyStage::PostMem, 0x40},  // 0x3C
    {CpuRatioBlockId, "CpuRatioBlock", &CpuRatioBlockGuid, PolicyStage::PostMem, 0x78},  // 0x74
    {CpuDomainBlockId, "CpuDomainBlock", &CpuDomainBlockGuid, PolicyStage::PostMem, 0xDC},  // 0xDA
    {CpuPowerLimitBlockId, "CpuPowerLimitBlock", &CpuPowerLimitBlockGuid, PolicyStage::PostMem, 0x28},  // 0x24
    {CpuPerThreadMemoryBlockId, "CpuPerThreadMemoryBlock", &CpuPerThreadMemoryBlockGuid, PolicyStage::PostMem, 0x2C},  // 0x28
    {CpuFeatureBlockId, "CpuFeatureBlock", &CpuFeatureBlockGuid, PolicyStage::PostMem, 0x50},  // 0x4C
    {MeOptionBlockId, "MeOptionBlock", &MeOptionBlockGuid, PolicyStage::PostMem, 0x20},
    {SiOptionBlockId, "SiOptionBlock", &SiOptionBlockGuid, PolicyStage::PostMem, 0x30},  // 0x2C
    {EcServiceBlockId, "EcServiceBlock", &EcServiceBlockGuid, PolicyStage::PostMem, 0x54},  // 0x51
    {PreMemFeatureBlockId, "PreMemFeatureBlock", &PreMemFeatureBlockGuid, PolicyStage::PreMem, 0x28},
    {PreMemHdaBlockId, "PreMemHdaBlock", &PreMemHdaBlockGuid, PolicyStage::PreMem, 0x24},
    {DebugEnableBlockId, "DebugEnableBlock", &DebugEnableBlockGuid, PolicyStage::PreMem, 0x20},
    {TraceHub0BlockId, "TraceHub0Block", &TraceHub0BlockGuid, PolicyStage::PreMem, 0x20},
    {TraceHub1BlockId, "TraceHub1Block", &TraceHub1BlockGuid, PolicyStage::PreMem, 0x20},
};

inline constexpr UINTN ConfigBlockCatalogueSize = sizeof(ConfigBlockCatalogue) / sizeof(ConfigBlockCatalogue[0]);

// The catalogue entry of a block, or nullptr for a GUID outside the catalogue.
constexpr const ConfigBlockInfo* FindConfigBlockInfo(const EFI_GUID& guid) {
  for (const ConfigBlockInfo& entry : ConfigBlockCatalogue) {
    const EFI_GUID& known = *entry.Guid;
    bool same = known.Data1 == guid.Data1 && known.Data2 == guid.Data2 && known.Data3 == guid.Data3;
    for (int i = 0; same && i < 8; ++i) same = known.Data4[i] == guid.Data4[i];
    if (same) return &entry;
  }
  return nullptr;
}

constexpr bool CatalogueInIdOrder() {
  if (ConfigBlockCatalogueSize != ConfigBlockIdCount) return false;
  for (UINTN i = 0; i < ConfigBlockCatalogueSize; ++i)
    if (ConfigBlockCatalogue[i].Id != i) return false;
  return true;
}
static_assert(CatalogueInIdOrder(), "ConfigBlockCatalogue[id] is the entry of block id");

constexpr const ConfigBlockInfo& CatalogueEntry(ConfigBlockId id) { return ConfigBlockCatalogue[id]; }
