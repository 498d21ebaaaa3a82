// Which bytes of a policy block still hold the silicon default's fill. The silicon code lays every
// byte its defaults do not name down as one fill byte per domain (platform/firmware/policy_defaults),
// so such a byte is no value anyone chose: a report shows it as fill rather than as a number.
#pragma once

#include <cstdint>
#include <string>

#include "platform/report/model/policy_report.h"

namespace platform {

// Bit i set: byte offset + i (i below width, at most 8) of that block is one that the defaults
// fill and that the boot left as the fill. 0 for a block the report or the defaults do not know.
uint8_t PolicyFillMask(const PolicyReport& policy, PolicyStage table, const std::string& block, uint32_t offset,
                       uint8_t width);

// The same for a block's bytes as they stand.
uint8_t PolicyFillMask(const PolicyBlockReport& block, uint32_t offset, uint8_t width);

// The same for a little-endian value of width bytes (at most 8) at offset of the block of that
// GUID: the bytes that equal the block's fill where the defaults name no field.
uint8_t PolicyFillMask(const EFI_GUID& guid, uint32_t offset, uint8_t width, uint64_t value);

// "0x00__04__": a value of width bytes (at most 4) in upper-case hex, "__" for each byte that
// fillMask (bit i: byte i) marks as the fill; "fill" when every byte is. The one form in which
// every part of the report shows a policy value that may hold fill.
std::string PolicyValueText(uint32_t value, uint8_t width, uint8_t fillMask);

}  // namespace platform
