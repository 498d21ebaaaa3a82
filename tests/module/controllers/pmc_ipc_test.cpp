// PmcIpcCommand and CrashLogDiscovery against the PMC mailbox model: what reaches the mailbox, the
// bounded wait for the busy bit in virtual time, the error bit, and the read buffer.
#include <gtest/gtest.h>

#include <array>

#include "module/controllers/crash_log.h"
#include "module/controllers/pmc_ipc.h"
#include "tests/module/controllers/crash_log_fixture.h"

namespace {

using platform::AccessDirection;
using platform::PmcFault;

// Builds the chipset settings for one mailbox scenario. The default latency of 2000 ns is shorter
// than one 10 us wait, so a command with the defaults is finished at the second status read.
platform::ChipsetSettings Pmc(uint64_t discovery, uint64_t latencyNs = 2000, PmcFault fault = PmcFault::None) {
  platform::ChipsetSettings settings;
  settings.pmc.crashLogDiscovery = discovery;
  settings.pmc.commandLatencyNs = latencyNs;
  settings.pmc.fault = fault;
  return settings;
}

TEST(PmcIpcCommand, WritesTheBufferThenTheCommandAndReadsTheAnswerOnceIdle) {
  CrashLogBoard board(Pmc(0x1122334455667788ull));
  const uint32_t write[4] = {0xA, 0xB, 0xC, 0xD};
  uint32_t read[4] = {0xEE, 0xEE, 0xEE, 0xEE};
  ASSERT_EQ(PmcIpcCommand(PmcCrashLogDiscover, write, read), EFI_SUCCESS);

  // The status reads are filtered out and the memory writes keep their log order, so the
  // comparison below checks the sequence as well as the addresses and values.
  std::vector<std::pair<uint64_t, uint64_t>> writes;
  for (const auto& record : board.machine.Log().Entries())
    if (record.kind == platform::AccessKind::Memory && record.direction == AccessDirection::Write)
      writes.emplace_back(record.address, record.value);
  const std::vector<std::pair<uint64_t, uint64_t>> expected = {
      {0xFE000080, 0xA}, {0xFE000084, 0xB}, {0xFE000088, 0xC}, {0xFE00008C, 0xD}, {0xFE000000, 0x000410A6}};
  EXPECT_EQ(writes, expected);
  // The low half of the 64-bit answer comes first: 0x1122334455667788 gives 0x55667788, then
  // 0x11223344. The 0xEE fill is gone from the last two words too, so all four words are copied
  // back.
  EXPECT_EQ((std::array<uint32_t, 4>{read[0], read[1], read[2], read[3]}),
            (std::array<uint32_t, 4>{0x55667788, 0x11223344, 0, 0}));
  ASSERT_EQ(board.chipset.pmc->Requests().size(), 1u);
  EXPECT_EQ(board.chipset.pmc->Requests()[0].writeBuffer, (std::array<uint32_t, 4>{0xA, 0xB, 0xC, 0xD}));
  // 2 us of latency is a wait of 10 us: the status is read before and after it.
  EXPECT_EQ(board.chipset.pmc->StatusReads(), 2u);
  EXPECT_TRUE(board.machine.GuestErrors().Empty());
}

TEST(PmcIpcCommand, WaitIsBoundedAndTheErrorBitWinsOverEverything) {
  struct Case {
    const char* name;
    uint64_t latencyNs;
    PmcFault fault;
    EFI_STATUS status;
  } cases[] = {
      {"answers after 0.5 ms", 500000, PmcFault::None, EFI_SUCCESS},
      {"answers after 0.9 s", 900000000, PmcFault::None, EFI_SUCCESS},
      {"answers after 2 s: too late", 2000000000, PmcFault::None, EFI_TIMEOUT},
      {"busy for ever", 2000, PmcFault::StuckBusy, EFI_TIMEOUT},
      {"error bit", 2000, PmcFault::Error, EFI_DEVICE_ERROR},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CrashLogBoard board(Pmc(0x0000000100000001ull, c.latencyNs, c.fault));
    // A case that times out makes 100,002 status reads. Recording is off to keep those out of the
    // log; the model's own StatusReads counter goes on counting.
    board.machine.Log().SetEnabled(false);
    const uint32_t write[4] = {};
    uint32_t read[4] = {7, 7, 7, 7};
    EXPECT_EQ(PmcIpcCommand(PmcCrashLogDiscover, write, read), c.status);
    if (c.status == EFI_SUCCESS) {
      EXPECT_EQ(read[0], 1u);
      EXPECT_EQ(read[1], 1u);
    } else {
      EXPECT_EQ(read[0], 7u) << "a failed command leaves the caller's buffer alone";
    }
    if (c.status == EFI_TIMEOUT) {
      // The first read, then one after each of 100,001 waits of 10 us: about one second.
      EXPECT_EQ(board.chipset.pmc->StatusReads(), 100002u);
      // 100,001 waits of 10 us come to 1.00001 s, just over the lower bound. The upper bound
      // leaves room for the time the status reads themselves take.
      EXPECT_GE(board.machine.NowNs(), 1000000000ull);
      EXPECT_LT(board.machine.NowNs(), 1200000000ull);
    }
  }
}

TEST(PmcIpcCommand, WithoutReadBufferNothingIsReadBack) {
  CrashLogBoard board(Pmc(1));
  const uint32_t write[4] = {};
  EXPECT_EQ(PmcIpcCommand(PmcCrashLogClear, write, nullptr), EFI_SUCCESS);
  // The range is the four dwords of the read buffer, and the check covers reads and writes alike.
  // A null buffer must not lead to reading the answer and dropping it.
  for (const auto& record : board.machine.Log().Entries())
    EXPECT_FALSE(record.address >= PmcIpcReadBuffer && record.address < PmcIpcReadBuffer + 16);
  EXPECT_TRUE(board.chipset.pmc->Cleared());
}

TEST(CrashLogDiscovery, CombinesTheTwoReadWordsAndRefusesAMissingOutput) {
  CrashLogBoard board(Pmc(0xABCD000001000001ull));
  EXPECT_EQ(CrashLogDiscovery(nullptr), EFI_INVALID_PARAMETER);
  // The null pointer is refused before anything is sent. This also makes the count of one request
  // further down belong to the valid call alone.
  EXPECT_TRUE(board.chipset.pmc->Requests().empty());
  uint64_t discovery = 0;
  ASSERT_EQ(CrashLogDiscovery(&discovery), EFI_SUCCESS);
  EXPECT_EQ(discovery, 0xABCD000001000001ull);
  ASSERT_EQ(board.chipset.pmc->Requests().size(), 1u);
  EXPECT_EQ(board.chipset.pmc->Requests()[0].writeBuffer, (std::array<uint32_t, 4>{}));

  // This board is built while the first one still exists, and the next call reaches the newer one,
  // as its error status shows.
  CrashLogBoard failing(Pmc(1, 2000, PmcFault::Error));
  discovery = 0x5A5A;
  EXPECT_EQ(CrashLogDiscovery(&discovery), EFI_DEVICE_ERROR);
  // The marker survives, so a caller must test the status and not the value: after a failure the
  // output still holds whatever was there before.
  EXPECT_EQ(discovery, 0x5A5Au);
}

}  // namespace
