#include "module/policy/graphics_policy.h"

#include "module/content/bmp_to_blt.h"
#include "module/content/firmware_file.h"
#include "module/core/pei_services.h"
#include "module/pi/boot_mode.h"
#include "module/pi/guids.h"

namespace {

bool LogoEnabled(const PolicyDomainRun& run) {
  return run.Variable(PolicyVariable::Sa)[SaSetupLogoEnableOffset] == 1;
}

uint32_t AddressOf(const void* p) { return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(p)); }

}  // namespace

EFI_STATUS ChooseGraphicsDataFile(PolicyDomainRun& run) {
  EFI_GUID name = FixedGraphicsDataFileGuid;
  if (run.Variable(PolicyVariable::Sa)[SaSetupFixedDataFileOffset] != 1) {
    // A build without the setting (or without the PCD service) names no file: the data file is
    // then absent, rather than read from address 0. Fewer than 16 bytes are no GUID either: the
    // rest of a name would come from whatever follows them.
    const PcdBytes named = PcdGetPtrBytes(GraphicsDataFilePcd);
    if (named.Bytes == nullptr || named.Size < sizeof(EFI_GUID)) return EFI_SUCCESS;
    CopyBytes(&name, named.Bytes, sizeof(EFI_GUID));
  }
  CopyBytes(&run.Context[GraphicsContextDataFileGuid], &name, sizeof(EFI_GUID));
  run.Context[GraphicsContextDataFileNamed] = 1;
  return EFI_SUCCESS;
}

EFI_STATUS ReadGraphicsFiles(PolicyDomainRun& run) {
  if (!LogoEnabled(run)) return EFI_SUCCESS;
  EFI_BOOT_MODE mode = BOOT_WITH_FULL_CONFIGURATION;
  (void)GetBootMode(&mode);

  void* data = nullptr;
  uint32_t size = 0;
  if (run.Context[GraphicsContextDataFileNamed] == 1) {
    EFI_GUID name;
    CopyBytes(&name, &run.Context[GraphicsContextDataFileGuid], sizeof(EFI_GUID));
    if (ReadFirmwareFile(name, &data, &size) != EFI_SUCCESS) data = nullptr;
  }
  // On S3 resume the graphics code restores its state without the data file.
  run.Context[GraphicsContextDataFile] = mode == BOOT_ON_S3_RESUME ? 0 : AddressOf(data);

  void* logo = nullptr;
  uint32_t logoSize = 0;
  if (ReadFirmwareFile(LogoBmpFileGuid, &logo, &logoSize) != EFI_SUCCESS) {
    logo = nullptr;
    logoSize = 0;
  }
  run.Context[GraphicsContextLogo] = AddressOf(logo);
  run.Context[GraphicsContextLogoSize] = logoSize;
  return EFI_SUCCESS;
}

EFI_STATUS ConvertLogo(PolicyDomainRun& run) {
  if (!LogoEnabled(run)) return EFI_SUCCESS;
  // The PEI core keeps pointing at the descriptor for the rest of PEI: pool, never freed.
  auto* descriptor = static_cast<EFI_PEI_PPI_DESCRIPTOR*>(AllocateZeroedPool(sizeof(EFI_PEI_PPI_DESCRIPTOR)));
  if (descriptor == nullptr) return EFI_OUT_OF_RESOURCES;
  descriptor->Flags = EFI_PEI_PPI_DESCRIPTOR_PPI | EFI_PEI_PPI_DESCRIPTOR_TERMINATE_LIST;
  descriptor->Guid = &GraphicsDataPpiGuid;
  descriptor->Ppi = reinterpret_cast<void*>(static_cast<uintptr_t>(run.Context[GraphicsContextDataFile]));
  (void)InstallPpi(descriptor);

  const void* logo = reinterpret_cast<const void*>(static_cast<uintptr_t>(run.Context[GraphicsContextLogo]));
  const uint32_t logoSize = run.Context[GraphicsContextLogoSize];
  void* blt = nullptr;
  uint32_t bltSize = 0, height = 0, width = 0;
  // The first result is not looked at beyond a buffer that was too small: a logo that cannot be
  // shown leaves whatever the conversion stored, and the boot goes on without it.
  if (BmpToBlt(logo, logoSize, &blt, &bltSize, &height, &width) == EFI_BUFFER_TOO_SMALL) {
    blt = nullptr;
    const EFI_STATUS second = BmpToBlt(logo, logoSize, &blt, &bltSize, &height, &width);
    if (EFI_ERROR(second)) return second;
  }
  run.Context[GraphicsContextBlt] = AddressOf(blt);
  run.Context[GraphicsContextBltSize] = bltSize;
  run.Context[GraphicsContextHeight] = height;
  run.Context[GraphicsContextWidth] = width;
  return EFI_SUCCESS;
}

EFI_STATUS UpdateGraphicsPolicy() { return RunPolicyDomain<GraphicsPolicyDomain>(); }
