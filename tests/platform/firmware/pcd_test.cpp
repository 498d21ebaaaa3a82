// Both PCD PPIs over the PCD database: widths, pointer tokens and their board memory, unknown
// tokens and the records.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "module/pi/guids.h"
#include "platform/firmware/pcd_database.h"
#include "platform/firmware/pcd_ppi.h"
#include "platform/machine/machine.h"
#include "platform/pei/pei_core.h"

namespace platform {
namespace {

// Places values and byte buffers in a PCD database and checks what comes back through the two PPI
// tables located in a PEI core, and what the database logs about it. The fixture fills the
// database, installs both tables and looks them up again, so its tests call through the located
// function pointers. Both tables work on the same database, so they share one read log and one
// write log, whose records are checked by index in call order. Further tests build a database with
// no core behind it, or query one directly.
constexpr EFI_GUID TokenSpace = MakeGuid("AC05BF33-995A-4ED4-AAB8-EF7AE80F5CB0");
// No token is ever set in this space, so token 5 asked for here must be refused although
// TokenSpace has a token 5.
constexpr EFI_GUID OtherSpace = MakeGuid("00000001-0000-0000-0000-000000000000");

// Members are built in the order they are declared, and each leans on those above it: core takes
// machine, database takes core for its buffers, ppi takes database. Moving one up would hand it an
// object that is not built yet.
class FirmwarePcdTest : public ::testing::Test {
 protected:
  // A write through a PPI succeeds only for a token that already exists, so even tokens a test
  // overwrites get a value here: 218 and token 5 of TokenSpace start as 0.
  FirmwarePcdTest() : core(machine, Guarded()), database(core), ppi(database), scope(machine) {
    database.Set(35, 0x1122334455667788ull);
    database.Set(192, 1);
    database.Set(218, 0);
    EXPECT_TRUE(database.SetBuffer(278, {0xDE, 0xAD, 0xBE, 0xEF}));
    database.SetInTokenSpace(TokenSpace, 5, 0);
    EXPECT_EQ(ppi.InstallPcdPpi(core), EFI_SUCCESS);
    EXPECT_EQ(ppi.InstallPiPcdPpi(core), EFI_SUCCESS);
    pcd = static_cast<const PCD_PPI*>(core.FindPpi(PcdPpiGuid));
    piPcd = static_cast<const EFI_PEI_PCD_PPI*>(core.FindPpi(PiPcdPpiGuid));
  }

  // The guards must be set before the core is built, because the red zone test expects a breach
  // report for a write just behind a buffer.
  static PeiCoreSettings Guarded() {
    PeiCoreSettings settings;
    settings.allocationGuards = true;
    return settings;
  }

  Machine machine;
  PeiCore core;
  PcdDatabase database;
  PcdPpi ppi;
  ActiveMachineScope scope;
  const PCD_PPI* pcd = nullptr;
  const EFI_PEI_PCD_PPI* piPcd = nullptr;
};

TEST_F(FirmwarePcdTest, GettersAnswerTheLowBytesOfTheirWidth) {
  ASSERT_NE(pcd, nullptr);
  EXPECT_EQ(pcd->Get8(35), 0x88);
  EXPECT_EQ(pcd->Get16(35), 0x7788);
  EXPECT_EQ(pcd->Get32(35), 0x55667788u);
  EXPECT_EQ(pcd->Get64(35), 0x1122334455667788ull);
  EXPECT_EQ(pcd->GetBool(192), 1);
  const auto& reads = database.Reads();
  // Each of the five getter calls left one record, so index 2 is Get32 and index 4 is GetBool. The
  // recorded value is the narrowed one the caller got, not the stored 64 bits.
  ASSERT_EQ(reads.size(), 5u);
  EXPECT_EQ(reads[2].access, PcdAccess::Get32);
  EXPECT_EQ(reads[2].value, 0x55667788u);
  EXPECT_TRUE(reads[4].known);
}

TEST_F(FirmwarePcdTest, PointerTokenKeepsItsBuffer) {
  const auto* first = static_cast<const uint8_t*>(pcd->GetPtr(278));
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(std::memcmp(first, "\xDE\xAD\xBE\xEF", 4), 0);
  // Tokens added after a pointer was handed out must not move the earlier buffer, since a caller
  // may still hold its address.
  database.Set(1, 1);
  EXPECT_TRUE(database.SetBuffer(2, {1}));
  EXPECT_EQ(pcd->GetPtr(278), first);
  EXPECT_EQ(pcd->GetPtr(35), nullptr);  // a value token has no buffer
  EXPECT_EQ(pcd->GetSize(278), 4u);
  EXPECT_EQ(pcd->GetSize(35), 0u);
  EXPECT_EQ(pcd->GetSize(997), 0u);
  // A size query is logged as a read even when the token is unknown. The known flag is what tells
  // 997 from value token 35, as both answer 0.
  EXPECT_EQ(database.Reads().back().access, PcdAccess::GetSize);
  EXPECT_FALSE(database.Reads().back().known);
}

// The module reads a pointer token's bytes in board memory, so a table it overruns lies inside
// the simulated machine, and a write past the bytes reaches the core's red zone behind them. A
// buffer larger than any pool request goes into pages and ends where their red zone begins.
TEST_F(FirmwarePcdTest, BuffersLieInBoardMemoryWithARedZoneBehind) {
  const std::vector<uint8_t> large(0x10000, 0x5A);
  ASSERT_TRUE(database.SetBuffer(300, large));
  for (const uint32_t token : {278u, 300u}) {
    SCOPED_TRACE(token);
    auto* bytes = static_cast<uint8_t*>(pcd->GetPtr(token));
    const uint32_t size = pcd->GetSize(token);
    const auto at = reinterpret_cast<uintptr_t>(bytes);
    EXPECT_GE(at, core.Memory().Bottom());
    EXPECT_LE(at + size, core.Memory().Top());
    EXPECT_TRUE(core.Memory().GuardBreaches().empty());
    // One flipped byte directly behind the buffer, offset 4 for token 278, has to be reported at
    // exactly that address. XOR changes the byte whatever the fill value is.
    bytes[size] ^= 0xFF;
    const auto breaches = core.Memory().GuardBreaches();
    ASSERT_EQ(breaches.size(), 1u);
    EXPECT_EQ(breaches[0].address + breaches[0].firstOffset, at + size);
    // The second XOR restores the byte. Without it token 300 would start with the breach of token
    // 278 and the empty check would fail.
    bytes[size] ^= 0xFF;
  }
  EXPECT_EQ(std::memcmp(pcd->GetPtr(300), large.data(), large.size()), 0);
}

// With no core there is nowhere to put bytes, so SetBuffer returns false and Buffer stays empty,
// while plain values still work.
TEST(FirmwarePcdWithoutBoardMemory, HoldsValuesButNoBytes) {
  PcdDatabase database;
  EXPECT_FALSE(database.SetBuffer(278, {1, 2}));
  EXPECT_FALSE(database.Buffer(278).has_value());
  database.Set(7, 1);
  EXPECT_EQ(database.Value(7), 1u);
}

TEST_F(FirmwarePcdTest, UnknownTokensReadZeroAndRefuseWrites) {
  EXPECT_EQ(pcd->Get32(999), 0u);
  EXPECT_EQ(pcd->GetBool(998), 0);
  EXPECT_EQ(pcd->GetPtr(997), nullptr);
  EXPECT_EQ(pcd->Set32(996, 5), EFI_NOT_FOUND);
  EXPECT_FALSE(database.Value(996).has_value());
  for (const auto& read : database.Reads()) EXPECT_FALSE(read.known) << read.token;
  EXPECT_TRUE(database.WasRead(998));
  EXPECT_FALSE(database.WasRead(996));
  // The refused write creates no token and does not count as a read, but it is still logged with
  // the status the caller got.
  ASSERT_EQ(database.Writes().size(), 1u);
  EXPECT_EQ(database.Writes()[0].status, EFI_NOT_FOUND);
}

TEST_F(FirmwarePcdTest, WritesAreStoredAndRecordedInOrder) {
  EXPECT_EQ(pcd->Set8(218, 0xFF), EFI_SUCCESS);
  EXPECT_EQ(pcd->Set32(35, 0xC0000000u), EFI_SUCCESS);
  EXPECT_EQ(pcd->Set64(192, 0x0000000100000002ull), EFI_SUCCESS);
  EXPECT_EQ(piPcd->Set64(&TokenSpace, 5, 0xAABBCCDD00112233ull), EFI_SUCCESS);
  EXPECT_EQ(piPcd->Set64(&OtherSpace, 5, 1), EFI_NOT_FOUND);
  EXPECT_EQ(piPcd->Set64(nullptr, 5, 1), EFI_INVALID_PARAMETER);

  EXPECT_EQ(database.Value(218), 0xFFu);
  EXPECT_EQ(database.Value(35), 0xC0000000u);  // a 32-bit write replaces the whole value
  EXPECT_EQ(database.Value(192), 0x0000000100000002ull);
  EXPECT_EQ(database.ValueInTokenSpace(TokenSpace, 5), 0xAABBCCDD00112233ull);
  // The token space qualifies the number: token 5 of the local space is untouched.
  EXPECT_FALSE(database.Value(5).has_value());

  const auto& writes = database.Writes();
  // Six records although four writes were stored: the refusals for the other space and for the
  // null GUID are logged too.
  ASSERT_EQ(writes.size(), 6u);
  const uint32_t tokens[] = {218, 35, 192, 5, 5, 5};
  for (size_t i = 0; i < writes.size(); ++i) EXPECT_EQ(writes[i].token, tokens[i]) << i;
  EXPECT_EQ(writes[1].access, PcdAccess::Set32);
  EXPECT_FALSE(writes[2].tokenSpace.has_value());
  ASSERT_TRUE(writes[3].tokenSpace.has_value());
  EXPECT_TRUE(SameGuid(*writes[3].tokenSpace, TokenSpace));
  EXPECT_EQ(writes[3].value, 0xAABBCCDD00112233ull);
}

// A member left null cannot be called, so code that starts to use one needs it filled in first,
// and this test changed with it.
TEST_F(FirmwarePcdTest, OnlyTheMembersInUseAreOffered) {
  EXPECT_EQ(pcd->SetSku, nullptr);
  EXPECT_EQ(pcd->Set16, nullptr);
  for (void* slot : piPcd->Slots) EXPECT_EQ(slot, nullptr);
}

// The interface exists before it is installed in a core, but does not reach the database: token 7
// holds 1, yet Get8 answers 0 and no read is logged.
TEST(FirmwarePcdWithoutCore, AnswersZeroAndNotReady) {
  PcdDatabase database;
  database.Set(7, 1);
  PcdPpi ppi(database);
  EXPECT_EQ(ppi.Interface()->Get8(7), 0);
  EXPECT_EQ(ppi.Interface()->Set8(7, 0), EFI_NOT_READY);
  EXPECT_TRUE(database.Reads().empty());
}

}  // namespace
}  // namespace platform

namespace {

TEST(PcdDatabaseTables, TokenGivenOnlyBytesReadsAsTheTableAddress) {
  platform::Machine machine;
  platform::PeiCore core(machine);
  platform::PcdDatabase pcds(core);
  ASSERT_TRUE(pcds.SetBuffer(79, {2, 0x11, 0x22}));
  // The token has bytes but no value, so the read answers where the bytes lie. A 32-bit access can
  // carry the whole pointer only if the table lies below 4 GiB.
  const uint64_t address = pcds.Read(79, platform::PcdAccess::Get32);
  ASSERT_NE(address, 0u);
  EXPECT_EQ(*reinterpret_cast<const uint8_t*>(static_cast<uintptr_t>(address)), 2);
  EXPECT_EQ(address, reinterpret_cast<uintptr_t>(pcds.ReadPointer(79)));
  // The size counts the bytes given, the leading 2 included.
  EXPECT_EQ(pcds.ReadSize(79), 3u);
  // A value given later replaces the bytes: the table's size no longer describes what the token
  // names.
  pcds.Set(79, 0x1234);
  EXPECT_EQ(pcds.Read(79, platform::PcdAccess::Get32), 0x1234u);
  EXPECT_EQ(pcds.ReadSize(79), 0u);
  EXPECT_EQ(pcds.ReadPointer(79), nullptr);
}

}  // namespace
