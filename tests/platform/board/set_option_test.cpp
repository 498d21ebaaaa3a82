// --set changes: every form applied to the default board, every kind of refusal, and the promise
// that no input crashes or leaves a half-made change behind.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <random>

#include "module/pi/guids.h"
#include "platform/board/default_board.h"
#include "platform/board/input_error.h"
#include "platform/board/set_option.h"
#include "tests/platform/board/board_test_support.h"

namespace platform {
namespace {

using board_test::ExpectSameBoard;

// One write and the bytes it must leave. The change may use a short name such as Pch or Cpu, while
// the variable field gives the name the board stores it under, here PchSetup or CpuSetup.
struct VariableWriteCase {
  const char* change;
  const char* variable;
  // Counted in bytes whatever the width of the write, and repeated in decimal or hex within the
  // change: 46 and 0x2E are the same place.
  size_t offset;
  std::vector<uint8_t> bytes;  // what the variable holds from offset on afterwards
};

// The whole variable is compared, so a write that lands one byte off or spills over shows.
const VariableWriteCase VariableWriteCases[] = {
    {"Setup[0x2E]=2", "Setup", 0x2E, {2}},
    {"Setup[46]=3", "Setup", 0x2E, {3}},
    {"Setup[0xE0F]=0xFF", "Setup", 0xE0F, {0xFF}},
    {"Pch.w[0x3EE]=0xBEEF", "PchSetup", 0x3EE, {0xEF, 0xBE}},
    {"PchSetup[0x4CC]=0", "PchSetup", 0x4CC, {0}},
    {"Sa[0x44]=1", "SaSetup", 0x44, {1}},
    {"Cpu.d[0x17]=15000", "CpuSetup", 0x17, {0x98, 0x3A, 0, 0}},
    {"CpuSetup.d[0x297]=0xFFFFFFFF", "CpuSetup", 0x297, {0xFF, 0xFF, 0xFF, 0xFF}},
    {"Me.w[0x127]=0x1234", "MeSetup", 0x127, {0x34, 0x12}},
    {"Si[0x01]=1", "SiSetup", 0x01, {1}},
    {"TraceHubData.d[0]=0x7A000000", "TraceHubData", 0, {0, 0, 0, 0x7A}},
    {"EmmcSetup.w[0]=0x90", "EmmcSetup", 0, {0x90, 0}},
    {"NV_SIO0_LD2[0]=1", "NV_SIO0_LD2", 0, {1}},
    {"  Cpu [ 0x1B ] = 1 ", "CpuSetup", 0x1B, {1}},
};

// Builds the expected variable by laying the row's bytes over a copy of the default content. For
// Cpu.d[0x17]=15000 the value is 0x3A98, stored as 98 3A 00 00 at 0x17 to 0x1A.
TEST(BoardSetOption, VariableWritesStoreLittleEndianAtTheirOffset) {
  for (const auto& c : VariableWriteCases) {
    SCOPED_TRACE(c.change);
    BoardDescription board = DefaultBoard();
    // Copied before the change is applied; taken afterwards it would compare the result with
    // itself.
    std::vector<uint8_t> expected = board.FindVariable(c.variable)->bytes;
    // The copy does not lengthen the vector, so a row's offset plus its bytes must stay within the
    // variable's default size.
    std::copy(c.bytes.begin(), c.bytes.end(), expected.begin() + static_cast<ptrdiff_t>(c.offset));
    ApplySetOption(board, c.change);
    EXPECT_EQ(board.FindVariable(c.variable)->bytes, expected);
  }
}

// One change with its own check, for forms whose effects are too different for a table of plain
// values.
struct FormCase {
  const char* change;
  // Gets the board after the change. An ASSERT inside it leaves only the check, and the loop goes
  // on with the next row.
  std::function<void(const BoardDescription&)> check;
};

// Rows do not build on each other, because each is applied to a new default board. The change
// strings also serve as starting points for the mutation test at the end.
const FormCase FormCases[] = {
    {"missing:EmmcSetup", [](const BoardDescription& b) { EXPECT_EQ(b.FindVariable("EmmcSetup"), nullptr); }},
    {"missing:Me", [](const BoardDescription& b) { EXPECT_EQ(b.FindVariable("MeSetup"), nullptr); }},
    {"size:Setup=4000",
     [](const BoardDescription& b) {
       const auto& bytes = b.FindVariable("Setup")->bytes;
       // Must hold before the lines below, which index the vector and step 3600 bytes into it.
       ASSERT_EQ(bytes.size(), 4000u);
       EXPECT_EQ(bytes[0x2E], 1);  // kept
       // Setup grows from 3600 to 4000 bytes, and the 400 new ones at the end must be zero.
       EXPECT_TRUE(std::all_of(bytes.begin() + 3600, bytes.end(), [](uint8_t v) { return v == 0; }));
     }},
    {"size:Setup=0x2F",
     [](const BoardDescription& b) {
       const auto& bytes = b.FindVariable("Setup")->bytes;
       // Cutting to 0x2F bytes leaves 0x2E as the last valid index, so the next line checks that
       // the byte right before the cut survives.
       ASSERT_EQ(bytes.size(), 0x2Fu);
       EXPECT_EQ(bytes[0x2E], 1);
     }},
    {"size:EmmcSetup=0", [](const BoardDescription& b) { EXPECT_TRUE(b.FindVariable("EmmcSetup")->bytes.empty()); }},
    {"pcd:205=1", [](const BoardDescription& b) { EXPECT_EQ(b.pcds.at(205), 1u); }},
    {"pcd:192=0", [](const BoardDescription& b) { EXPECT_EQ(b.pcds.at(192), 0u); }},
    {"pcd:61=0x4000000000", [](const BoardDescription& b) { EXPECT_EQ(b.pcds.at(61), 0x4000000000u); }},
    {"pcd:999=0xFFFFFFFFFFFFFFFF", [](const BoardDescription& b) { EXPECT_EQ(b.pcds.at(999), UINT64_MAX); }},
    {"pcd-bytes:79=02aabbccdd11223344",
     [](const BoardDescription& b) {
       // Eighteen hex digits make nine bytes, in the order written and without any swapping,
       // unlike the numeric writes.
       EXPECT_EQ(b.pcdBuffers.at(79), (std::vector<uint8_t>{2, 0xAA, 0xBB, 0xCC, 0xDD, 0x11, 0x22, 0x33, 0x44}));
       // The token is held as a buffer alone; a number beside it would give it two values.
       EXPECT_EQ(b.pcds.count(79), 0u);
     }},
    {"pcd-bytes:278=00112233445566778899AABBCCDDEEFF",
     [](const BoardDescription& b) { EXPECT_EQ(b.pcdBuffers.at(278).at(15), 0xFF); }},
    {"msr:0x1AD=0x2020202020202020", [](const BoardDescription& b) { EXPECT_EQ(b.msrs.at(0x1AD), 0x2020202020202020u); }},
    {"msr:0xFE=0x50A", [](const BoardDescription& b) { EXPECT_EQ(b.msrs.at(0xFE), 0x50Au); }},
    {"cpuid:0x80000008.eax=0x3024", [](const BoardDescription& b) { EXPECT_EQ(b.cpuid.at(0x80000008).eax, 0x3024u); }},
    {"cpuid:1.ebx=0x00080800",
     [](const BoardDescription& b) {
       // Leaf 1 has default contents, so this row shows a change of one register within a leaf
       // already there.
       EXPECT_EQ(b.cpuid.at(1).ebx, 0x00080800u);
       EXPECT_EQ(b.cpuid.at(1).eax, 0x000706A8u);  // the other registers of the leaf stay
     }},
    {"cpuid:7.ecx=5",
     [](const BoardDescription& b) {
       const CpuidLeaf& leaf = b.cpuid.at(7);
       // Setting ECX of leaf 7 must leave a whole leaf whose other registers read zero.
       EXPECT_TRUE(leaf.eax == 0 && leaf.ebx == 0 && leaf.ecx == 5 && leaf.edx == 0);
     }},
    {"cpuid:1.edx=0", [](const BoardDescription& b) { EXPECT_EQ(b.cpuid.at(1).edx, 0u); }},
    {"mmio8:0xFE001024=4",
     [](const BoardDescription& b) {
       // The width is in bytes and comes from the kind of the change: mmio8 gives 1, mmio16 gives
       // 2 and mmio32 gives 4. It is stored next to the value because the number alone does not
       // tell it.
       EXPECT_EQ(b.mmio.at(0xFE001024).width, 1u);
       EXPECT_EQ(b.mmio.at(0xFE001024).value, 4u);
     }},
    {"mmio16:0xFE010004=0x1234",
     [](const BoardDescription& b) {
       EXPECT_EQ(b.mmio.at(0xFE010004).width, 2u);
       EXPECT_EQ(b.mmio.at(0xFE010004).value, 0x1234u);
     }},
    {"mmio32:0xFED00000=0xFFFFFFFF",
     [](const BoardDescription& b) {
       EXPECT_EQ(b.mmio.at(0xFED00000).width, 4u);
       EXPECT_EQ(b.mmio.at(0xFED00000).value, 0xFFFFFFFFu);
     }},
    {"boot-mode=0x20", [](const BoardDescription& b) { EXPECT_EQ(b.bootMode, 0x20u); }},
    {"trigger-status=0x80000003", [](const BoardDescription& b) { EXPECT_EQ(b.triggerStatus, 0x80000003u); }},
    {"absent:HookHostPpi", [](const BoardDescription& b) { EXPECT_TRUE(b.IsAbsent("HookHostPpi")); }},
    {"absent:EFI_PEI_END_OF_PEI_PHASE_PPI",
     [](const BoardDescription& b) { EXPECT_TRUE(b.IsAbsent("EFI_PEI_END_OF_PEI_PHASE_PPI")); }},
    {" pcd:205 = 1 ", [](const BoardDescription& b) { EXPECT_EQ(b.pcds.at(205), 1u); }},
    {"device:lpc.generic2=0x00FC0201",
     [](const BoardDescription& b) { EXPECT_EQ(b.chipset.lpc.decodes.genericRanges[2], 0x00FC0201u); }},
    {"device:spi.hsfsts=0x4000", [](const BoardDescription& b) { EXPECT_EQ(b.chipset.spi.status, 0x4000u); }},
    {"pci:0:20.3=present", [](const BoardDescription& b) { EXPECT_TRUE(b.chipset.cnvi.present); }},
    // Pads of table A, which the default PCH device ID selects; the last group and its last pad.
    {"pad:17.19.input=1", [](const BoardDescription& b) { EXPECT_EQ(b.chipset.gpio.pads.at({17, 19}).input, true); }},
    {"pad:11.91.owner=3", [](const BoardDescription& b) { EXPECT_EQ(b.chipset.gpio.pads.at({11, 91}).owner, 3); }},
    {"pad:0.0.hostown=1", [](const BoardDescription& b) { EXPECT_EQ(b.chipset.gpio.pads.at({0, 0}).hostOwn, true); }},
    {"pad:2.3.dw0=0x44000201",
     [](const BoardDescription& b) {
       // The preset is compared as a whole with one where just dw0 is given, so a field that was
       // filled in by mistake would show.
       const GpioPadPreset& preset = b.chipset.gpio.pads.at({2, 3});
       EXPECT_EQ(preset, (GpioPadPreset{.dw0 = 0x44000201}));  // nothing else of the pad is given
     }},
    {"pad:2.3.dw1=0xFFFFFFFF", [](const BoardDescription& b) { EXPECT_EQ(b.chipset.gpio.pads.at({2, 3}).dw1, 0xFFFFFFFFu); }},
    {"pad:0x6.15.cfglock=1", [](const BoardDescription& b) { EXPECT_EQ(b.chipset.gpio.pads.at({6, 15}).cfgLock, true); }},
    {" pad: 6 . 15 . txlock = 0 ",
     [](const BoardDescription& b) { EXPECT_EQ(b.chipset.gpio.pads.at({6, 15}).txLock, false); }},
};

// Runs the table above. The check looks at what the change names; that the rest of the board stays
// as it was is tested there for single rows only.
TEST(BoardSetOption, EveryFormChangesWhatItNames) {
  for (const auto& c : FormCases) {
    SCOPED_TRACE(c.change);
    BoardDescription board = DefaultBoard();
    ApplySetOption(board, c.change);
    c.check(board);
  }
}

// Removal and return of a variable. The size change uses the short name Me and must still produce
// MeSetup, with the right vendor GUID although the removed entry can no longer supply it.
TEST(BoardSetOption, AVariableStoredAgainComesBackZeroFilledUnderItsVendorGuid) {
  BoardDescription board = DefaultBoard();
  ApplySetOption(board, "missing:MeSetup");
  ApplySetOption(board, "size:Me=5");
  // The pointer is read again after the later write, so that write has to alter the stored bytes
  // in place and not replace the variable on the board.
  const BoardVariable* me = board.FindVariable("MeSetup");
  ASSERT_NE(me, nullptr);
  // The old contents must not come back: all five bytes are zero.
  EXPECT_EQ(me->bytes, std::vector<uint8_t>(5, 0));
  // EFI_GUID is a plain C structure without a comparison of its own, hence the comparison of its
  // bytes.
  EXPECT_EQ(std::memcmp(&me->vendor, &MeSetupGuid, sizeof(EFI_GUID)), 0);
  // Offset 4 is the last of the five bytes. Offset 5 below is refused, which shows that the limit
  // follows the new size and not the default one.
  ApplySetOption(board, "Me[4]=7");
  EXPECT_EQ(me->bytes[4], 7);
  EXPECT_THROW(ApplySetOption(board, "Me[5]=1"), InputError);
}

// A token has either a number or a byte table. Giving the number second must take the table away,
// so that a reader cannot find both.
TEST(BoardSetOption, TheLastOfAValueAndATableForATokenWins) {
  BoardDescription board = DefaultBoard();
  ApplySetOption(board, "pcd-bytes:79=0100000000");
  ApplySetOption(board, "pcd:79=0");
  EXPECT_EQ(board.pcdBuffers.count(79), 0u);
  EXPECT_EQ(board.pcds.at(79), 0u);
}

// Presets are collected in a list in the order of the changes, and the width suffix is kept with
// each one: .d gives 4 bytes and .w gives 2.
TEST(BoardSetOption, PolicyPresetsKeepTheirOrderAndWidth) {
  BoardDescription board = DefaultBoard();
  ApplySetOption(board, "policy:DebugEnableBlock[0x1C]=1");
  ApplySetOption(board, "policy:SiOptionBlock.d[0x2C]=0x7A000000");
  ApplySetOption(board, "policy:TraceHub0Block.w[0x1D]=0x0102");
  // Guards the indexing below and shows that the default board starts without presets.
  ASSERT_EQ(board.policyPresets.size(), 3u);
  EXPECT_EQ(board.policyPresets[0].block, "DebugEnableBlock");
  EXPECT_EQ(board.policyPresets[1].offset, 0x2Cu);
  EXPECT_EQ(board.policyPresets[1].width, 4u);
  EXPECT_EQ(board.policyPresets[1].value, 0x7A000000u);
  EXPECT_EQ(board.policyPresets[2].width, 2u);
}

// The bytes and the status of setting 0x743 arrive in two changes and must meet in one entry, the
// second not wiping out the first. The same goes for the result and status of the board list.
TEST(BoardSetOption, BoardQueryAnswers) {
  BoardDescription board = DefaultBoard();
  // The bytes are bare pairs of hex digits, so 5a is the single byte 0x5A, while the setting
  // number before it takes the 0x prefix.
  ApplySetOption(board, "board-setting:0x743=5a");
  ApplySetOption(board, "board-setting-status:0x743=0x3");
  ApplySetOption(board, "board-list-result=7");
  ApplySetOption(board, "board-list-status=0x8000000E");
  ASSERT_EQ(board.boardSettings.count(0x743), 1u);
  EXPECT_EQ(board.boardSettings.at(0x743).bytes, std::vector<uint8_t>{0x5A});
  EXPECT_EQ(board.boardSettings.at(0x743).status, 3u);
  EXPECT_EQ(board.boardList.result, 7u);
  EXPECT_EQ(board.boardList.status, 0x8000000Eu);
}

// Every status form takes an EFI status in either width: the 64-bit form's error bit 63 is bit 31
// of the 32 bits the IA-32 module sees. Other 64-bit values are no status and are refused.
TEST(BoardSetOption, StatusesInEitherWidth) {
  // Pairs the front part of a change with a reader for the field it fills. The lambdas capture
  // nothing, which is what lets them convert to plain function pointers.
  const struct {
    const char* form;
    EFI_STATUS (*read)(const BoardDescription&);
  } forms[] = {
      {"trigger-status=", [](const BoardDescription& b) { return b.triggerStatus; }},
      {"board-list-status=", [](const BoardDescription& b) { return b.boardList.status; }},
      {"board-setting-status:0x613=", [](const BoardDescription& b) { return b.boardSettings.at(0x613).status; }},
      {"board-item-status:0x3D=", [](const BoardDescription& b) { return b.boardItems.at(0x3D).status; }},
      {"flash-region-status:1=", [](const BoardDescription& b) { return b.flashRegions.at(1).status; }},
      {"microcode-provider-status=", [](const BoardDescription& b) { return b.microcodeProvider.status; }},
  };
  // Accepted spellings with the stored 32-bit status. In 0x800000000000000E bit 63 is dropped and
  // bit 31 set in its place, which gives 0x8000000E, the same as the short form. A value that
  // already fits in 32 bits is stored unchanged.
  const struct {
    const char* value;
    EFI_STATUS status;
  } widths[] = {{"0x8000000E", 0x8000000Eu}, {"0x800000000000000E", 0x8000000Eu}, {"0x8000000000000000", 0x80000000u},
                {"3", 3u}, {"0xFFFFFFFF", 0xFFFFFFFFu}};
  for (const auto& form : forms) {
    for (const auto& width : widths) {
      // A new board for every pair, so a status left by the previous value cannot make a check
      // pass.
      BoardDescription board = DefaultBoard();
      ApplySetOption(board, std::string(form.form) + width.value);
      EXPECT_EQ(form.read(board), width.status) << form.form << width.value;
    }
    // What these share is bits that the folding would lose. 0x100000000 has bit 32 without the
    // error bit, 0x4000000000000003 has bit 62, 0x8000000080000000 has bits 63 and 31 at once, and
    // the last has every bit set.
    for (const char* value : {"0x100000000", "0x4000000000000003", "0x8000000080000000", "0xFFFFFFFFFFFFFFFF"})
      board_test::ExpectRefused(ApplySetOption, std::string(form.form) + value, "is no EFI status");
  }
}

// Changes to several devices pile up on one board and must not disturb each other: hiding
// trace-hub0 leaves trace-hub1 with the status and bar it was given.
TEST(BoardSetOption, ChipsetDevicesAtReset) {
  BoardDescription board = DefaultBoard();
  ApplySetOption(board, "device:trace-hub0=hidden");
  ApplySetOption(board, "device:trace-hub1.status=0x01000000");
  ApplySetOption(board, "device:trace-hub1.bar=0xFE100000");
  ApplySetOption(board, "device:p2sb=absent");
  ApplySetOption(board, "device:me.status6c=2");
  EXPECT_EQ(board.chipset.traceHubs[0].presence, DevicePresence::Hidden);
  EXPECT_EQ(board.chipset.traceHubs[1].status, 0x01000000u);
  EXPECT_EQ(board.chipset.traceHubs[1].bar, 0xFE100000u);
  EXPECT_EQ(board.chipset.p2sb.presence, DevicePresence::Absent);
  EXPECT_EQ(board.chipset.me.status6C, 2u);
  // This device has just a present flag, while the trace hubs and p2sb have a three-way presence.
  // That is why the refusals further down include device:me=hidden.
  ApplySetOption(board, "device:me=absent");
  EXPECT_FALSE(board.chipset.me.present);
}

// The board values behind the PEI core and the end-of-PEI set-up: permanent memory, the SMRAM
// descriptor HOB and the host bridge's TOLUD.
TEST(BoardSetOption, MemorySmramAndHostBridge) {
  using Descriptor = BoardDescription::SmramDescriptor;
  // The same shape as FormCase, local to this test.
  struct Case {
    const char* change;
    std::function<void(const BoardDescription&)> check;
  };
  // K, M and G are powers of 1024 and may be in lower case: 512M is 512 * 0x100000 = 0x20000000.
  // 64K and 2g are exactly the smallest and largest memory sizes taken, so the limits themselves
  // are allowed. The TOLUD takes the same suffixes, and 3G gives 0xC0000000.
  const Case cases[] = {
      {"memory-size=512M", [](const BoardDescription& b) { EXPECT_EQ(b.memorySize, 0x20000000u); }},
      {"memory-size=64K", [](const BoardDescription& b) { EXPECT_EQ(b.memorySize, 0x10000u); }},
      {"memory-size=2g", [](const BoardDescription& b) { EXPECT_EQ(b.memorySize, 0x80000000u); }},
      {"memory-size=0x1000000", [](const BoardDescription& b) { EXPECT_EQ(b.memorySize, 0x1000000u); }},
      {"smram=none",
       [](const BoardDescription& b) {
         // The word none gives an empty list and no claimed count, which is different from a
         // claimed count of zero.
         EXPECT_TRUE(b.smram.descriptors.empty());
         EXPECT_FALSE(b.smram.claimedCount.has_value());
       }},
      {"smram=0xA0000+128K:0x0A, 0x100000@0x200000+1M, 0x7B000000+8M:0x1A",
       [](const BoardDescription& b) {
         // Must hold before the loop below reads three descriptors by index.
         ASSERT_EQ(b.smram.descriptors.size(), 3u);
         // Fields are physical start, processor start, size and state. Without an @ part the
         // processor start equals the physical one, as in the first and third; without a :STATE
         // part the state is 0, as in the second. 128K is 0x20000 and 8M is 0x800000. Spaces after
         // the commas are ignored.
         const Descriptor expected[] = {{0xA0000, 0xA0000, 0x20000, 0x0A},
                                        {0x100000, 0x200000, 0x100000, 0},
                                        {0x7B000000, 0x7B000000, 0x800000, 0x1A}};
         // Compared field by field, with the index printed on failure to tell which descriptor
         // differs.
         for (size_t i = 0; i < 3; ++i) {
           const Descriptor& d = b.smram.descriptors[i];
           EXPECT_TRUE(d.physicalStart == expected[i].physicalStart && d.cpuStart == expected[i].cpuStart &&
                       d.size == expected[i].size && d.state == expected[i].state)
               << i;
         }
       }},
      {"smram-count=5", [](const BoardDescription& b) { EXPECT_EQ(b.smram.claimedCount, 5u); }},
      {"device:host-bridge.tolud=0x70000000",
       [](const BoardDescription& b) { EXPECT_EQ(b.chipset.hostBridge.topOfLowUsableMemory, 0x70000000u); }},
      {"device:host-bridge.tolud=3G",
       [](const BoardDescription& b) { EXPECT_EQ(b.chipset.hostBridge.topOfLowUsableMemory, 0xC0000000u); }},
      {"device:host-bridge=absent", [](const BoardDescription& b) { EXPECT_FALSE(b.chipset.hostBridge.present); }},
      {"device:host-bridge.fc=4", [](const BoardDescription& b) { EXPECT_EQ(b.chipset.hostBridge.registerFc, 4u); }},
      {"device:lpc=absent", [](const BoardDescription& b) { EXPECT_FALSE(b.chipset.lpc.present); }},
      {"pch-did=0x3884", [](const BoardDescription& b) { EXPECT_EQ(b.chipset.lpc.deviceId, 0x3884u); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.change);
    BoardDescription board = DefaultBoard();
    ApplySetOption(board, c.change);
    c.check(board);
  }

  // The claimed count is held apart from the list and may disagree with it. The word auto takes
  // the claim back.
  BoardDescription board = DefaultBoard();
  ApplySetOption(board, "smram-count=7");
  ApplySetOption(board, "smram-count=auto");
  EXPECT_FALSE(board.smram.claimedCount.has_value());
  ApplySetOption(board, "smram-count=7");
  ApplySetOption(board, "smram=0x7B000000+8M");  // the descriptors change, the claim stays
  EXPECT_EQ(board.smram.claimedCount, 7u);
}

// One change that must be refused. The same strings later feed the mutation test.
struct RefusalCase {
  const char* change;
  const char* reason;  // part of the message after the quoted change
};

// Many rows sit right at a limit. Setup has 3600 bytes, so 0xE10 is the first offset outside, and
// a word at 0xE0F starts inside but ends outside. At offset 0xFFFFFFFFFFFFFFFF a 4-byte write
// would end at 3 if the sum wrapped round, so the range check must not rely on that sum; the smram
// row with +2 probes the same. 18446744073709551616 is 2^64, one more than 64 bits hold. 0x102 for
// dw0 has bit 1 set, which the input field covers.
const RefusalCase RefusalCases[] = {
    {"", "empty setting"},
    {"Setup[0x2E]", "missing '='"},
    {"Setup[0x2E]=", "no value after '='"},
    {"=5", "nothing before '='"},
    {"Foo[1]=1", "unknown variable 'Foo'"},
    {"setup[1]=1", "unknown variable 'setup'"},
    {"Setup.q[0]=1", "unknown variable 'Setup.q'"},
    {"[1]=1", "no variable name"},
    {"Setup[0x2E=1", "expected NAME[OFF]=V"},
    {"Setup[0xE10]=1", "offset 0xE10 (1 byte) lies outside \"Setup\", whose stored size is 3600 bytes"},
    {"Setup.w[0xE0F]=1", "lies outside"},
    {"Si.d[4]=1", "lies outside \"SiSetup\""},
    {"Setup.d[0xFFFFFFFFFFFFFFFF]=1", "lies outside"},
    {"Setup[0x2E]=0x100", "value 0x100 does not fit in a byte"},
    {"Setup.w[0]=65536", "does not fit in 16 bits"},
    {"Setup.d[0]=0x100000000", "does not fit in 32 bits"},
    {"Setup[0x2E]=12a", "value '12a' is not a number"},
    {"Setup[0x2E]=0x", "has no hex digits"},
    {"Setup[0x2E]=0xG1", "is not a hex number"},
    {"Setup[0x2E]=-1", "is not a number"},
    {"Setup[0x2E]=18446744073709551616", "does not fit in 64 bits"},
    {"Setup[]=1", "offset '' is empty"},
    {"missing:Bogus", "unknown variable 'Bogus'"},
    {"missing:", "no variable name"},
    {"size:Setup=65537", "size 65537 is larger than the 65536 bytes a variable may hold"},
    {"size:Setup", "missing '='"},
    {"size:Nope=4", "unknown variable 'Nope'"},
    {"pcd:205=256", "value 256 does not fit token 205, which holds 8 bits"},
    {"pcd:192=2", "holds a boolean"},
    {"pcd:8=0x10000", "holds 16 bits"},
    {"pcd:278=1", "pointer token"},
    {"pcd:0x100000000=1", "token 0x100000000 is larger than 0xFFFFFFFF"},
    {"pcd:x=1", "token 'x' is not a number"},
    {"pcd-bytes:205=01", "not a table: use pcd:205=V"},
    {"pcd-bytes:278=0x01", "without 0x"},
    {"pcd-bytes:278=abc", "odd number of hex digits"},
    {"pcd-bytes:278=zz", "'zz' is not a pair of hex digits"},
    {"msr:0x1AD=0x1FFFFFFFFFFFFFFFF", "does not fit in 64 bits"},
    {"msr:0x100000000=1", "MSR index 0x100000000 is larger"},
    {"msr:0x999=0xZ", "value '0xZ' is not a hex number"},
    {"pcd-bytes:4000=0", "odd number of hex digits"},
    {"cpuid:1.esi=1", "unknown register 'esi'"},
    {"cpuid:9.esi=1", "unknown register 'esi'"},
    {"cpuid:1=5", "expected cpuid:LEAF.eax=V"},
    {"cpuid:1.eax=0x100000000", "does not fit in 32 bits"},
    {"cpuid:x.eax=1", "leaf 'x' is not a number"},
    {"mmio16:0xFE010005=1", "address 0xFE010005 is not aligned"},
    {"mmio32:0xFE010002=1", "not aligned to the register width of 4 bytes"},
    {"mmio8:0xFE001024=0x100", "does not fit in a byte"},
    {"mmio32:0x100000000=1", "address 0x100000000 is larger"},
    {"policy:NoSuchBlock[0x1C]=1", "unknown policy block 'NoSuchBlock'"},
    {"board-setting:0x743=5", "odd number of hex digits"},
    {"device:trace-hub2=hidden", "unknown device 'trace-hub2'"},
    {"device:trace-hub0=gone", "is not visible, hidden or absent"},
    {"device:me=hidden", "visible or absent"},
    {"device:trace-hub0.colour=1", "has no field 'colour'"},
    {"device:trace-hub2=hidden", "(known: trace-hub0, trace-hub1, p2sb, me, host-bridge, lpc, spi;"},
    {"device:trace-hub1.colour=1", "trace-hub1 has no field 'colour' (known: bar, status)"},
    {"device:p2sb.bar=1", "p2sb has no field 'bar' (known: none)"},
    {"device:lpc.id=1", "(known: io-decode, decode-enables, generic0, generic1, generic2, generic3; its device ID"},
    {"board-setting:x=5a", "setting number 'x'"},
    {"board-list-result=0x100000000", "result 0x100000000 is larger"},
    {"policy:DebugEnableBlock[0x08]=1", "lies in the block header"},
    {"policy:DebugEnableBlock[0x1C]=0x100", "does not fit in a byte"},
    {"policy:MeOptionBlock.d[0xFFFF]=1", "lies outside MeOptionBlock"},
    {"policy:MeOptionBlock=1", "expected policy:BLOCK[OFF]=V"},
    {"boot-mode=0x100000000", "boot mode 0x100000000 is larger"},
    {"trigger-status=abc", "status 'abc' is not a number"},
    {"absent:Nobody", "unknown stand-in 'Nobody' (known: TraceHandleHob"},
    {"absent:", "unknown stand-in ''"},
    {"frobnicate:1=2", "unknown kind 'frobnicate:'"},
    {"verbose=1", "unknown setting 'verbose'"},
    {"memory-size=32K", "memory size 32K is outside 0x10000 to 0x80000000"},
    {"memory-size=3G", "is outside 0x10000 to 0x80000000"},
    {"memory-size=0x10800", "is not a whole number of 4 KiB pages"},
    {"memory-size=16T", "memory size '16T' is not a number"},
    {"memory-size=99999999999999999999G", "does not fit in 64 bits"},
    {"memory-size=0xFFFFFFFFFFFFFFFFG", "does not fit in 64 bits"},
    {"smram=", "no value after '='"},
    {"smram=0x7B000000", "has no '+SIZE'"},
    {"smram=0x7B000000+8M,", "empty descriptor in the list (smram=none"},
    {"smram=0x7B000000+8Q", "size '8Q' is not a number"},
    {"smram=@1+1", "start '' is empty"},
    {"smram=1@x+1", "processor start 'x' is not a number"},
    {"smram=1+1:z", "state 'z' is not a number"},
    {"smram=0xFFFFFFFFFFFFFFFF+2", "reaches past the 64-bit address space"},
    {"smram-count=0x100000000", "count 0x100000000 is larger"},
    {"device:host-bridge.tolud=0x7FFFFFFF", "TOLUD 0x7FFFFFFF is not a whole number of MiB"},
    {"device:host-bridge.tolud=4G", "TOLUD 4G is larger than 0xFFF00000"},
    {"device:host-bridge=hidden", "the host bridge is visible or absent"},
    {"device:host-bridge.tom=1", "host-bridge has no field 'tom'"},
    {"device:host-bridge.fc=0x100", "does not fit"},
    {"device:lpc=hidden", "the LPC bridge is visible or absent"},
    {"pch-did=0x10000", "does not fit"},
    {"pad:18.0.input=1", "GPIO table A (PCH device ID 0x4D87) has groups 0 to 17, not 18"},
    {"pad:5.8.input=1", "group 5 of GPIO table A has pads 0 to 7, not 8"},
    {"pad:1.2.level=1", "unknown pad field 'level'"},
    {"pad:1.2=1", "expected pad:GROUP.PAD.FIELD=V"},
    {"pad:1.2.input", "missing '='"},
    {"pad:1.2.input=", "no value after '='"},
    {"pad:1.2.input=2", "input is 0 or 1, not '2'"},
    {"pad:1.2.cfglock=yes", "cfglock is 0 or 1"},
    {"pad:1.2.owner=4", "owner 4 is larger than 0x3"},
    {"pad:1.2.dw0=0x100000000", "dw0 0x100000000 is larger than 0xFFFFFFFF"},
    {"pad:1.2.dw0=0x102", "bit 1 of DW0 is the input state"},
    {"pad:x.2.input=1", "group 'x' is not a number"},
    {"pad:1.0x10000.input=1", "pad 0x10000 is larger than 0xFFFF"},
};

// Every refusal has to name the setting as the user typed it, give the reason, and leave the board
// equal to the default.
TEST(BoardSetOption, RefusalsQuoteTheSettingSayWhyAndChangeNothing) {
  const BoardDescription original = DefaultBoard();
  for (const auto& c : RefusalCases) {
    const std::string message = board_test::ExpectRefused(ApplySetOption, c.change, c.reason, {}, original);
    // A prefix test again. The change appears unaltered between the quotes, spaces and all, and an
    // empty change gives an empty pair of quotes.
    EXPECT_EQ(message.rfind(std::string("--set \"") + c.change + "\": ", 0), 0u) << message;
  }
}

// The PCH device ID picks the GPIO table, so pad settings are held against the table that holds when
// they are made, and a later change of table may not leave one of them without its pad.
TEST(BoardSetOption, PadSettingsFollowTheTableThePchDeviceIdSelects) {
  BoardDescription board = DefaultBoard();
  ApplySetOption(board, "pad:17.15.input=1");  // table A: group 17 has 20 pads
  // Both changes would strand pad 17.15. Device ID 0x3885 selects table B, whose groups end at 16.
  // Without the LPC bridge the ID reads 0xFFFF, which selects table C, where group 17 ends at pad
  // 8. The board handed over already holds the pad, and it must come through both refusals
  // unchanged.
  for (const char* change : {"pch-did=0x3885", "device:lpc=absent"})
    board_test::ExpectRefused(ApplySetOption, change, "pad 17.15:", "give pch-did= before the pad: settings", board);
  ApplySetOption(board, "pch-did=0x4D9F");  // the same family
  // The pad can still be set after the ID changed within the family, so the table in force is
  // still A.
  ApplySetOption(board, "pad:17.15.input=0");

  // Table C has 20 groups, and group 17 has 9 pads there.
  BoardDescription tableC = DefaultBoard();
  // Given before the pads, as the table must be in place when they are checked.
  ApplySetOption(tableC, "pch-did=0x31D4");
  // Group 19 is the last of the 20 groups and does not exist in table A, so this is accepted only
  // because table C is in force.
  ApplySetOption(tableC, "pad:19.13.cfglock=1");
  // Pads count from 0, so with 9 pads the last is 8 and 9 is the first one refused. Table A, with
  // 20 pads in this group, would take it.
  EXPECT_THROW(ApplySetOption(tableC, "pad:17.9.input=1"), InputError);
  EXPECT_THROW(ApplySetOption(tableC, "pch-did=0x3885"), InputError);  // table B has groups 0 to 16
  ApplySetOption(tableC, "device:lpc=absent");  // reads 0xFFFF: table C still
  // The change of device ID keeps the table, so the pad setting made before it must still be
  // there.
  EXPECT_EQ(tableC.chipset.gpio.pads.at({19, 13}).cfgLock, true);
}

// A variable that was taken off the board is still a known name, so the message differs from the
// one for an unknown variable and tells the user which change brings it back. The board handed
// over is the one without Setup, and the refused write must not put it back.
TEST(BoardSetOption, AWriteToAMissingVariableSaysHowToStoreItAgain) {
  BoardDescription board = DefaultBoard();
  ApplySetOption(board, "missing:Setup");
  board_test::ExpectRefused(ApplySetOption, "Setup[0x2E]=1", "\"Setup\" is missing on this board (size:Setup=N", {},
                            board);
}

// The scenario loader needs this form: its messages put file, line and column where the command
// line has the option name, as in test.toml:2:17: followed by the quoted change.
TEST(BoardSetOption, ApplyBoardChangeQuotesTheChangeWithoutTheOptionName) {
  const std::string message = board_test::ExpectRefused(ApplyBoardChange, "pcd:205=256", "value 256");
  EXPECT_EQ(message.rfind("\"pcd:205=256\": value 256", 0), 0u) << message;
}

// Any text at all is either applied or refused with an InputError: mutations of valid changes and
// strings of the notation's own characters.
TEST(BoardSetOption, NoInputCrashesOrEscapesAsAnotherError) {
  // Characters for insertions: the brackets, separators and digits of the notation and letters of
  // its names, so that inserted text often still looks like a change.
  const std::string alphabet = "Setup.wd[]0x12FfE:=-pcdmsrizeabnt_ \t9";
  std::vector<std::string> seeds;
  for (const auto& c : VariableWriteCases) seeds.emplace_back(c.change);
  for (const auto& c : FormCases) seeds.emplace_back(c.change);
  for (const auto& c : RefusalCases) seeds.emplace_back(c.change);
  // The fixed seed makes a failing round come up again on the next run with the same standard
  // library. The generator's output is laid down by the standard, but that of the distribution
  // below is not.
  std::mt19937 random(2024);
  // Gives an index from 0 to n - 1. n must not be 0, as n - 1 would then wrap round to the largest
  // size_t; the calls below pass non-empty sizes or size + 1.
  auto pick = [&](size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(random); };
  for (int round = 0; round < 20000; ++round) {
    std::string change = seeds[pick(seeds.size())];
    const size_t edits = 1 + pick(4);
    for (size_t e = 0; e < edits; ++e) {
      // The position may equal the length. An insertion there appends, while the other two edits
      // need an existing character and do nothing. The table of refusals includes the empty
      // string, and deletions can empty a short one, hence the separate case.
      const size_t at = change.empty() ? 0 : pick(change.size() + 1);
      switch (pick(3)) {
        case 0: change.insert(at, 1, alphabet[pick(alphabet.size())]); break;
        case 1: if (at < change.size()) change.erase(at, 1); break;
        // Any of the 256 byte values, including NUL, control characters and bytes that are not
        // ASCII.
        default: if (at < change.size()) change[at] = static_cast<char>(pick(256)); break;
      }
    }
    // Rounds do not add up: each works on an untouched board, so the change string printed on
    // failure is enough to reproduce it.
    BoardDescription board = DefaultBoard();
    try {
      ApplySetOption(board, change);
    } catch (const InputError&) {
    } catch (const std::exception& other) {
      // Ends the test at the first wrong exception type, with the change that caused it. A quiet
      // InputError is the expected refusal and lets the loop go on.
      FAIL() << "change \"" << change << "\" threw " << other.what();
    }
  }
}

}  // namespace
}  // namespace platform
