// The policy platform with what the board policy steps reach besides the silicon tables: the
// chipset's GPIO pads (the audio strap), the board-setting PPI, and the PEI core's PCI
// configuration PPI in services slot 25.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "module/pi/hda_verb_table.h"
#include "module/policy/byte_fields.h"
#include "platform/devices/board_pci_function.h"
#include "platform/firmware/board_queries_ppi.h"
#include "platform/firmware/pci_cfg_ppi.h"
#include "tests/module/policy/policy_fixture.h"

namespace board_policy_test {

struct BoardPolicyOptions {
  bool strapHigh = true;  // the microphone strap, group 6 pad 3
  platform::BoardQuerySettings boardQueries{};
  platform::ChipsetSettings chipset{};
  policy_test::FixtureOptions policy{};
};

inline policy_test::FixtureOptions WithChipset(BoardPolicyOptions& options) {
  options.chipset.gpio.pads[{6, 3}].input = options.strapHigh;
  policy_test::FixtureOptions policy = options.policy;
  policy.chipset = options.chipset;
  return policy;
}

class BoardPolicyPlatform : public policy_test::PolicyPlatform {
 public:
  explicit BoardPolicyPlatform(BoardPolicyOptions options = {})
      : PolicyPlatform(WithChipset(options)), boards_(options.boardQueries), pciCfg_(Machine()) {
    EXPECT_EQ(boards_.Install(Core()), EFI_SUCCESS);
    pciCfg_.Install(Core());
  }

  PolicyTable* PostMemTable() { return Silicon().Table(PolicyStage::PostMem); }
  const platform::BoardQueryPpis& Boards() const { return boards_; }

  // A function the board describes, attached at its location (replacing any model there).
  // A function a board may not describe (a list inside the header) is laid out all the same when
  // the test says so, for the module's guards against what no board should hold.
  platform::BoardPciFunction& AddFunction(const platform::BoardPciFunctionSettings& settings,
                                          bool boardMayDescribe = true) {
    if (boardMayDescribe) EXPECT_EQ(platform::BoardPciFunctionProblem(settings), std::nullopt);
    return Machine().Emplace<platform::BoardPciFunction>(Machine(), settings);
  }

  // Configuration writes the boot made at one register of a function, through either access path
  // that goes through the memory-mapped window.
  std::vector<uint64_t> ConfigWrites(uint8_t device, uint8_t function, uint16_t reg) {
    const platform::PciLocation at(platform::PciBus(0), platform::PciDeviceNumber(device),
                                   platform::PciFunctionNumber(function));
    std::vector<uint64_t> values;
    for (const platform::AccessRecord& r : Machine().Log().Entries())
      if (r.kind == platform::AccessKind::Memory && r.direction == platform::AccessDirection::Write &&
          r.address == 0xC0000000u + at.WindowOffset() + reg)
        values.push_back(r.value);
    return values;
  }
  // Every configuration write, as "D.F+reg".
  std::vector<std::string> AllConfigWrites() {
    std::vector<std::string> writes;
    for (const platform::AccessRecord& r : Machine().Log().Entries()) {
      if (r.kind != platform::AccessKind::Memory || r.direction != platform::AccessDirection::Write) continue;
      if (r.address < 0xC0000000u || r.address >= 0xD0000000u) continue;
      const uint64_t offset = r.address - 0xC0000000u;
      writes.push_back(std::to_string((offset >> 15) & 0x1F) + "." + std::to_string((offset >> 12) & 7) + "+" +
                       std::to_string(offset & 0xFFF));
    }
    return writes;
  }

  // Uses up permanent memory so that exactly `keep` more bytes of pool can be had.
  void LeavePool(uint32_t keep) {
    const platform::MemoryArena& memory = Core().Memory();
    const uint32_t pages = static_cast<uint32_t>((memory.FreeTop() - memory.FreeBottom()) / 0x1000) - 1;
    ASSERT_NE(Core().AllocatePages(4, pages), 0u);
    const uint32_t left = static_cast<uint32_t>(memory.FreeTop() - memory.FreeBottom());
    ASSERT_GE(left, keep + 8);
    ASSERT_NE(Core().AllocatePool(left - keep), nullptr);
    ASSERT_EQ(static_cast<uint32_t>(memory.FreeTop() - memory.FreeBottom()), keep);
  }

 private:
  platform::BoardQueryPpis boards_;
  platform::PciCfgPpi pciCfg_;
};

// The verb table the HDA block's list names first, header and verbs, or empty when the list is.
struct InstalledTable {
  uint8_t count = 0;
  VerbTableHeader header{};
  std::vector<uint32_t> verbs;
};

inline InstalledTable ReadInstalledTable(const policy_test::PolicyPlatform& platform) {
  InstalledTable installed;
  installed.count = static_cast<uint8_t>(platform.Field(PchHdaBlockGuid, PchHdaVerbTableCountOffset, 1));
  const uint32_t array = platform.Field(PchHdaBlockGuid, PchHdaVerbTableArrayOffset, 4);
  if (installed.count == 0 || array == 0) return installed;
  const auto* const table = reinterpret_cast<const uint8_t*>(static_cast<uintptr_t>(ReadU32(reinterpret_cast<const void*>(static_cast<uintptr_t>(array)))));
  std::memcpy(&installed.header, table, sizeof(VerbTableHeader));
  installed.verbs.resize(installed.header.VerbCount);
  std::memcpy(installed.verbs.data(), table + sizeof(VerbTableHeader), installed.verbs.size() * 4);
  return installed;
}

}  // namespace board_policy_test
