// Comparing boards in the board tests: every part of a BoardDescription that scenarios and --set
// change, with a readable failure; and a refused change that must leave the board alone.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <string_view>

#include "platform/board/board_description.h"
#include "platform/board/default_board.h"
#include "platform/board/input_error.h"
#include "platform/board/scenario_loader.h"
#include "platform/board/set_option.h"

namespace platform::board_test {

// Compares part by part instead of with one equality, so that a failure names what differs. A
// failed ASSERT returns from here, leaving the later parts unchecked, while the caller carries on;
// this is also why the function returns void. A new board part that scenarios can change needs a
// line here, or a difference in it goes unseen.
inline void ExpectSameBoard(const BoardDescription& actual, const BoardDescription& expected) {
  EXPECT_EQ(actual.bootMode, expected.bootMode);
  EXPECT_EQ(actual.triggerStatus, expected.triggerStatus);
  // The sizes must match before the loop indexes both lists. Variables are paired by position, so
  // the same set in another order counts as a difference.
  ASSERT_EQ(actual.variables.size(), expected.variables.size());
  for (size_t i = 0; i < actual.variables.size(); ++i) {
    const BoardVariable& a = actual.variables[i];
    const BoardVariable& e = expected.variables[i];
    EXPECT_EQ(a.name, e.name) << "variable " << i;
    // EFI_GUID is a plain C struct without an equality operator. Its 16 bytes have no padding, so
    // comparing memory compares the value.
    EXPECT_EQ(std::memcmp(&a.vendor, &e.vendor, sizeof(EFI_GUID)), 0) << a.name;
    EXPECT_EQ(a.bytes, e.bytes) << a.name;
    EXPECT_EQ(a.attributes, e.attributes) << a.name;
  }
  EXPECT_EQ(actual.pcds, expected.pcds);
  EXPECT_EQ(actual.pcdBuffers, expected.pcdBuffers);
  EXPECT_EQ(actual.msrs, expected.msrs);
  // Equal counts plus finding each expected key mean the key sets are the same. With leaves {1, 2}
  // against {1, 3} the counts agree, but the lookup fails. The register and board-setting maps
  // below are compared in the same way.
  ASSERT_EQ(actual.cpuid.size(), expected.cpuid.size());
  for (const auto& [leaf, regs] : expected.cpuid) {
    // Has to be fatal: at() on the next line throws for a missing leaf, which would hide the
    // readable message.
    ASSERT_TRUE(actual.cpuid.count(leaf)) << "cpuid leaf " << leaf;
    const CpuidLeaf& a = actual.cpuid.at(leaf);
    EXPECT_TRUE(a.eax == regs.eax && a.ebx == regs.ebx && a.ecx == regs.ecx && a.edx == regs.edx) << "leaf " << leaf;
  }
  ASSERT_EQ(actual.mmio.size(), expected.mmio.size());
  for (const auto& [address, reg] : expected.mmio) {
    ASSERT_TRUE(actual.mmio.count(address)) << "mmio " << address;
    EXPECT_EQ(actual.mmio.at(address).width, reg.width);
    EXPECT_EQ(actual.mmio.at(address).value, reg.value);
  }
  EXPECT_EQ(actual.absent, expected.absent);
  EXPECT_EQ(actual.hashedTable, expected.hashedTable);
  EXPECT_EQ(actual.microcodeVolume, expected.microcodeVolume);
  EXPECT_EQ(actual.microcodeUpdates, expected.microcodeUpdates);
  EXPECT_EQ(actual.microcodeProvider.installed, expected.microcodeProvider.installed);
  EXPECT_EQ(actual.microcodeProvider.status, expected.microcodeProvider.status);
  EXPECT_EQ(actual.microcodeProvider.patch, expected.microcodeProvider.patch);
  EXPECT_EQ(actual.microcodeProvider.update, expected.microcodeProvider.update);
  EXPECT_EQ(actual.policyByteHob, expected.policyByteHob);
  EXPECT_EQ(actual.ecCalls, expected.ecCalls);
  EXPECT_EQ(actual.chipset.ec.commands, expected.chipset.ec.commands);
  EXPECT_EQ(actual.chipset.ec.staleOutput, expected.chipset.ec.staleOutput);
  EXPECT_EQ(actual.chipset.ec.inputNeverDrains, expected.chipset.ec.inputNeverDrains);
  EXPECT_EQ(actual.chipset.ec.noAnswer, expected.chipset.ec.noAnswer);

  ASSERT_EQ(actual.policyPresets.size(), expected.policyPresets.size());
  for (size_t i = 0; i < actual.policyPresets.size(); ++i) {
    const auto& a = actual.policyPresets[i];
    const auto& e = expected.policyPresets[i];
    // One combined check per preset: the failure gives the preset's position but not which of the
    // four values differs.
    EXPECT_TRUE(a.block == e.block && a.offset == e.offset && a.width == e.width && a.value == e.value)
        << "policy preset " << i;
  }
  EXPECT_EQ(actual.boardList.status, expected.boardList.status);
  EXPECT_EQ(actual.boardList.result, expected.boardList.result);
  ASSERT_EQ(actual.boardSettings.size(), expected.boardSettings.size());
  for (const auto& [number, setting] : expected.boardSettings) {
    ASSERT_TRUE(actual.boardSettings.count(number)) << "board setting " << number;
    EXPECT_EQ(actual.boardSettings.at(number).bytes, setting.bytes);
    EXPECT_EQ(actual.boardSettings.at(number).status, setting.status);
  }
  EXPECT_EQ(actual.boardItems, expected.boardItems);
  EXPECT_EQ(actual.flashRegions, expected.flashRegions);
  EXPECT_EQ(actual.recoveryRanges, expected.recoveryRanges);
  for (size_t hub = 0; hub < expected.chipset.traceHubs.size(); ++hub) {
    // The hub number is streamed into the message, because the expression text gtest prints is the
    // same for both hubs.
    EXPECT_EQ(actual.chipset.traceHubs[hub].presence, expected.chipset.traceHubs[hub].presence) << hub;
    EXPECT_EQ(actual.chipset.traceHubs[hub].bar, expected.chipset.traceHubs[hub].bar) << hub;
    EXPECT_EQ(actual.chipset.traceHubs[hub].status, expected.chipset.traceHubs[hub].status) << hub;
  }
  EXPECT_EQ(actual.chipset.p2sb.presence, expected.chipset.p2sb.presence);
  EXPECT_EQ(actual.chipset.me.present, expected.chipset.me.present);
  EXPECT_EQ(actual.chipset.me.status6C, expected.chipset.me.status6C);
  EXPECT_EQ(actual.chipset.hostBridge.present, expected.chipset.hostBridge.present);
  EXPECT_EQ(actual.chipset.hostBridge.topOfLowUsableMemory, expected.chipset.hostBridge.topOfLowUsableMemory);
  EXPECT_EQ(actual.chipset.lpc.present, expected.chipset.lpc.present);
  EXPECT_EQ(actual.chipset.lpc.deviceId, expected.chipset.lpc.deviceId);
  EXPECT_EQ(actual.chipset.lpc.decodes, expected.chipset.lpc.decodes);
  EXPECT_EQ(actual.chipset.cnvi.present, expected.chipset.cnvi.present);
  EXPECT_EQ(actual.chipset.hda.present, expected.chipset.hda.present);
  EXPECT_EQ(actual.chipset.boardFunctions, expected.chipset.boardFunctions);
  EXPECT_EQ(actual.saSsidTable, expected.saSsidTable);
  EXPECT_EQ(actual.pchSsidTable, expected.pchSsidTable);
  EXPECT_EQ(actual.chipset.spi.status, expected.chipset.spi.status);
  EXPECT_EQ(actual.chipset.pmc.crashLogDiscovery, expected.chipset.pmc.crashLogDiscovery);
  EXPECT_EQ(actual.chipset.pmc.commandLatencyNs, expected.chipset.pmc.commandLatencyNs);
  EXPECT_EQ(actual.chipset.pmc.fault, expected.chipset.pmc.fault);
  EXPECT_EQ(actual.chipset.crashLogSram.present, expected.chipset.crashLogSram.present);
  EXPECT_EQ(actual.chipset.crashLogSram.regions, expected.chipset.crashLogSram.regions);
  EXPECT_EQ(actual.chipset.rootPorts.ports, expected.chipset.rootPorts.ports);
  EXPECT_EQ(actual.chipset.rootPorts.functions, expected.chipset.rootPorts.functions);
  EXPECT_EQ(actual.chipset.crashLogSram.tableCount, expected.chipset.crashLogSram.tableCount);
  // Compared inside EXPECT_TRUE so that a mismatch prints one short line; EXPECT_EQ would try to
  // print both pad tables.
  EXPECT_TRUE(actual.chipset.gpio.pads == expected.chipset.gpio.pads) << "GPIO pad settings differ";
  ASSERT_EQ(actual.volumes.size(), expected.volumes.size());
  // Volumes, their files and the files' sections are all matched by position. The count is
  // asserted at each level before indexing, so a missing file stops the comparison instead of
  // reading past the end of a shorter list.
  for (size_t v = 0; v < actual.volumes.size(); ++v) {
    const auto& a = actual.volumes[v].files;
    const auto& e = expected.volumes[v].files;
    ASSERT_EQ(a.size(), e.size()) << "files of volume " << v;
    for (size_t f = 0; f < a.size(); ++f) {
      EXPECT_EQ(std::memcmp(&a[f].name, &e[f].name, sizeof(EFI_GUID)), 0) << "volume " << v << " file " << f;
      // A file can carry its content as a raw body or as sections, so both are compared; for a
      // section, just its bytes are.
      EXPECT_EQ(a[f].rawBody, e[f].rawBody) << "volume " << v << " file " << f;
      ASSERT_EQ(a[f].sections.size(), e[f].sections.size()) << "volume " << v << " file " << f;
      for (size_t i = 0; i < a[f].sections.size(); ++i)
        EXPECT_EQ(a[f].sections[i].bytes, e[f].sections[i].bytes) << "volume " << v << " file " << f << " section " << i;
    }
  }
  EXPECT_EQ(actual.memorySize, expected.memorySize);
  EXPECT_EQ(actual.smram.claimedCount, expected.smram.claimedCount);
  ASSERT_EQ(actual.smram.descriptors.size(), expected.smram.descriptors.size());
  // Descriptors are matched in order, so two boards with the same ranges listed differently are
  // not equal.
  for (size_t i = 0; i < actual.smram.descriptors.size(); ++i) {
    const auto& a = actual.smram.descriptors[i];
    const auto& e = expected.smram.descriptors[i];
    EXPECT_TRUE(a.physicalStart == e.physicalStart && a.cpuStart == e.cpuStart && a.size == e.size &&
                a.state == e.state)
        << "SMRAM descriptor " << i;
  }
}

// How a test applies a change to a board: ApplySetOption, ApplyBoardChange, ApplyScenarioFile,
// ApplyVariableDirectory, or TestScenario below.
using ApplyChange = std::function<void(BoardDescription&, const std::string&)>;

// A scenario text of a file named test.toml.
inline void TestScenario(BoardDescription& board, const std::string& text) {
  // The fixed name lets tests expect a position such as "test.toml:2:" in a message.
  ApplyScenarioText(board, text, "test.toml");
}

// A change that `apply` refuses on `board` (the default board unless given): the message holds
// `reason` (and `alsoNamed`, when given), and the board is left as it was. Returns the message, for
// a caller that checks more of it.
inline std::string ExpectRefused(const ApplyChange& apply, const std::string& change, std::string_view reason,
                                 std::string_view alsoNamed = {}, const BoardDescription& board = DefaultBoard()) {
  // Callers loop over many changes, and this adds the change's text to each failure reported
  // below.
  SCOPED_TRACE(change);
  // The change goes to a copy, and `board` stays as the reference for the final comparison. When
  // the default argument is used, that temporary lives until the caller's full expression ends, so
  // the reference holds throughout.
  BoardDescription changed = board;
  std::string message;
  // InputError is the one type that counts as a refusal. Any other exception passes through to
  // gtest, which fails the test.
  try {
    apply(changed, change);
    // Reached just when apply returned without throwing. ADD_FAILURE does not leave the function,
    // so the comparison below still runs and shows what the accepted change altered.
    ADD_FAILURE() << "accepted";
  } catch (const InputError& error) {
    message = error.what();
    // The whole message is printed on a mismatch, so the actual wording can be seen without a
    // debugger.
    EXPECT_NE(message.find(reason), std::string::npos) << message;
    // An empty alsoNamed means there is no second text to look for.
    if (!alsoNamed.empty()) {
      EXPECT_NE(message.find(alsoNamed), std::string::npos) << message;
    }
  }
  // Catches a change that was half applied before it was refused. If "flash-region:1=0x1000"
  // stored its base before noticing that the size is missing, region 1 would differ here although
  // the message was right.
  ExpectSameBoard(changed, board);
  // Empty when the change was accepted, so a caller's further checks on the text should expect
  // that after a failure.
  return message;
}

}  // namespace platform::board_test
