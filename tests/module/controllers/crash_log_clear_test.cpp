// CrashLogClearRequested: the discovery value's permission, the Setup byte at 0x848, and a Setup
// read that fails, which must never clear the PMC's only copy of the log.
#include <gtest/gtest.h>

#include <cstring>

#include "module/controllers/crash_log.h"
#include "tests/module/controllers/crash_log_fixture.h"

namespace {

// A variable PPI that fills the caller's buffer with 1s and then reports a device error, as a store
// that failed half-way through a read would.
EFI_STATUS EFIAPI FailingAfterWriting(const EFI_PEI_READ_ONLY_VARIABLE2_PPI*, const char16_t*, const EFI_GUID*,
                                      uint32_t*, UINTN* size, void* data) {
  if (data != nullptr && size != nullptr) std::memset(data, 1, *size);
  return EFI_DEVICE_ERROR;
}

TEST(CrashLogClearRequested, FollowsTheSetupByteWhereTheDiscoveryValueAllowsClearing) {
  struct Case {
    const char* name;
    uint64_t discovery;
    uint8_t setup848;
    BOOLEAN expected;
    size_t setupReads;
  } cases[] = {
      {"mechanism 0, byte 1", Mechanism0(0x100), 1, TRUE, 1},
      {"mechanism 0, byte 2", Mechanism0(0x100), 2, FALSE, 1},
      {"mechanism 0, byte 0", Mechanism0(0x100), 0, FALSE, 1},
      {"mechanism 1 allowed, byte 1", Mechanism1(0, 1u << 5), 1, TRUE, 1},
      {"mechanism 1 not allowed, byte 1", Mechanism1(0, 0), 1, FALSE, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CrashLogBoard board;
    board.SetSetupByte(0x848, c.setup848);
    EXPECT_EQ(board.OnModuleStack([&] { return CrashLogClearRequested(c.discovery); }), c.expected);
    EXPECT_EQ(board.SetupReads(), c.setupReads);
  }
}

TEST(CrashLogClearRequested, AFailedSetupReadIsNoRequest) {
  {
    SCOPED_TRACE("Setup larger than the read");
    CrashLogBoard board;
    std::vector<uint8_t> large(4000, 1);
    board.store.Set("Setup", SetupGuid, large);
    EXPECT_FALSE(board.OnModuleStack([] { return CrashLogClearRequested(Mechanism0(0x100)); }));
  }
  {
    SCOPED_TRACE("no variable PPI");
    CrashLogBoard board({}, {}, false);
    EXPECT_FALSE(board.OnModuleStack([] { return CrashLogClearRequested(Mechanism0(0x100)); }));
  }
  {
    SCOPED_TRACE("a read that fails after writing the buffer");
    CrashLogBoard board({}, {}, false);
    static EFI_PEI_READ_ONLY_VARIABLE2_PPI failing = {FailingAfterWriting, nullptr};
    ASSERT_EQ(board.core.InstallPpi(ReadOnlyVariable2PpiGuid, &failing), EFI_SUCCESS);
    EXPECT_FALSE(board.OnModuleStack([] { return CrashLogClearRequested(Mechanism0(0x100)); }));
  }
}

}  // namespace
