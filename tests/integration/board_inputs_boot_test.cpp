// The report's board inputs and the devices behind the root ports: for each input, what the board
// holds and whether the module read it, from the stand-ins' and device models' own records. A case
// names the changes, the input, and what its value and its read must say.
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/integration/boot_test_support.h"

namespace {

const platform::BoardInputReport* InputOf(const platform::BootReport& report, const std::string& input) {
  const auto it = std::find_if(report.boardInputs.begin(), report.boardInputs.end(),
                               [&](const platform::BoardInputReport& row) { return row.input == input; });
  return it == report.boardInputs.end() ? nullptr : &*it;
}

TEST(BoardInputsBoot, EachInputSaysWhatItHoldsAndWhetherTheModuleReadIt) {
  const struct {
    std::vector<std::string> sets;
    const char* input;
    const char* value;  // a part of the value
    const char* read;   // the start of the read
  } cases[] = {
      // The verb table asks 0x613 and 0x673; 0x743 waits for a board list that answers non-zero.
      {{}, "board-setting:0x613", "not listed (Not Found)", "read: asked 1 time, answered Not Found"},
      {{}, "board-setting:0x743", "not listed", "not read: asked only when BoardListPpi"},
      {{"board-setting:0x613=00"}, "board-setting:0x613", "00, status Success", "read: asked 1 time, answered Success with 00"},
      {{"board-list-result=3"}, "board-setting:0x743", "not listed", "read: asked 1 time"},
      {{"board-setting:1=01"}, "board-setting:0x1", "01, status Success", "not read: the module asks settings 0x613, 0x673"},
      {{"board-setting:0x613=01", "board-setting-status:0x613=0x800000000000000E"}, "board-setting:0x613",
       "01, status Not Found", "read: asked 1 time, answered Not Found, no bytes"},
      {{}, "board-list", "status Success, result 0x0", "read: asked 1 time"},
      {{"board-list-status=0x80000003"}, "board-list", "status Unsupported", "read: asked 1 time about 16 values, answered Unsupported"},
      {{"absent:BoardListPpi"}, "board-list", "absent", "not read: the PPI is left out"},
      // The pad pair asks item 0x3D and looks at its byte alone.
      {{"board-item-status:0x3D=0x8000000E"}, "board-item:0x3D", "0x0, status Not Found",
       "read: asked 1 time, answered Not Found; the module takes the byte"},
      {{"board-item:7=1"}, "board-item:0x7", "0x1, status Success", "not read: the module asks item 0x3D only"},
      {{"policy-byte-hob=00"}, "policy-byte-hob", "00", "reads not recorded"},
      {{"absent:PolicyByteHob"}, "policy-byte-hob", "absent", "reads not recorded"},
      // The cache set-up takes no more descriptors than the HOB holds.
      {{"smram-count=5"}, "smram-count", "5 claimed, 2 held", "read at the end of PEI: count 5; the module takes the 2"},
      {{"smram-count=1"}, "smram-count", "1 claimed, 2 held", "read at the end of PEI: count 1; the module takes the 1 "},
      {{"boot-mode=0x11"}, "smram-count", "auto (2 held)", "not read"},
      // Registered only in boots that are neither recovery nor flash update, acting only in recovery.
      {{"recovery-range:1=0x3:0x00FFF000"}, "recovery-range", "0x3:0xFFF191, 0x3:0xFFF000", "not read"},
      {{"boot-mode=0x20"}, "recovery-range", "0x3:0xFFF191", "not read"},
      {{"pci-data-count=40"}, "pci-data", "count 40 claimed, 14 records held", "reads not recorded"},
      // The trace-hub sizing probes the hubs only with debugging on.
      {{}, "device:trace-hub0", "visible, bar 0x0", "not read"},
      {{"Si[0x01]=1"}, "device:trace-hub0", "visible", "read: the trace-hub sizing probed"},
      {{"Si[0x01]=1", "device:trace-hub1=hidden"}, "device:trace-hub1", "hidden", "read: the trace-hub sizing probed"},
      // The PCH policy reads the flash status only while the feature flag is clear.
      {{"device:spi.hsfsts=0xE000"}, "device:spi.hsfsts", "0xE000", "not read"},
      {{"policy:PreMemFeatureBlock[0x24]=0"}, "device:spi.hsfsts", "0x6000", "read by the PCH policy: bit 13"},
      {{"ssid-table:pch=0x12345678@0:31.4*70", "ssid-table-end:pch=open"}, "ssid-table:pch", "70 entries, open",
       "reads not recorded"},
      {{"mmio32:0xFD6E0100=0x12345678"}, "mmio32:0xFD6E0100", "0x12345678", "reads not recorded"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.input << " with " << testing::PrintToString(c.sets));
    const platform::BootReport report = BootWith(c.sets);
    const platform::BoardInputReport* row = InputOf(report, c.input);
    ASSERT_NE(row, nullptr);
    EXPECT_NE(row->value.find(c.value), std::string::npos) << row->value;
    EXPECT_TRUE(row->read.starts_with(c.read)) << row->read;
  }
}

TEST(BoardInputsBoot, RootPortsShowTheDeviceBehindThemAndWhetherTheLinkCheckSawIt) {
  const platform::BootReport report =
      BootWith({"root-port:0.endpoint=8086:1234", "root-port:0.capabilities=0x40:0x10,0x50:0x05,->0x40", "root-port:7=absent"});
  ASSERT_EQ(report.rootPorts.size(), 8u);
  const auto& port0 = report.rootPorts[0].endpoint;
  ASSERT_TRUE(port0.has_value());
  EXPECT_EQ(port0->vendorId, 0x8086);
  EXPECT_EQ(port0->deviceId, 0x1234);
  EXPECT_EQ(port0->capabilities, (std::vector<platform::PcieCapabilityEntry>{{0x40, 0x10}, {0x50, 0x05}}));
  EXPECT_EQ(port0->lastNext, 0x40);
  EXPECT_TRUE(port0->vendorIdRead);  // checked and present
  ASSERT_TRUE(report.rootPorts[1].endpoint.has_value());
  EXPECT_FALSE(report.rootPorts[1].endpoint->vendorIdRead);  // checked, an empty slot
  ASSERT_TRUE(report.rootPorts[2].endpoint.has_value());
  EXPECT_FALSE(report.rootPorts[2].endpoint->vendorIdRead);  // never checked
  EXPECT_FALSE(report.rootPorts[7].endpoint.has_value());   // not on the board
}

}  // namespace
