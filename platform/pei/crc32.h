// CRC-32 as the UEFI table headers carry it (reflected polynomial 0x04C11DB7, initial and final
// value all ones).
#pragma once

#include <cstddef>
#include <cstdint>

namespace platform {

uint32_t Crc32(const void* data, size_t size);

}  // namespace platform
