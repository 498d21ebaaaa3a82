// The board's own PCI functions and the subsystem-ID tables of other modules in the --set notation:
//   pci-function:B:D.F=NAME          describes a function no model covers (or renames it), with
//                                    vendor 0x8086, device ID 0, class 0, header type 0, no list
//   pci-function:B:D.F=none          takes it off the board again
//   pci-function:B:D.F.FIELD=V       one of its registers at reset: vid, did, class (the dword at
//                                    0x08: class code and revision), header (byte 0x0E), subsystem
//                                    (0x2C), status (word 0x06) and cap-pointer (byte 0x34, or 0x14
//                                    for header type 2); status=auto and cap-pointer=auto follow the
//                                    list (the capability bit when it is not empty, its first entry)
//   pci-caps:B:D.F=OFF:ID:NEXT,...   its capability list, in any order, replacing the one before;
//                                    pci-caps:B:D.F=none empties it
//   ssid-table:sa=V@B:D.F[*N],...    the table SaSsidTablePpi hands in (ssid-table:pch= for
//                                    PchSsidTablePpi): value V for the function, N times over; the
//                                    device and function of an entry may be up to 255, as the
//                                    PPI's address form allows. ssid-table:sa=empty: no entry;
//                                    =null: the PPI with a table address of 0; =none: no PPI
//   ssid-table-end:sa=terminated|open   whether the all-ones entry follows; an open table must
//                                    hold at least the 70 entries the module reads
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/board/board_description.h"

namespace platform {

// Each makes the change after its prefix ("pci-function:", "pci-caps:", "ssid-table:",
// "ssid-table-end:"); throws InputError saying why it cannot be made (the board is then unchanged).
void ApplyPciFunctionSetting(BoardDescription& board, std::string_view change);
void ApplyPciCapabilities(BoardDescription& board, std::string_view change);
void ApplySsidTable(BoardDescription& board, std::string_view change);
void ApplySsidTableEnd(BoardDescription& board, std::string_view change);

// Why the board's functions cannot be built: one with a problem of its own, two at one location,
// or one where a device model is; nullopt when they can.
std::optional<std::string> BoardFunctionsProblem(const ChipsetSettings& chipset);

// Why a subsystem-ID table the board hands in cannot be laid out: an open one with fewer than
// SsidTableOpenMinimum entries; nullopt when both can.
std::optional<std::string> SsidTablesProblem(const BoardDescription& board);

// The entries of an open table that the module reads at most.
inline constexpr size_t SsidTableOpenMinimum = 70;

}  // namespace platform
