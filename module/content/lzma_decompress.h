// Decoding of a .lzma payload (13-byte header, raw LZMA1 stream) into a caller buffer of the size
// its header states.
#pragma once

#include "module/pi/efi_types.h"

// The output must hold the low 32 bits of the header's uncompressed size; scratch is the
// caller's 64 KiB. EFI_INVALID_PARAMETER for any decoding failure; the output may then hold part
// of the data.
EFI_STATUS LzmaDecompress(const void* payload, UINTN payloadSize, void* output, void* scratch);
