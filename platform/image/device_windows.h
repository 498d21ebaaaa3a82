// Where the simulated machine's device windows meet this process. An image boot runs in a process
// whose address space ends at 3 GiB (the ADDR_LIMIT_3GB personality): the PCI configuration
// window at 0xC0000000, the sideband, PMC and trace-hub windows near 0xFD000000 and 0xFE000000
// and the flash window below 4 GiB, microcode volume included, are then no memory of the process
// at all, so that every access the image makes there faults with its address. The board's memory
// (from 0x41000000) and the image (ImageLoadAddress) stay below.
#pragma once

#include <cstdint>

namespace platform {

inline constexpr uint32_t DeviceWindowFloor = 0xC0000000;

// True in a process whose address space ends at DeviceWindowFloor.
bool DeviceWindowsOutsideProcess();

// When this process's address space reaches past DeviceWindowFloor, runs the same program again
// (the same arguments, /proc/self/exe) with it ending there, and does not return; a forked sweep
// worker inherits the layout. Returns when the layout is right already, or with the reason when
// the program cannot be run again so.
[[nodiscard]] const char* RunWithDeviceWindowsOutsideProcess(char** argv);

// Whether an access the image made (and that faulted) belongs to the machine's memory map: any
// address from DeviceWindowFloor up, and one below that a region of the active machine decodes. A
// region below the floor over memory of this process would be no fault at all: none of the
// device models or boards here maps one there.
bool IsDeviceAddress(uint32_t address);

}  // namespace platform
