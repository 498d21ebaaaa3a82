// The silicon code's default policy: for every block of the catalogue, the values the silicon code
// puts there before the board module's update runs (the block sizes are the catalogue's). Kept as
// data so that reports can diff a boot against it.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "module/pi/efi_types.h"
#include "module/pi/policy_table.h"

namespace platform {

// One field whose default is not the block's fill byte. Width is 1, 2 or 4 bytes.
struct FieldDefault {
  uint16_t offset;
  uint8_t width;
  uint32_t value;
};

struct BlockDefault {
  const EFI_GUID* guid;
  uint8_t fill;   // every data byte (from 0x1C) that no field names
  std::span<const FieldDefault> fields;
};

// Revision the silicon code records in every block header (bytes 0x18 to 0x1B) and table header.
inline constexpr uint32_t SiliconBlockRevision = 1;

// One entry per catalogue block, in catalogue order.
std::span<const BlockDefault> BlockDefaults();

// The default of one block, or nullptr for a GUID outside the catalogue.
const BlockDefault* FindBlockDefault(const EFI_GUID& guid);

// A block as bytes, header included: what the silicon code lays down, or what a table holds now.
struct PolicyBlockImage {
  std::string name;
  EFI_GUID guid{};
  PolicyStage table = PolicyStage::PostMem;
  std::vector<uint8_t> bytes;
};

// The block exactly as the silicon code creates it.
PolicyBlockImage DefaultBlockImage(const ConfigBlockInfo& block);

// Every block of one table, in table order, as the silicon code creates them.
std::vector<PolicyBlockImage> DefaultBlockImages(PolicyStage table);

}  // namespace platform
