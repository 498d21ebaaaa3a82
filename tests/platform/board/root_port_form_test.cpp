// The root-port forms, through --set and through a scenario's [root-port] section: what each sets,
// and that every refusal names what is wrong and leaves the board as it was.
#include <gtest/gtest.h>

#include <tuple>

#include "platform/board/default_board.h"
#include "platform/board/input_error.h"
#include "platform/board/scenario_loader.h"
#include "platform/board/set_option.h"
#include "tests/platform/board/board_test_support.h"

namespace platform {
namespace {

TEST(RootPortForms, SetLinksDevicesCapabilitiesAndFunctions) {
  BoardDescription board = DefaultBoard();
  for (const char* change : {"root-port:1=after-retrain", "root-port:2=after-speed-change", "root-port:0=never", "root-port:3=after-slow-retrain",
                             "root-port:7=absent", "root-port:1.endpoint=0x10EC:0x8168",
                             "root-port:1.capabilities=0x40:0x10, 0x60:0x05,->0x40", "root-port:3.capabilities=none",
                             "root-port-functions=3,2,1,0,4,5,7,6", "pci:0:28.4=absent"})
    ApplySetOption(board, change);
  const auto& ports = board.chipset.rootPorts.ports;
  EXPECT_EQ(ports[0].link, RootPortLink::Never);
  EXPECT_EQ(ports[1].link, RootPortLink::AfterRetrain);
  EXPECT_EQ(ports[2].link, RootPortLink::AfterSpeedChange);
  EXPECT_EQ(ports[3].link, RootPortLink::AfterSlowRetrain);
  EXPECT_FALSE(ports[7].present);
  EXPECT_FALSE(ports[4].present);  // function 4 is port 4's
  EXPECT_TRUE(ports[6].present);
  EXPECT_EQ(ports[1].endpoint.vendorId, 0x10EC);
  EXPECT_EQ(ports[1].endpoint.deviceId, 0x8168);
  EXPECT_EQ(ports[1].endpoint.capabilities, (std::vector<PcieCapabilityEntry>{{0x40, 0x10}, {0x60, 0x05}}));
  EXPECT_EQ(ports[1].endpoint.lastNext, 0x40);
  EXPECT_TRUE(ports[3].endpoint.capabilities.empty());
  EXPECT_EQ(board.chipset.rootPorts.functions, (std::array<uint8_t, 8>{3, 2, 1, 0, 4, 5, 7, 6}));

  // IDs are hex as lspci prints them, with or without 0x: 8086:1234 is never the decimal 0x1F96.
  for (const auto& [change, vendor, device] : {std::tuple{"root-port:2.endpoint=144D:A808", 0x144D, 0xA808},
                                               std::tuple{"root-port:2.endpoint=8086:1234", 0x8086, 0x1234},
                                               std::tuple{"root-port:2.endpoint= 0x10ec : 8168 ", 0x10EC, 0x8168}}) {
    ApplySetOption(board, change);
    EXPECT_EQ(ports[2].endpoint.vendorId, vendor) << change;
    EXPECT_EQ(ports[2].endpoint.deviceId, device) << change;
  }

  // pci:0:28.F follows the function numbers: function 6 is now port 7's.
  ApplySetOption(board, "pci:0:28.6=present");
  EXPECT_TRUE(ports[7].present);
  // A link behaviour puts an absent port back.
  ApplySetOption(board, "root-port:4=present");
  EXPECT_TRUE(ports[4].present);
}

TEST(RootPortForms, RefusalsSayWhyAndChangeNothing) {
  const struct {
    const char* change;
    const char* reason;
  } cases[] = {
      {"root-port:8=present", "root port 8 is larger than 0x7"},
      {"root-port:x=present", "root port 'x'"},
      {"root-port:0=sometimes", "link 'sometimes' is not present, after-retrain"},
      {"root-port:0.speed=1", "root port 0 has no field 'speed'"},
      {"root-port:0.endpoint=0x8086", "IDs '0x8086' are not VID:DID"},
      {"root-port:0.endpoint=0x8086:0x10000", "device ID '0x10000' is not a hex ID of at most 4 digits"},
      {"root-port:0.endpoint=80861:1234", "vendor ID '80861' is not a hex ID"},
      {"root-port:0.endpoint=8086:12G4", "device ID '12G4' is not a hex ID"},
      {"root-port:0.endpoint=:1234", "vendor ID '' is not a hex ID"},
      {"root-port:0.capabilities=0x3C:0x10", "capability offset 0x3C is not a multiple of 4 from 0x40"},
      {"root-port:0.capabilities=0x42:0x10", "capability offset 0x42"},
      {"root-port:0.capabilities=0x40:0x10,0x40:0x05", "two capabilities at offset 0x40"},
      {"root-port:0.capabilities=0x40:0x10,->0x40,0x50:1", "->NEXT must be the last item"},
      {"root-port:0.capabilities=->0x40", "->NEXT needs an entry before it"},
      {"root-port:0.capabilities=0x40", "capability '0x40' is not OFF:ID"},
      {"root-port:0.capabilities=0x40:0x100", "capability ID 0x100 is larger than 0xFF"},
      {"root-port-functions=0,1,2,3,4,5,6", "is not eight function numbers"},
      {"root-port-functions=0,1,2,3,4,5,6,7,0", "is not eight function numbers"},
      {"root-port-functions=0,1,2,3,4,5,6,8", "function of root port 7 8 is larger than 0x7"},
      {"root-port-functions=0,1,2,3,4,5,6,6", "function 6 is given to two root ports"},
      {"root-port:0", "missing '='"},
  };
  for (const auto& c : cases) platform::board_test::ExpectRefused(ApplySetOption, c.change, c.reason);
}

TEST(RootPortForms, ScenarioKeysSayWhatTheSetsSay) {
  BoardDescription fromScenario = DefaultBoard();
  // The port keys with a field are quoted because a bare 2.endpoint would be a dotted key, that is
  // a table named 2 with a key endpoint. The function numbers are a TOML array here and a comma
  // list in the --set form below.
  ApplyScenarioText(fromScenario, R"(
root-port-functions = [1, 0, 2, 3, 4, 5, 6, 7]

[root-port]
"2" = "after-retrain"
"2.endpoint" = "0x8086:0x15F3"
"2.capabilities" = "0x40:0x01,0x50:0x10,->0x50"
)",
                      "test.toml");
  BoardDescription fromSets = DefaultBoard();
  for (const char* change : {"root-port-functions=1,0,2,3,4,5,6,7", "root-port:2=after-retrain",
                             "root-port:2.endpoint=0x8086:0x15F3", "root-port:2.capabilities=0x40:0x01,0x50:0x10,->0x50"})
    ApplySetOption(fromSets, change);
  board_test::ExpectSameBoard(fromScenario, fromSets);
  // Guards against an empty comparison: if both routes ignored the changes, the two boards would
  // be equal too.
  EXPECT_NE(fromSets.chipset.rootPorts.ports[2], DefaultBoard().chipset.rootPorts.ports[2]);

  for (const auto& [text, reason] : std::initializer_list<std::pair<const char*, const char*>>{
           {"[root-port]\n\"0\" = 1\n", "test.toml:2:7: root-port.\"0\" must be a string"},
           {"root-port-functions = \"0,1\"\n", "test.toml:1:23: root-port-functions must be an array"},
           {"[root-port]\n\"0\" = \"maybe\"\n", "test.toml:2:7: \"root-port:0=maybe\": link 'maybe'"}}) {
    board_test::ExpectRefused(board_test::TestScenario, text, reason);
  }
}

}  // namespace
}  // namespace platform
