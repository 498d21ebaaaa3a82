// One change to a board in the --set notation:
//   NAME[OFF]=V  NAME.w[OFF]=V  NAME.d[OFF]=V   byte / 16-bit / 32-bit little-endian in a variable
//   missing:NAME  size:NAME=N                  remove a variable / set its stored size
//   pcd:TOKEN=V  pcd-bytes:TOKEN=HEX           a token's value / the bytes a pointer token points at
//   msr:INDEX=V  cpuid:LEAF.eax=V (.ebx .ecx .edx)
//   mmio8:ADDR=V  mmio16:ADDR=V  mmio32:ADDR=V  a device register preset
//   policy:BLOCK[OFF]=V  policy:BLOCK.w[OFF]=V  policy:BLOCK.d[OFF]=V   a policy block field preset
//   board-setting:N=HEX  board-setting-status:N=V  board-list-result=V  board-list-status=V
//   device:NAME=visible|hidden|absent  device:NAME.FIELD=V   chipset devices at reset (device_form.h)
//   pad:GROUP.PAD.FIELD=V                      a GPIO pad at power-on (pad_setting_form.h)
//   smram=START[@CPU]+SIZE[:STATE],...  smram=none  smram-count=N|auto   the SMRAM descriptor HOB
//   boot-mode=V  trigger-status=V  memory-size=N  absent:NAME
//   ec-command:CMD=HEX  ec-fault=F  hashed-table:OFF=HEX  hashed-table-size=N   (ec_setting_form.h)
//   pmc:discovery=V  pmc:latency-us=N  pmc:fault=none|busy|error   the PMC mailbox (crash_log_form.h)
//   crashlog-region:N=OFFSET+WORDS:FILL  crashlog-region:N=none  crashlog-table-count=N|auto
//   logo=PATH|none  graphics-data=PATH|none   the graphics files of the module's volume
//                                              (firmware_file_form.h)
//   root-port:N=LINK  root-port:N.endpoint=VID:DID  root-port:N.capabilities=LIST
//   root-port-functions=F0,...,F7              the PCI Express root ports (root_port_form.h)
//   pci-data:N=BUS:DEV.FN:A,B,C,D  pci-data:N=none  pci-data=none  pci-data-count=N|auto
//   pci-data-offset=N  pci-data-trailing=N  pci-data-signature=on|off  pci-data-file=VOLUME|none
//                                              the PCI interrupt data file (pci_interrupt_form.h)
//   pci-function:B:D.F=NAME|none  pci-function:B:D.F.FIELD=V  pci-caps:B:D.F=OFF:ID:NEXT,...
//   ssid-table:sa|pch=V@B:D.F[*N],...  ssid-table-end:sa|pch=terminated|open   (pci_function_form.h)
// NAME is a catalogue variable name or a short name of the mapping tables (Setup, Pch, Sa, Cpu,
// Me, Si). Numbers are decimal or 0x-hex; sizes and addresses (memory-size, smram, TOLUD) may end
// in K, M or G.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/board/board_description.h"

namespace platform {

// Largest stored size a variable may be given (the variable store's limit per variable).
inline constexpr uint64_t MaxVariableSize = 0x10000;
// Largest byte string a pointer token may be given.
inline constexpr uint64_t MaxPcdBytes = 0x10000;

// Applies a --set option. Throws InputError `--set "CHANGE": what is wrong`; the board is unchanged
// then.
void ApplySetOption(BoardDescription& board, const std::string& change);

// The leading word of every change but a variable write, as it is typed: "missing:", "logo=", ...
// (for completion and hints; the forms themselves are defined once, in set_option.cpp).
std::vector<std::string> SetChangeKinds();

// The same change without the option name: throws InputError `"CHANGE": what is wrong`, for
// callers that put their own location in front (the scenario loader).
void ApplyBoardChange(BoardDescription& board, std::string_view change);

}  // namespace platform
