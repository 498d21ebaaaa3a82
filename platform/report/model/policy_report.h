// The silicon policy as a boot leaves it: every block of both tables, whole (header included), as
// the silicon code will read it after the board module's update, and every field in which it
// differs from the silicon code's defaults.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "module/pi/efi_types.h"
#include "module/pi/policy_table.h"
#include "platform/report/model/code_reference.h"

namespace platform {

struct PolicyBlockReport {
  std::string name;
  EFI_GUID guid{};
  std::vector<uint8_t> bytes;  // the whole block at the end of the boot; its size is bytes.size()
  std::vector<CodeReference> codeReferences;  // dwords of bytes that hold a module function
};

// A byte range of a Setup variable that a mapping row reads into a policy field: what the row
// interpreter knows of why a field has its value.
struct PolicySourceReport {
  std::string variable;  // the variable's name, "Setup", "PchSetup", ...
  uint32_t offset = 0;
  uint8_t width = 1;     // 1, 2 or 4 bytes

  bool operator==(const PolicySourceReport&) const = default;
};

// How much of a field the board policy step writes again after the mapping rows that are its
// sources: none of it, some of its bits, or every bit, so that what the rows wrote is gone.
enum class BoardStepOverwrite : uint8_t { None, Some, All };

// One field that differs from the silicon default. Values are little-endian, width 1, 2 or 4
// bytes; offsets count from the block start, as the mapping rows do.
struct PolicyChangeReport {
  PolicyStage table = PolicyStage::PostMem;
  std::string block;
  uint32_t offset = 0;
  uint8_t width = 1;
  uint32_t before = 0;  // the silicon default
  uint32_t after = 0;   // what the boot left there
  // The Setup bytes whose mapping rows write into this field; empty where no row does (a board
  // step, a PCD or hardware value set it).
  std::vector<PolicySourceReport> sources;
  // The module function the field holds after the boot (after is then its image offset).
  std::optional<CodeReference> code;
  // For a field with sources: whether the board step, which runs after every row, overwrites it.
  BoardStepOverwrite boardStep = BoardStepOverwrite::None;
};

struct PolicyReport {
  std::vector<PolicyBlockReport> pre;   // in table order
  std::vector<PolicyBlockReport> post;  // in table order
  // Pre-memory table first, then post; blocks in table order, fields by offset.
  std::vector<PolicyChangeReport> changes;

  const std::vector<PolicyBlockReport>& Table(PolicyStage stage) const {
    return stage == PolicyStage::PreMem ? pre : post;
  }
  // The block of that name in that table, or nullptr.
  const PolicyBlockReport* FindBlock(PolicyStage stage, const std::string& name) const;
};

// "pre" or "post": the table as the report's keys name it.
const char* PolicyTableKey(PolicyStage stage);

}  // namespace platform
