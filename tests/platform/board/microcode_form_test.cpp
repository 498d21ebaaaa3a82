// The microcode forms: what each sets on the board, scenario keys that reach the same forms, and
// that every refusal names what is wrong and leaves the board as it was.
#include <gtest/gtest.h>

#include "platform/board/default_board.h"
#include "platform/board/input_error.h"
#include "platform/board/scenario_loader.h"
#include "platform/board/set_option.h"
#include "tests/platform/board/board_test_support.h"

namespace platform {
namespace {

TEST(MicrocodeForms, SetTheUpdatesTheProviderAndTheHob) {
  BoardDescription board = DefaultBoard();
  // The count is taken from the default board rather than written out, because the append further
  // down needs the index just past the last update.
  const size_t defaults = board.microcodeUpdates.size();
  ASSERT_GE(defaults, 1u);
  // The options pile up on one board, so the checks below see their combined result. The extended
  // count is set to 25 after two entries are listed, which shows that the count is held apart from
  // the list.
  for (const char* change :
       {"microcode:0.signature=0x906A4", "microcode:0.flags=0x80", "microcode:0.revision=0x42",
        "microcode:0.date=0x12312024", "microcode:0.data-size=0x400", "microcode:0.checksum=wrong",
        "microcode:0.extended=0x706A8/0x02, 0x706A9/0x40", "microcode:0.extended-count=25",
        "microcode-provider=update:2", "microcode-provider-status=0x8000000E", "policy-byte-hob=A5B6",
        "microcode-volume=absent"})
    ApplySetOption(board, change);
  // Starts from a default-constructed update and compares the whole struct at the end, so a field
  // that no option above names must still hold its default value.
  MicrocodeUpdate expected;
  expected.signature = 0x906A4;
  expected.flags = 0x80;
  expected.revision = 0x42;
  expected.date = 0x12312024;
  expected.dataSize = 0x400;
  expected.wrongChecksum = true;
  expected.extendedTable = true;
  expected.extended = {{0x706A8, 0x02}, {0x706A9, 0x40}};
  expected.extendedCount = 25;
  EXPECT_EQ(board.microcodeUpdates[0], expected);
  // Naming an update for the provider also marks it as installed; no separate option does that
  // here.
  EXPECT_TRUE(board.microcodeProvider.installed);
  EXPECT_EQ(board.microcodeProvider.update, 2u);
  EXPECT_EQ(board.microcodeProvider.status, 0x8000000Eu);
  EXPECT_EQ(board.policyByteHob, (std::vector<uint8_t>{0xA5, 0xB6}));
  EXPECT_FALSE(board.microcodeVolume);

  // One past the last adds an update; N=none cuts the list there.
  ApplySetOption(board, "microcode:" + std::to_string(defaults) + ".signature=0x1");
  // The index equal to the old count is accepted and creates the update, and its signature is set
  // by the same option.
  EXPECT_EQ(board.microcodeUpdates.size(), defaults + 1);
  EXPECT_EQ(board.microcodeUpdates.back().signature, 1u);
  // microcode:1=none drops update 1 and those after it, so update 0 is left alone whatever the
  // default count was. The options before it undo the extended table and the count on that
  // remaining update.
  for (const char* change : {"microcode:0.extended=none", "microcode:0.extended-count=auto", "microcode:1=none",
                             "microcode-provider=0xFFCD0100", "policy-byte-hob=none", "microcode-volume=present"})
    ApplySetOption(board, change);
  EXPECT_FALSE(board.microcodeUpdates[0].extendedTable);
  EXPECT_TRUE(board.microcodeUpdates[0].extended.empty());
  EXPECT_FALSE(board.microcodeUpdates[0].extendedCount.has_value());
  EXPECT_EQ(board.microcodeUpdates.size(), 1u);
  // An address in place of update:N switches the provider to a fixed patch address, and the update
  // number has to go so that the two cannot both be set.
  EXPECT_FALSE(board.microcodeProvider.update.has_value());
  EXPECT_EQ(board.microcodeProvider.patch, 0xFFCD0100u);
  EXPECT_TRUE(board.policyByteHob.empty());
  EXPECT_TRUE(board.microcodeVolume);
  ApplySetOption(board, "microcode-provider=none");
  EXPECT_FALSE(board.microcodeProvider.installed);
  // Unlike none, which removes the extended table, empty keeps a table that has no entries. The
  // entry list is empty in both cases, so extendedTable is what tells them apart.
  ApplySetOption(board, "microcode:0.extended=empty");
  EXPECT_TRUE(board.microcodeUpdates[0].extendedTable);
  EXPECT_TRUE(board.microcodeUpdates[0].extended.empty());
}

TEST(MicrocodeForms, ScenarioKeysMeanTheSameChanges) {
  BoardDescription fromFile = DefaultBoard();
  // The top-level keys stand before [microcode] because TOML assigns every key after a table
  // header to that table. The update number and field form one quoted key, since a bare dotted key
  // would nest. 07 is quoted as TOML allows no leading zero in an integer.
  ApplyScenarioText(fromFile, R"(
microcode-provider = "update:1"
microcode-provider-status = 0x3
policy-byte-hob = "07"
microcode-volume = "present"
[microcode]
"0.signature" = 0x706A8
"0.checksum" = "wrong"
"1.extended" = "0x706A8/0x2"
)",
                    "microcode.toml");
  // Same changes in a different order, with the status written as 3 instead of 0x3; neither
  // difference may show in the resulting board.
  BoardDescription fromSet = DefaultBoard();
  for (const char* change : {"microcode-provider=update:1", "microcode-provider-status=3", "policy-byte-hob=07",
                             "microcode:0.signature=0x706A8", "microcode:0.checksum=wrong",
                             "microcode:1.extended=0x706A8/0x2"})
    ApplySetOption(fromSet, change);
  board_test::ExpectSameBoard(fromFile, fromSet);
}

TEST(MicrocodeForms, RefusalsSayWhyAndChangeNothing) {
  const struct {
    const char* change;
    const char* reason;
  } cases[] = {
      {"microcode:9.signature=1", "update number 9 is larger than 0x3"},
      {"microcode:x.signature=1", "update number 'x'"},
      {"microcode:.signature=1", "no update number"},
      {"microcode:0.colour=1", "a microcode update has no field 'colour'"},
      {"microcode:0.signature=0x100000000", "signature 0x100000000 is larger than"},
      {"microcode:0.data-size=0x402", "data size 0x402 is not a whole number of dwords"},
      {"microcode:0.data-size=0x40000", "data size 0x40000 is larger than 0x30000"},
      {"microcode:0.checksum=maybe", "checksum 'maybe' is not right or wrong"},
      {"microcode:0.extended=0x706A8", "extended entry '0x706A8' is not SIGNATURE/FLAGS"},
      {"microcode:0.extended=0x706A8/2,", "extended entry '' is not SIGNATURE/FLAGS"},
      {"microcode:0.extended=0x706A8/zz", "flags 'zz'"},
      {"microcode:0.extended-count=many", "count 'many'"},
      {"microcode:0=gone", "expected microcode:N.FIELD=V or microcode:N=none"},
      {"microcode:0.signature", "missing '='"},
      {"microcode-volume=maybe", "'maybe' is not present or absent"},
      {"microcode-provider=update:64", "update number 64 is larger than 0x3F"},
      {"microcode-provider=somewhere", "patch address 'somewhere'"},
      {"microcode-provider-status=bad", "status 'bad'"},
      {"policy-byte-hob=0x01", "without 0x"},
      {"policy-byte-hob=123", "odd number of hex digits"},
      {"policy-byte-hob=zz", "'zz' is not a pair of hex digits"},
  };
  for (const auto& c : cases) platform::board_test::ExpectRefused(ApplySetOption, c.change, c.reason);
}

}  // namespace
}  // namespace platform
