// What counts as one field when two images of a configuration block are compared. The silicon
// code publishes no byte-by-byte layout of its blocks, so a changed byte is grouped with its
// neighbours by the shapes the board module's writes take:
//
//   1. A field the silicon defaults name (a FieldDefault entry: pointers, counts, sizes, flags) is
//      one field of its own width: it is reported whole when any of its bytes differs.
//   2. Every other changed byte belongs to the naturally aligned dword (offset a multiple of 4
//      from the block start; the first data byte, 0x1C, is one) that holds it. Within that dword
//      the field is the smallest naturally aligned unit covering all its changed bytes: a byte, the
//      low or the high word, or the whole dword. So a bit field or a byte store is a byte, a word
//      store is a word, a dword store (or two neighbouring word stores that both changed) a dword.
//   3. Where that unit would overlap a rule-1 field or run past the end of the compared bytes, each
//      changed byte is a field of its own, so that no byte is reported twice.
//
// Values are read little-endian from each image. Bytes beyond the shorter image are not compared.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "platform/firmware/policy_defaults.h"

namespace platform {

struct PolicyField {
  uint32_t offset = 0;
  uint8_t width = 1;  // 1, 2 or 4 bytes
};

// The fields in which after differs from before, by offset. layout lists the named fields of the
// block (rule 1), in any order; entries that lie outside the compared bytes are ignored.
std::vector<PolicyField> ChangedFields(std::span<const uint8_t> before, std::span<const uint8_t> after,
                                       std::span<const FieldDefault> layout);

// The named fields of a block, by its GUID: the silicon defaults' FieldDefault entries, empty for
// a GUID outside the catalogue.
std::span<const FieldDefault> BlockFieldLayout(const EFI_GUID& guid);

// The little-endian value of width bytes at offset; the caller keeps it inside bytes.
uint32_t FieldValue(std::span<const uint8_t> bytes, uint32_t offset, uint8_t width);

}  // namespace platform
