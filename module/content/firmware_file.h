// Files of the firmware volume that holds this module, found through the PEI core's
// firmware-volume PPI and the module volume record that BootFlow published.
#pragma once

#include "module/pi/efi_types.h"

// The payload of the first section of the file named fileGuid: success with *data and *size set,
// or EFI_NOT_FOUND with both untouched (no firmware-volume PPI, no module volume record, no such
// file, or a file without a raw section).
EFI_STATUS ReadFirmwareFile(EFI_GUID fileGuid, void** data, uint32_t* size);
