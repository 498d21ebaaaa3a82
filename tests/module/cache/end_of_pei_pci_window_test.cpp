/*
 * Checks how UpdatePciWindowPcds turns the top of low memory, the build's window end and two
 * SaSetup bytes into PCD writes. Each test edits a board description first, builds the platform
 * from it, runs the function and then compares the recorded writes, whose order counts as well as
 * their values. The 32-bit window comes before the SaSetup read and the windows above 4 GiB after
 * it, so a failed read leaves only the first group written.
 */
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "end_of_pei_platform.h"
#include "module/cache/pci_window_pcds.h"
#include "platform/board/default_board.h"

namespace {

using end_of_pei_test::EndOfPeiPlatform;
using Writes = std::vector<std::pair<uint32_t, uint64_t>>;

// The four 32-bit window tokens as the module writes them for a window [top, end).
Writes LowWindow(uint32_t top, uint32_t end) { return {{168, top}, {35, end - 1}, {17, top}, {56, end - 1}}; }

// The two windows above 4 GiB get the same range, 256 GiB up to the last byte below 512 GiB, as
// first and last address.
const Writes HighWindows = {{61, 0x4000000000}, {34, 0x7FFFFFFFFF}, {101, 0x4000000000}, {167, 0x7FFFFFFFFF}};

Writes Concat(Writes a, const Writes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// The board must hold SaSetup already, since the lookup result is dereferenced unchecked; an
// offset past its data throws instead of growing it.
void SetSaSetupByte(platform::BoardDescription& board, size_t offset, uint8_t value) {
  board.FindVariable("SaSetup")->bytes.at(offset) = value;
}

struct WindowCase {
  const char* name;
  uint32_t tolud;        // host bridge register 0xBC as memory init left it
  uint64_t token35;      // end of the window as the build set it
  uint8_t above4Gib;     // SaSetup byte 0x86
  uint8_t windowSelect;  // SaSetup byte 0x3C
  Writes writes;
};

// The window runs from TOLUD to the build's end, and its tokens hold the last address: 0x80000000
// and 0xC0000000 give 0x80000000 and 0xBFFFFFFF. Where both are 0xC0000000 nothing is left, and
// the low tokens are not written.
TEST(UpdatePciWindowPcds, DerivesTheWindowsFromTheTopOfLowMemoryAndSaSetup) {
  const WindowCase cases[] = {
      {"default board", 0x80000000, 0xC0000000, 0, 0, LowWindow(0x80000000, 0xC0000000)},
      {"a build end of 0 means 0xC0000000", 0x80000000, 0, 0, 0, LowWindow(0x80000000, 0xC0000000)},
      {"the lock and reserved bits of TOLUD are not part of the address", 0x7FF00000, 0xC0000000, 0, 0,
       LowWindow(0x7FF00000, 0xC0000000)},
      {"an empty window writes no 32-bit token", 0xC0000000, 0xC0000000, 0, 0, {}},
      {"SaSetup byte 0x86 opens the windows above 4 GiB", 0x80000000, 0xE0000000, 1, 0,
       Concat(LowWindow(0x80000000, 0xE0000000), HighWindows)},
      {"so does byte 0x3C at 0x0F", 0xC0000000, 0xC0000000, 0, 0x0F, HighWindows},
      {"byte 0x86 must be exactly 1", 0xC0000000, 0xC0000000, 2, 0x0E, {}},
  };
  for (const WindowCase& c : cases) {
    SCOPED_TRACE(c.name);
    platform::BoardDescription board = platform::DefaultBoard();
    board.chipset.hostBridge.topOfLowUsableMemory = c.tolud;
    // Token 35 is both input and output: it starts as the exclusive end and is overwritten with
    // the last address of the window.
    board.pcds[35] = c.token35;
    SetSaSetupByte(board, 0x86, c.above4Gib);
    SetSaSetupByte(board, 0x3C, c.windowSelect);
    EndOfPeiPlatform platform(board);

    EXPECT_EQ(platform.Run([] { return UpdatePciWindowPcds(); }), EFI_SUCCESS);
    EXPECT_EQ(platform.PcdWrites(), c.writes);
    // Besides the recorded calls, the stored values must match, so a write that was logged but not
    // kept would show.
    for (const auto& [token, value] : c.writes) EXPECT_EQ(platform.Pcds().Value(token), value) << "token " << token;
    // Window 1 is read back after the writes, and only then.
    const bool high = c.above4Gib == 1 || c.windowSelect == 0x0F;
    EXPECT_EQ(platform.Pcds().WasRead(61), high);
    EXPECT_EQ(platform.Pcds().WasRead(34), high);
  }
}

TEST(UpdatePciWindowPcds, StopsAtTheVariableServiceOrTheSaSetupRead) {
  {
    SCOPED_TRACE("no variable service: nothing is read or written");
    platform::BoardDescription board = platform::DefaultBoard();
    board.absent.insert("EFI_PEI_READ_ONLY_VARIABLE2_PPI");
    EndOfPeiPlatform platform(board);
    // Drops what building the platform logged, so that the empty log below speaks for the function
    // alone.
    platform.Machine().Log().Clear();
    EXPECT_EQ(platform.Run([] { return UpdatePciWindowPcds(); }), EFI_NOT_FOUND);
    EXPECT_TRUE(platform.PcdWrites().empty());
    EXPECT_TRUE(platform.Machine().Log().Entries().empty());
  }
  for (const char* change : {"missing", "too large"}) {
    SCOPED_TRACE(change);
    platform::BoardDescription board = platform::DefaultBoard();
    // Asks for the windows above 4 GiB, so their absence below can only come from the failed read.
    SetSaSetupByte(board, 0x86, 1);
    auto& variables = board.variables;
    if (std::string(change) == "missing") {
      std::erase_if(variables, [](const platform::BoardVariable& v) { return v.name == "SaSetup"; });
    } else {
      // Growing the variable keeps byte 0x86 at 1, so only its size makes the read fail.
      board.FindVariable("SaSetup")->bytes.resize(2000);
    }
    EndOfPeiPlatform platform(board);
    const EFI_STATUS expected = std::string(change) == "missing" ? EFI_NOT_FOUND : EFI_BUFFER_TOO_SMALL;
    EXPECT_EQ(platform.Run([] { return UpdatePciWindowPcds(); }), expected);
    // The 32-bit window was written before the read and stays written; nothing above 4 GiB.
    EXPECT_EQ(platform.PcdWrites(), LowWindow(0x80000000, 0xC0000000));
  }
}

TEST(UpdatePciWindowPcds, ReadsTheTopOfLowMemoryFromTheHostBridge) {
  platform::BoardDescription board = platform::DefaultBoard();
  board.chipset.hostBridge.topOfLowUsableMemory = 0x6FF00000;
  EndOfPeiPlatform platform(board);
  platform.Machine().Log().Clear();
  ASSERT_EQ(platform.Run([] { return UpdatePciWindowPcds(); }), EFI_SUCCESS);

  platform::AccessFilter tolud;
  tolud.kind = platform::AccessKind::Memory;
  // Register 0xBC of the host bridge, bus 0, device 0, function 0, seen through the configuration
  // space mapped at 0xC0000000.
  tolud.address = 0xC0000000 + 0xBC;
  const auto reads = platform.Machine().Log().Matching(tolud);
  // Exactly one access: the register is neither read again nor written.
  ASSERT_EQ(reads.size(), 1u);
  EXPECT_EQ(reads[0].direction, platform::AccessDirection::Read);
  EXPECT_EQ(reads[0].value, 0x6FF00001u);  // the lock bit is set and masked off
  EXPECT_EQ(platform.Pcds().Value(168), 0x6FF00000u);
}

}  // namespace
