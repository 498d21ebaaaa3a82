// The gpio part of the boot report, on boots whose entry point is the test's own: it changes and
// locks pads through the private-register window and sideband messages, as a pad library would,
// and leaves an unlock HOB. Then each group table booted with the module itself.
#include <gtest/gtest.h>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <map>

#include "module/core/hw_access.h"
#include "module/core/pei_services.h"
#include "platform/board/default_board.h"
#include "platform/board/set_option.h"
#include "platform/boot/boot_runner.h"
#include "platform/devices/gpio_group_table.h"
#include "platform/report/capture/gpio_capture.h"
#include "platform/report/diff/report_diff.h"
#include "platform/report/diff/report_diff_json.h"
#include "platform/report/diff/report_diff_text.h"
#include "platform/report/json/report_json.h"
#include "platform/report/text/report_text.h"
#include "tools/peisim/module_map.h"

namespace platform {
namespace {

using nlohmann::json;

// The port goes into bits 16 to 23 and the offset below it, so port 0x6E with offset 0x700 gives
// 0xFD6E0700. An offset of 0x10000 or more would run into the port bits.
constexpr uint32_t Window(uint8_t port, uint32_t offset) { return 0xFD000000u | uint32_t{port} << 16 | offset; }

const GpioGroupRow& RowA(unsigned group) { return GpioGroups(GpioTableId::A)[group]; }

// The message carries the whole 32-bit register value, not a single bit, so a caller that wants to
// keep locks already set has to merge them in first, as LastPadOfEveryGroupEntry does.
EFI_STATUS LockMessage(uint8_t port, uint32_t offset, uint32_t value) {
  uint8_t response = 0;
  return SidebandMessage(port, 0x13, offset, FALSE, 0, &value, &response);
}

// Table A. Pad 1.7 becomes a driver-owned GPIO output driving high with GPE enabled and is then
// configuration-locked; a later mode change is refused by the lock. Pads 64-91 of group 11 get
// their output lock; the unlock HOB keeps pads 64 and 65 of that register output-unlocked.
EFI_STATUS EFIAPI ProgramPadsEntry(EFI_PEI_FILE_HANDLE, PeiServicesPtr) {
  const GpioGroupRow& g1 = RowA(1);
  const uint32_t dw0 = Window(0x6E, GpioPadConfigOffset(g1, 7, 0));
  // Power-on leaves 0x00000100 here, the output disable bit. Clearing it and setting the other two
  // bits gives the 0x00000201 that the tests expect.
  MemWrite32(dw0, (MemRead32(dw0) & ~PadDw0TxDisable) | PadDw0RxDisable | PadDw0TxState);
  // Ownership and GPE enable hold one bit for each pad, so the register is read first and only bit
  // 7 is added; a plain write would change the neighbouring pads and they would appear in the
  // report.
  MemWrite32(Window(0x6E, g1.hostOwnOffset), MemRead32(Window(0x6E, g1.hostOwnOffset)) | 1u << 7);
  MemWrite32(Window(0x6E, g1.gpeEnOffset), MemRead32(Window(0x6E, g1.gpeEnOffset)) | 1u << 7);
  // The lock has to come after the programming above, since from here on the pad's configuration
  // writes are refused.
  if (EFI_ERROR(LockMessage(0x6E, g1.cfgLockOffset, 1u << 7))) return EFI_DEVICE_ERROR;
  MemWrite32(dw0, MemRead32(dw0) | 1u << PadDw0ModeShift);  // refused

  const GpioGroupRow& g11 = RowA(11);
  // Register 2 starts at pad 64. The group ends at pad 91, so of the 32 bits written only 28 stand
  // for pads, and 28 pads are reported.
  if (EFI_ERROR(LockMessage(0x6B, GpioLockRegisterOffset(g11.txLockOffset, 2), 0xFFFFFFFF))) return EFI_DEVICE_ERROR;

  // Twenty entries of two 32-bit words each make the 40 words cleared below, so that every entry
  // but one reads as nothing unlocked.
  auto* entries = static_cast<uint32_t*>(AddGuidHob(&GpioUnlockHobGuid, 20 * 8));
  if (entries == nullptr) return EFI_OUT_OF_RESOURCES;
  for (unsigned i = 0; i < 40; ++i) entries[i] = 0;
  // Word 27 is the second word of entry 13, its output half; word 26, the configuration half,
  // stays 0. The value 0x3 sets bits 0 and 1, which are pads 64 and 65.
  entries[2 * 13 + 1] = 0x3;  // groups 0-10 take one entry each, group 11 register 2 is entry 13
  return EFI_SUCCESS;
}

// It changes nothing, so a boot with it shows just the power-on state and serves as the baseline
// for the others.
EFI_STATUS EFIAPI IdleEntry(EFI_PEI_FILE_HANDLE, PeiServicesPtr) { return EFI_SUCCESS; }

// Each call starts from a fresh default board and applies the settings in the order given, so no
// boot sees the changes of another.
BootReport BootEntry(EFI_PEIM_ENTRY_POINT entry, const std::vector<std::string>& sets = {}) {
  BoardDescription board = DefaultBoard();
  for (const auto& change : sets) ApplySetOption(board, change);
  ModuleImage image;
  image.entryPoint = entry;
  return Boot(board, image);
}

TEST(GpioReport, PadsChangedThroughTheWindowAndByMessageShowAgainstPowerOn) {
  const BootReport report = BootEntry(&ProgramPadsEntry);
  ASSERT_EQ(report.entryStatus, EFI_SUCCESS);
  const GpioReport& gpio = report.gpio;
  ASSERT_EQ(gpio.table, GpioTableId::A);

  // One pad was reprogrammed and 28 were output-locked. The list runs by group, so pad 1.7 comes
  // first and pad p of group 11 is at index 1 + p - 64.
  ASSERT_EQ(gpio.pads.size(), 1u + 28u);
  const GpioPadReport& pad = gpio.pads.front();
  // The reference packs the chipset code, the group and the pad: 0x07, 0x01 and 0x0007 make
  // 0x07010007.
  EXPECT_EQ(std::tuple(pad.group, pad.pad, pad.padRef), std::tuple(1, 7, 0x07010007u));
  EXPECT_EQ(pad.before, (GpioPadRegisters{.dw0 = 0x00000100}));
  EXPECT_EQ(pad.after, (GpioPadRegisters{.dw0 = 0x00000201, .hostOwn = true, .gpeEn = true, .cfgLock = true}));
  for (uint16_t p = 64; p < 92; ++p) {
    const GpioPadReport& locked = gpio.pads[1 + p - 64];
    EXPECT_EQ(std::tuple(locked.group, locked.pad, locked.padRef), std::tuple(11, p, 0x070B0000u | p));
    EXPECT_EQ(locked.after, (GpioPadRegisters{.dw0 = 0x00000100, .txLock = true})) << p;
  }
  // Only the configuration lock is counted, so the 28 output-locked pads are among the 367.
  EXPECT_EQ(gpio.counts, (GpioLockCounts{1, 367}));

  ASSERT_TRUE(gpio.unlockHob.has_value());
  ASSERT_EQ(gpio.unlockHob->size(), 20u);
  // Group 11 takes entries 11 to 13, one for each of its registers, so the groups after it are
  // shifted by two and the last entry, 19, belongs to group 17.
  EXPECT_EQ(gpio.unlockHob->at(13), (GpioUnlockEntryReport{11, 2, 0, 0x3}));
  EXPECT_EQ(gpio.unlockHob->at(12), (GpioUnlockEntryReport{11, 1, 0, 0}));
  EXPECT_EQ(gpio.unlockHob->at(19), (GpioUnlockEntryReport{17, 0, 0, 0}));

  // The refused mode change is the guest's mistake, and the report says so.
  ASSERT_EQ(report.guestErrors.size(), 1u);
  EXPECT_NE(report.guestErrors[0].find("PAD_CFG_DW0 of pad 1.7"), std::string::npos) << report.guestErrors[0];
}

TEST(GpioReport, JsonAndTextNameThePadsAsTheModuleDoes) {
  const BootReport report = BootEntry(&ProgramPadsEntry);
  const json gpio = ReportToJson(report)["gpio"];
  EXPECT_EQ(gpio["table"], "A");
  EXPECT_EQ(gpio["locked"], 1);
  EXPECT_EQ(gpio["unlocked"], 367);
  EXPECT_EQ(gpio["pads"][0], json::parse(R"({"group": 1, "pad": 7, "padRef": "0x07010007",
      "before": {"dw0": "0x00000100", "dw1": "0x00000000", "dw2": "0x00000000", "owner": "0x00", "hostOwn": false,
                 "gpeEn": false, "smiEn": false, "nmiEn": false, "cfgLock": false, "txLock": false},
      "after": {"dw0": "0x00000201", "dw1": "0x00000000", "dw2": "0x00000000", "owner": "0x00", "hostOwn": true,
                "gpeEn": true, "smiEn": false, "nmiEn": false, "cfgLock": true, "txLock": false}})"));
  EXPECT_EQ(gpio["unlockHob"][13],
            json::parse(R"({"group": 11, "register": 2, "configUnlock": "0x00000000", "outputUnlock": "0x00000003"})"));

  const std::string text = ReportToText(report);
  EXPECT_NE(text.find("GPIO pads (table A): 1 configuration-locked, 367 not"), std::string::npos) << text;
  EXPECT_NE(text.find("    1   7  0x07010007  GPIO      out     host/driver  cfg     dw0 0x00000100->0x00000201, "
                      "hostOwn 0->1, gpeEn 0->1, cfgLock 0->1"),
            std::string::npos)
      << text;
  // Pads whose only change is the output lock are folded into one line for the group, unlike pad
  // 1.7, which gets a row with each changed field.
  EXPECT_NE(text.find("\n  28 pads: output locked, nothing else changed (group 11)\n"), std::string::npos) << text;
  EXPECT_NE(text.find("group 11 register 2: configuration 0x00000000, output 0x00000003"), std::string::npos);

  const std::string idle = ReportToText(BootEntry(&IdleEntry));
  EXPECT_NE(idle.find("(no pad differs from power-on)\n  unlock HOB: none"), std::string::npos) << idle;
}

// A register preset (firmware before the module) is part of power-on; only the boot's own
// changes show.
TEST(GpioReport, PresetsAndPadSettingsArePartOfPowerOn) {
  // Each of the three settings touches a different pad. None is listed, because the comparison
  // starts after the settings are applied, but the counts describe the pads as they stand, so the
  // lock on pad 1.8 makes one locked.
  const uint32_t dw0 = Window(0x6E, GpioPadConfigOffset(RowA(1), 7, 0));
  const BootReport report = BootEntry(&IdleEntry, {fmt::format("mmio32:{:#x}=0x00000200", dw0), "pad:1.8.cfglock=1",
                                                   "pad:1.9.input=1"});
  EXPECT_TRUE(report.gpio.pads.empty());
  EXPECT_EQ(report.gpio.counts, (GpioLockCounts{1, 367}));
}

TEST(GpioReport, DiffComparesPadsAndCounts) {
  const BootReport idle = BootEntry(&IdleEntry);
  const BootReport programmed = BootEntry(&ProgramPadsEntry);
  const ReportDiff diff = DiffReports(idle, programmed);
  // The idle boot lists no pads, so all 1 + 28 pads of the programmed boot are Added.
  ASSERT_EQ(diff.gpioPads.size(), 29u);
  for (const auto& entry : diff.gpioPads) EXPECT_EQ(entry.change, DiffChange::Added);
  ASSERT_TRUE(diff.gpioLocks.has_value());
  EXPECT_EQ(diff.gpioLocks->before, (GpioLockCounts{0, 368}));
  EXPECT_EQ(diff.gpioLocks->after, (GpioLockCounts{1, 367}));
  EXPECT_TRUE(DiffReports(programmed, programmed).gpioPads.empty());

  // The same pad left otherwise in the other boot: one Changed entry.
  const BootReport preset = BootEntry(&ProgramPadsEntry, {"pad:1.7.dw1=0x1C00"});
  const ReportDiff changed = DiffReports(programmed, preset);
  ASSERT_EQ(changed.gpioPads.size(), 1u);
  EXPECT_EQ(changed.gpioPads[0].change, DiffChange::Changed);
  EXPECT_FALSE(changed.gpioLocks.has_value());
  const std::string text = ReportDiffToText(changed);
  EXPECT_NE(text.find("~ pad 1.7 (0x07010007): dw1 0x00000000->0x00001C00 (at power-on: dw1 0x00000000->0x00001C00)"),
            std::string::npos)
      << text;
  const json asJson = ReportDiffToJson(diff);
  EXPECT_EQ(asJson["gpioPads"].size(), 29u);
  EXPECT_EQ(asJson["gpioLocks"]["after"], json::parse(R"({"locked": 1, "unlocked": 367})"));
  EXPECT_EQ(asJson["identical"], false);
}

// Every table: the last pad of every group changed through the window and configuration-locked by
// message, so every community of the table answers at the offsets of its rows.
EFI_STATUS EFIAPI LastPadOfEveryGroupEntry(EFI_PEI_FILE_HANDLE, PeiServicesPtr) {
  // The table is chosen from the device ID that the board answers with, so the same entry point
  // serves all three tables.
  const GpioTableId table = GpioTableForDeviceId(PciExRead16(PciAddress(0, 31, 0, 2)));
  for (const GpioGroupRow& row : GpioGroups(table)) {
    const uint16_t pad = row.padCount - 1;
    const uint32_t dw0 = Window(row.port, GpioPadConfigOffset(row, pad, 0));
    // The write must precede the lock below, which would refuse it. It takes dw0 from 0x00000100
    // to 0, the value the test expects.
    MemWrite32(dw0, MemRead32(dw0) & ~PadDw0TxDisable);
    // A lock register holds 32 pads: pad 91 would be in register 91 >> 5 = 2, at bit 91 & 31 = 27.
    const uint32_t lock = GpioLockRegisterOffset(row.cfgLockOffset, pad >> 5);
    if (EFI_ERROR(LockMessage(row.port, lock, MemRead32(Window(row.port, lock)) | 1u << (pad & 31))))
      return EFI_DEVICE_ERROR;
  }
  return EFI_SUCCESS;
}

TEST(GpioReport, EveryTableAnswersAtItsRows) {
  struct Case {
    const char* pchDid;
    GpioTableId table;
    uint32_t chipsetCode;
  };
  for (const Case& c : {Case{"pch-did=0x4D87", GpioTableId::A, 7}, Case{"pch-did=0x3885", GpioTableId::B, 7},
                        Case{"pch-did=0x31D4", GpioTableId::C, 5}}) {
    SCOPED_TRACE(c.pchDid);
    const BootReport report = BootEntry(&LastPadOfEveryGroupEntry, {c.pchDid});
    ASSERT_EQ(report.entryStatus, EFI_SUCCESS);
    // The message is only evaluated when the check fails, so front() is not reached on an empty
    // list.
    EXPECT_TRUE(report.guestErrors.empty()) << report.guestErrors.front();
    ASSERT_EQ(report.gpio.table, c.table);
    const auto groups = GpioGroups(c.table);
    // The pointers refer into report.gpio.pads, so they hold only while this report lives and its
    // list is unchanged.
    std::map<std::pair<unsigned, unsigned>, const GpioPadReport*> changed;
    for (const GpioPadReport& pad : report.gpio.pads) changed[{pad.group, pad.pad}] = &pad;
    for (size_t g = 0; g < groups.size(); ++g) {
      const unsigned last = groups[g].padCount - 1u;
      ASSERT_TRUE(changed.count({g, last})) << g;
      const GpioPadReport& pad = *changed.at({g, last});
      // The shifts bind tighter than the ors, so code 7, group 1 and pad 7 would give 0x07010007.
      // Table C differs in carrying code 5.
      EXPECT_EQ(pad.padRef, c.chipsetCode << 24 | g << 16 | last);
      EXPECT_EQ(pad.after.dw0, 0x00000000u);
      EXPECT_TRUE(pad.after.cfgLock);
    }
    // Table C's group 19 pad 0 reads the configuration registers of group 18 pad 9.
    const bool alias = c.table == GpioTableId::C;
    // One pad was changed in each group, and table C adds one, since the write to pad 18.9 also
    // shows at pad 19.0.
    EXPECT_EQ(report.gpio.pads.size(), groups.size() + (alias ? 1 : 0));
    if (alias) {
      ASSERT_TRUE(changed.count({19, 0}));
      EXPECT_EQ(changed.at({19, 0})->after.dw0, 0x00000000u);
      // Only the configuration registers are shared. The lock was sent for pad 18.9, so pad 19.0
      // shows the changed dw0 without a lock.
      EXPECT_FALSE(changed.at({19, 0})->after.cfgLock);
    }
    EXPECT_EQ(report.gpio.counts.locked, groups.size());
  }
}

TEST(GpioReport, TheModuleBootsOnEveryTable) {
  for (const char* pchDid : {"pch-did=0x4D87", "pch-did=0x3885", "pch-did=0x31D4"}) {
    SCOPED_TRACE(pchDid);
    BoardDescription board = DefaultBoard();
    ApplySetOption(board, pchDid);
    const BootReport report = Boot(board, peisim::LinkedModuleImage());
    EXPECT_TRUE(report.bootErrors.empty());
    // The module has to return, but no particular status is demanded of it here.
    ASSERT_TRUE(report.entryStatus.has_value());
    ASSERT_TRUE(report.gpio.table.has_value());
    EXPECT_EQ(*report.gpio.table, GpioTableForDeviceId(board.chipset.lpc.deviceId));
    unsigned pads = 0;
    for (const GpioGroupRow& row : GpioGroups(*report.gpio.table)) pads += row.padCount;
    // Each pad of the table must be counted exactly once, as locked or unlocked, whatever the
    // module chose to lock.
    EXPECT_EQ(report.gpio.counts.locked + report.gpio.counts.unlocked, pads);
  }
}

}  // namespace
}  // namespace platform
