// The pad operations that the board set-up and the board policy steps use: set a pad up from a
// PadConfig record, report its set-up as one, and read its level.
#pragma once

#include "module/board/gpio_groups.h"
#include "module/board/pad_config.h"

// EFI_UNSUPPORTED for a pad that is not valid or not host-owned; EFI_INVALID_PARAMETER, before
// any write, for SCI routing without the configuration lock set to unlock (the OS's GPIO driver
// must be able to re-arm the event); EFI_UNSUPPORTED for NMI or SMI routing that the group cannot
// give, after the earlier steps have been written.
[[nodiscard]] EFI_STATUS ConfigurePad(PadRef pad, const PadConfig& config);
// Word 1 bits 22-31 keep what the caller had there.
[[nodiscard]] EFI_STATUS ReadPadConfig(PadRef pad, PadConfig* config);
// The input state (DW0 bit 1): EFI_INVALID_PARAMETER for an invalid pad, EFI_UNSUPPORTED for one
// the host does not own.
[[nodiscard]] EFI_STATUS ReadPadInput(PadRef pad, uint32_t* level);
// The driven level of an output-only pad, the input level of any other; FALSE for a pad that is
// not valid or not host-owned.
[[nodiscard]] BOOLEAN ReadPadLevel(BoardPadRef value);
