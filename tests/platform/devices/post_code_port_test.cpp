/*
 * Sends guest port writes of three widths to port 0x80 of the active machine and checks that
 * value, width and time are logged in order, duplicates included, and that a read gives back
 * 0x9600, the value written last.
 */
#include <gtest/gtest.h>

#include "module/core/hw_access.h"
#include "platform/devices/post_code_port.h"
#include "platform/machine/machine.h"

namespace platform {
namespace {

TEST(PostCodePortTest, RecordsEveryWriteInOrderWithItsWidth) {
  Machine machine;
  ActiveMachineScope scope(machine);
  PostCodePort& port = machine.Emplace<PostCodePort>(machine);
  PortOut16(0x80, 0x9600);
  machine.AdvanceNs(10);
  PortOut8(0x80, 0x42);
  PortOut32(0x80, 0x12345678);
  PortOut16(0x80, 0x9600);
  EXPECT_EQ(port.Values(), (std::vector<uint32_t>{0x9600, 0x42, 0x12345678, 0x9600}));
  EXPECT_EQ(port.Writes()[1], (PostCodeWrite{0x42, AccessWidth::Byte, 10}));
  EXPECT_EQ(port.Writes()[2].width, AccessWidth::Dword);
  EXPECT_EQ(PortIn16(0x80), 0x9600u);
  EXPECT_TRUE(machine.GuestErrors().Empty());

  // Port 0x81 is not the device's: the log stays at four and the write becomes a guest error.
  PortOut8(0x81, 0x01);
  EXPECT_EQ(port.Writes().size(), 4u);
  EXPECT_EQ(machine.GuestErrors().Messages().size(), 1u);
}

}  // namespace
}  // namespace platform
