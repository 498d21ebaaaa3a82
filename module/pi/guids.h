// GUIDs of the PPIs, HOBs and variables that pass between this module and the rest of the firmware.
#pragma once

#include "module/pi/efi_types.h"

// PPIs of the PEI core and of core firmware modules.
inline constexpr EFI_GUID ReadOnlyVariable2PpiGuid = MakeGuid("2AB86EF5-ECB5-4134-B556-3854CA1FE1B4");
inline constexpr EFI_GUID PcdPpiGuid = MakeGuid("06E81C58-4AD7-44BC-8390-F10265F72480");
inline constexpr EFI_GUID PiPcdPpiGuid = MakeGuid("01F34D25-4DE2-23AD-3FF3-36353FF323F1");
inline constexpr EFI_GUID EndOfPeiPhasePpiGuid = MakeGuid("605EA650-C65C-42E1-BA80-91A52AB618C6");
inline constexpr EFI_GUID MpServicesPpiGuid = MakeGuid("EE16160A-E8BE-47A6-820A-C6900DB0250A");
inline constexpr EFI_GUID StallPpiGuid = MakeGuid("1F4C6F90-B06B-48D8-A201-BAE5F1CD7D56");

// PPIs of the silicon code and of other platform modules.
inline constexpr EFI_GUID PolicyTriggerPpiGuid = MakeGuid("F69ABF86-4048-44EF-A8EF-6C7F204AC8DA");
inline constexpr EFI_GUID PreMemPolicyPpiGuid = MakeGuid("C133FE57-17C7-4B09-8B3C-97C189D0AB8D");
inline constexpr EFI_GUID PostMemPolicyPpiGuid = MakeGuid("AEBFFA01-7EDC-49FF-8D88-CB848C5E8670");
inline constexpr EFI_GUID HookHostPpiGuid = MakeGuid("4EABCD09-43D3-4B4D-B73D-43C8D9899905");
inline constexpr EFI_GUID BoardListPpiGuid = MakeGuid("9E495A05-6AA2-4890-B5FD-3E432DC14113");
inline constexpr EFI_GUID BoardSettingPpiGuid = MakeGuid("24C4C504-FD7E-4918-817F-33929762E543");
inline constexpr EFI_GUID BoardItemPpiGuid = MakeGuid("8283427A-70E9-4B71-9B16-A619EB5AA7FF");
inline constexpr EFI_GUID FlashRegionPpiGuid = MakeGuid("DADE7CE3-6971-4B75-825E-0EE0EB17722D");
// Subsystem-ID tables that other modules hand in (subsystem_id_table.h).
inline constexpr EFI_GUID SaSsidTablePpiGuid = MakeGuid("584CC99F-4BE8-43D1-A45A-933DC39479FC");
inline constexpr EFI_GUID PchSsidTablePpiGuid = MakeGuid("38965BB5-8097-40F5-B742-8CC14A649B64");

// PPIs this module installs.
inline constexpr EFI_GUID MpReadySignalPpiGuid = MakeGuid("D570DE8C-B9C4-4FFA-ADEE-A5827CE31779");
// Its interface is the graphics data file's data, for the graphics code that follows.
inline constexpr EFI_GUID GraphicsDataPpiGuid = MakeGuid("5F252C18-1781-4290-A7B6-FD99634C6A8A");

// Firmware files of the module's own volume.
inline constexpr EFI_GUID LogoBmpFileGuid = MakeGuid("52BF7D53-79CF-4555-A517-1E8BB3042332");
// The graphics data file of boards whose SaSetup selects the fixed file; others name theirs
// through a dynamic setting.
inline constexpr EFI_GUID FixedGraphicsDataFileGuid = MakeGuid("8958D092-7B26-4E47-BB98-16AE2DC315A2");

// HOBs.
inline constexpr EFI_GUID ModuleVolumeRecordGuid = MakeGuid("A564010A-1D90-4B1C-8D10-CBBAFFB25542");
inline constexpr EFI_GUID TraceHandleHobGuid = MakeGuid("5F4CE6C1-DD52-43CC-A880-87B69460A360");
inline constexpr EFI_GUID RecoveryFixupHobGuid = MakeGuid("524ED3CA-B250-49F5-94D9-A2BAFFC70E14");
inline constexpr EFI_GUID SmramDescriptorHobGuid = MakeGuid("6DADF1D1-D4CC-4910-BB6E-82B1FD80FF3D");
inline constexpr EFI_GUID ResourceWindowHobGuid = MakeGuid("FCA74E70-F94D-4160-ADD9-FB3AE598BB33");
inline constexpr EFI_GUID GpioUnlockHobGuid = MakeGuid("A7892E49-0F9F-4166-B8D6-8A9BD98B1738");
// The same GUID names the debug record of the trace hub state: both are found by it and told apart
// by the registry's signature.
inline constexpr EFI_GUID ExtractHandlerRegistryGuid = MakeGuid("3D360939-4AEC-4FB7-9D0C-BBC808D57B21");

// GUID-defined section kinds. The LZMA announcement HOB carries this GUID as its name and as its
// data, so that later phases know a decoder for it exists.
inline constexpr EFI_GUID LzmaSectionGuid = MakeGuid("EE4E5898-3914-4259-9D6E-DC7BD79403CF");

inline constexpr EFI_GUID HashedTableHobGuid = MakeGuid("66F0C42D-0D0E-4C23-93C0-2D5295DC5E21");

inline constexpr EFI_GUID CrashLogHobGuid = MakeGuid("F3C1138E-CD89-4E20-9E68-25A67695A56B");

// The microcode step: the power HOB it publishes, the provider it asks, the microcode file of the
// microcode volume, the token space of the two patch settings, and another module's HOB whose
// first data byte it reads.
inline constexpr EFI_GUID CpuPowerInfoHobGuid = MakeGuid("E255AA36-3374-4774-8197-C74E2B06265B");
inline constexpr EFI_GUID MicrocodeProviderPpiGuid = MakeGuid("8EF84785-5962-4A29-930D-2898A7451AC0");
inline constexpr EFI_GUID MicrocodeFileGuid = MakeGuid("17088572-377F-44EF-8F4E-B09FFF46A070");
inline constexpr EFI_GUID MicrocodePcdTokenSpaceGuid = MakeGuid("AC05BF33-995A-4ED4-AAB8-EF7AE80F5CB0");
inline constexpr EFI_GUID PolicyByteHobGuid = MakeGuid("51F30CAA-6F0B-4460-8A67-9193F0F7D6F3");

// Setup variables (vendor GUIDs).
inline constexpr EFI_GUID SetupGuid = MakeGuid("EC87D643-EBA4-4BB5-A1E5-3F3E36B20DA9");
inline constexpr EFI_GUID PchSetupGuid = MakeGuid("4570B7F1-ADE8-4943-8DC3-406472842384");
inline constexpr EFI_GUID SaSetupGuid = MakeGuid("72C5E28C-7783-43A1-8767-FAD73FCCAFA4");
inline constexpr EFI_GUID CpuSetupGuid = MakeGuid("B08F97FF-E6E8-4193-A997-5E9E9B0ADB32");
inline constexpr EFI_GUID MeSetupGuid = MakeGuid("5432122D-D034-49D2-A6DE-65A829EB4C74");
inline constexpr EFI_GUID SiSetupGuid = MakeGuid("AAF8E719-48F8-4099-A6F7-645FBD694C3D");
inline constexpr EFI_GUID TraceHubDataGuid = MakeGuid("23B1D397-1EBD-40E1-8C2D-65877A570B99");
inline constexpr EFI_GUID EmmcSetupGuid = MakeGuid("01368881-C4AD-4B1D-B631-D57A8EC8DB6B");
inline constexpr EFI_GUID SioSetupGuid = MakeGuid("560BF58A-1E0D-4D7E-953F-2980A261E031");

// Names by which reports and tools show the GUIDs above.
struct KnownGuid {
  EFI_GUID Guid;
  const char* Name;
};

inline constexpr KnownGuid KnownGuids[] = {
    {ReadOnlyVariable2PpiGuid, "EFI_PEI_READ_ONLY_VARIABLE2_PPI"},
    {PcdPpiGuid, "PCD_PPI"},
    {PiPcdPpiGuid, "EFI_PEI_PCD_PPI"},
    {EndOfPeiPhasePpiGuid, "EFI_PEI_END_OF_PEI_PHASE_PPI"},
    {MpServicesPpiGuid, "EFI_PEI_MP_SERVICES_PPI"},
    {StallPpiGuid, "EFI_PEI_STALL_PPI"},
    {PolicyTriggerPpiGuid, "PolicyTriggerPpi"},
    {PreMemPolicyPpiGuid, "PreMemPolicyPpi"},
    {PostMemPolicyPpiGuid, "PostMemPolicyPpi"},
    {HookHostPpiGuid, "HookHostPpi"},
    {BoardListPpiGuid, "BoardListPpi"},
    {BoardSettingPpiGuid, "BoardSettingPpi"},
    {BoardItemPpiGuid, "BoardItemPpi"},
    {FlashRegionPpiGuid, "FlashRegionPpi"},
    {SaSsidTablePpiGuid, "SaSsidTablePpi"},
    {PchSsidTablePpiGuid, "PchSsidTablePpi"},
    {MpReadySignalPpiGuid, "MpReadySignalPpi"},
    {GraphicsDataPpiGuid, "GraphicsDataPpi"},
    {LogoBmpFileGuid, "LogoBmpFile"},
    {FixedGraphicsDataFileGuid, "GraphicsDataFile"},
    {ModuleVolumeRecordGuid, "ModuleVolumeRecord"},
    {TraceHandleHobGuid, "TraceHandleHob"},
    {RecoveryFixupHobGuid, "RecoveryFixupHob"},
    {SmramDescriptorHobGuid, "SmramDescriptorHob"},
    {ResourceWindowHobGuid, "ResourceWindowHob"},
    {GpioUnlockHobGuid, "GpioUnlockHob"},
    {ExtractHandlerRegistryGuid, "ExtractHandlerRegistry"},
    {LzmaSectionGuid, "LzmaSectionGuid"},
    {HashedTableHobGuid, "HashedTableHob"},
    {CrashLogHobGuid, "CrashLogHob"},
    {CpuPowerInfoHobGuid, "CpuPowerInfoHob"},
    {MicrocodeProviderPpiGuid, "MicrocodeProviderPpi"},
    {MicrocodeFileGuid, "MicrocodeFile"},
    {MicrocodePcdTokenSpaceGuid, "MicrocodePcdTokenSpace"},
    {PolicyByteHobGuid, "PolicyByteHob"},
    {SetupGuid, "SetupGuid"},
};
