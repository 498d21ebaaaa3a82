// The read-only variable PPI's GetVariable rules, through its interface.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/firmware/variable_ppi.h"
#include "platform/firmware/variable_store.h"
#include "platform/machine/machine.h"
#include "platform/pei/pei_core.h"

namespace platform {
namespace {

// Checks the rules of GetVariable and of the store behind it. The fixture puts two variables in a
// store, and Get calls the PPI's interface directly, which works without a core; only the last
// test installs it. The size argument goes both ways: the buffer's size on entry, the variable's
// size on return. Each call also leaves a record that Reads returns.
constexpr EFI_GUID Vendor = MakeGuid("EC87D643-EBA4-4BB5-A1E5-3F3E36B20DA9");
constexpr EFI_GUID OtherVendor = MakeGuid("4570B7F1-ADE8-4943-8DC3-406472842384");

class FirmwareVariableTest : public ::testing::Test {
 protected:
  FirmwareVariableTest() : ppi(store) {
    // Set without attributes, so it gets the default that a later test compares with
    // SetupVariableAttributes.
    store.Set("Setup", Vendor, {1, 2, 3, 4, 5, 6});
    store.Set("Empty", Vendor, {}, EFI_VARIABLE_BOOTSERVICE_ACCESS);
  }
  EFI_STATUS Get(const char16_t* name, const EFI_GUID* vendor, uint32_t* attributes, UINTN* size, void* data) {
    return ppi.Interface()->GetVariable(ppi.Interface(), name, vendor, attributes, size, data);
  }

  VariableStore store;
  VariablePpi ppi;
};

// One call and its expected outcome. sizeIn and sizeOut are the same variable before and after the
// call, and copied tells whether the six data bytes must reach the buffer.
struct ReadCase {
  const char* what;
  const char16_t* name;
  bool nullVendor;
  const EFI_GUID* vendor;
  UINTN sizeIn;
  bool nullData;
  EFI_STATUS status;
  UINTN sizeOut;
  bool copied;
};

TEST_F(FirmwareVariableTest, ReadRules) {
  // The size changes only once the variable is found: a buffer of 5 returns 6, the size needed,
  // whereas a failed lookup or a bad argument leaves the size as passed. Null data is accepted
  // with size 0, which makes a size query possible.
  const ReadCase cases[] = {
      {"exact size", u"Setup", false, &Vendor, 6, false, EFI_SUCCESS, 6, true},
      {"larger buffer", u"Setup", false, &Vendor, 100, false, EFI_SUCCESS, 6, true},
      {"one byte short", u"Setup", false, &Vendor, 5, false, EFI_BUFFER_TOO_SMALL, 6, false},
      {"size query", u"Setup", false, &Vendor, 0, true, EFI_BUFFER_TOO_SMALL, 6, false},
      {"other vendor", u"Setup", false, &OtherVendor, 6, false, EFI_NOT_FOUND, 6, false},
      {"name differs in case", u"setup", false, &Vendor, 6, false, EFI_NOT_FOUND, 6, false},
      {"prefix of a name", u"Set", false, &Vendor, 6, false, EFI_NOT_FOUND, 6, false},
      {"empty variable", u"Empty", false, &Vendor, 0, true, EFI_SUCCESS, 0, false},
      {"null name", nullptr, false, &Vendor, 6, false, EFI_INVALID_PARAMETER, 6, false},
      {"null vendor", u"Setup", true, nullptr, 6, false, EFI_INVALID_PARAMETER, 6, false},
      {"null data, non-zero size", u"Setup", false, &Vendor, 6, true, EFI_INVALID_PARAMETER, 6, false},
  };
  for (const auto& c : cases) {
    // The 0xEE filling makes unwanted writes visible, and 100 bytes match the largest size any row
    // claims.
    std::vector<uint8_t> buffer(100, 0xEE);
    UINTN size = c.sizeIn;
    const EFI_STATUS status = Get(c.name, c.vendor, nullptr, &size, c.nullData ? nullptr : buffer.data());
    EXPECT_EQ(status, c.status) << c.what;
    EXPECT_EQ(size, c.sizeOut) << c.what;
    const std::vector<uint8_t> expected =
        c.copied ? std::vector<uint8_t>{1, 2, 3, 4, 5, 6} : std::vector<uint8_t>(6, 0xEE);
    EXPECT_EQ(std::vector<uint8_t>(buffer.begin(), buffer.begin() + 6), expected) << c.what;
    // The byte after the data stays untouched even when the caller claims room for 100.
    EXPECT_EQ(buffer[6], 0xEE) << c.what;
  }
  EXPECT_EQ(Get(u"Setup", &Vendor, nullptr, nullptr, nullptr), EFI_INVALID_PARAMETER);
  // Refused calls are recorded as well, including the one with a null size pointer just above.
  ASSERT_EQ(ppi.Reads().size(), std::size(cases) + 1);
}

TEST_F(FirmwareVariableTest, AttributesAreWrittenWhenAskedFor) {
  uint8_t buffer[8];
  uint32_t attributes = 0;
  UINTN size = sizeof(buffer);
  ASSERT_EQ(Get(u"Setup", &Vendor, &attributes, &size, buffer), EFI_SUCCESS);
  EXPECT_EQ(attributes, SetupVariableAttributes);
  attributes = 0;
  size = 0;
  ASSERT_EQ(Get(u"Empty", &Vendor, &attributes, &size, nullptr), EFI_SUCCESS);
  EXPECT_EQ(attributes, EFI_VARIABLE_BOOTSERVICE_ACCESS);
  attributes = 0;
  size = 1;
  // Attributes are delivered even when the data does not fit.
  ASSERT_EQ(Get(u"Setup", &Vendor, &attributes, &size, buffer), EFI_BUFFER_TOO_SMALL);
  EXPECT_EQ(attributes, SetupVariableAttributes);
  // A non-zero preset shows that a failed lookup does not write the attributes.
  attributes = 0x55;
  ASSERT_EQ(Get(u"Missing", &Vendor, &attributes, &size, buffer), EFI_NOT_FOUND);
  EXPECT_EQ(attributes, 0x55u);
}

TEST_F(FirmwareVariableTest, EveryReadIsRecorded) {
  uint8_t buffer[4];
  UINTN size = sizeof(buffer);
  (void)Get(u"Setup", &Vendor, nullptr, &size, buffer);
  ASSERT_EQ(ppi.Reads().size(), 1u);
  const VariableReadRecord& read = ppi.Reads()[0];
  EXPECT_EQ(read.name, u"Setup");
  EXPECT_TRUE(SameGuid(read.vendor, Vendor));
  // The call overwrites size with 6, so the record has to keep the 4 that was asked for
  // separately.
  EXPECT_EQ(read.sizeAsked, 4u);
  EXPECT_EQ(read.sizeReturned, 6u);
  EXPECT_EQ(read.status, EFI_BUFFER_TOO_SMALL);
  EXPECT_EQ(AsciiFromUtf16(read.name), "Setup");
}

TEST_F(FirmwareVariableTest, StoreReplacesAndRemoves) {
  store.Set(u"Setup", Vendor, {9});
  store.Set("Setup", OtherVendor, {8, 8});
  // A variable is identified by name and vendor together: the first Set replaced an entry and the
  // second added one, next to "Empty".
  ASSERT_EQ(store.Variables().size(), 3u);
  EXPECT_EQ(store.Find(u"Setup", Vendor)->bytes, std::vector<uint8_t>{9});
  EXPECT_TRUE(store.Remove(u"Setup", Vendor));
  // The second removal finds nothing and says so.
  EXPECT_FALSE(store.Remove(u"Setup", Vendor));
  EXPECT_EQ(store.Find(u"Setup", Vendor), nullptr);
  EXPECT_NE(store.Find(u"Setup", OtherVendor), nullptr);
}

TEST_F(FirmwareVariableTest, InstalledUnderItsGuid) {
  Machine machine;
  PeiCore core(machine);
  ASSERT_EQ(ppi.Install(core), EFI_SUCCESS);
  EXPECT_EQ(core.FindPpi(MakeGuid("2AB86EF5-ECB5-4134-B556-3854CA1FE1B4")), ppi.Interface());
}

}  // namespace
}  // namespace platform
