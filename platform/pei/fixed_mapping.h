// Host memory that plays the board's RAM. It is mapped at the same address in every boot where
// the host allows it, so that two boots of one board report the same addresses (the volume
// record, pointers stored in policy blocks) and a comparison shows only what a setting changed.
#pragma once

#include <cstdint>

namespace platform {

// Where the PEI core's temporary RAM and its permanent memory go when the host has them free:
// above the range an IA-32 AddressSanitizer build keeps for its shadow (0x20000000 to 0x3FFFFFFF)
// and below where executables and shared libraries are loaded.
inline constexpr uintptr_t PreferredTemporaryRamBase = 0x41000000;
inline constexpr uintptr_t PreferredPermanentMemoryBase = 0x42000000;

// Anonymous read-write pages of size bytes at the preferred address, or elsewhere when that range
// is taken (for instance by a second core alive at the same time, or a size that would reach the
// program's own image, which the kernel loads from 0x56555000). Throws std::bad_alloc when the
// host has no room for them at all.
void* MapBoardMemory(uintptr_t preferred, uint32_t size);

// The same place rule for a private copy-on-write view of the first size bytes of a file: the
// pages show the file until written, and what is written stays in this mapping.
void* MapBoardFileCopy(uintptr_t preferred, uint32_t size, int file);

// Board memory as MapBoardMemory places it, but kept by the process between boots: a boot takes
// it, and gives it back when it is done, with every page the boot touched zeroed again. The next
// boot (of any thread) then finds the pages it reads zero, at the address a fresh mapping would
// have, and pays neither the mapping nor a page fault for each page it touches again. Memory
// given back is placed before anything else is mapped, and given up where it stands in the way
// of a mapping, so a block that a fresh mapping would put elsewhere is never handed out. Throws
// std::bad_alloc as MapBoardMemory does.
void* TakeBoardMemory(uintptr_t preferred, uint32_t size);
// block and size as TakeBoardMemory gave them; protections set on pages in between are left.
void GiveBackBoardMemory(void* block, uint32_t size);
// Unmaps every block given back and not taken again: the next boot maps afresh, as the first boot
// of a process does.
void ReleaseIdleBoardMemory();

}  // namespace platform
