// The PCI interrupt data file as another firmware build tool makes it: the board's data
// compressed by `xz --format=lzma` (the size then written into the header, the end marker left),
// in a GUID-defined section right after the file header. AssignPciInterrupts reads it as it reads
// the board's own encoder's file.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "module/board_policy/pci_interrupts.h"
#include "module/pi/guids.h"
#include "module/pi/pch_interrupt_block.h"
#include "platform/board/pci_interrupt_data.h"
#include "platform/firmware/firmware_volume_image.h"
#include "platform/firmware/volume_services.h"
#include "tests/module/policy/policy_fixture.h"

namespace {

namespace fs = std::filesystem;

std::vector<uint8_t> XzLzma(const std::vector<uint8_t>& data) {
  const fs::path dir = fs::temp_directory_path() / ("peisim-pci-data-xz-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  {
    std::ofstream out(dir / "data", std::ios::binary);
    out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
  }
  const std::string command = "xz --format=lzma --keep --force --stdout '" + (dir / "data").string() + "' > '" +
                              (dir / "data.lzma").string() + "'";
  EXPECT_EQ(std::system(command.c_str()), 0) << command;
  std::ifstream in(dir / "data.lzma", std::ios::binary);
  std::vector<uint8_t> payload{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  fs::remove_all(dir);
  if (payload.size() < 13) {
    ADD_FAILURE() << "no .lzma payload";
    return payload;
  }
  for (int i = 0; i < 8; ++i) payload[5 + i] = static_cast<uint8_t>(static_cast<uint64_t>(data.size()) >> (8 * i));
  return payload;
}

TEST(PciDataXz, AFileCompressedByXzIsReadAsTheBoardsOwn) {
  const platform::PciInterruptData data = platform::DefaultPciInterruptData();
  platform::BoardFile file = platform::PciInterruptDataFile(data);
  file.sections[0].bytes = XzLzma(platform::PciInterruptDataBytes(data));
  platform::BoardVolume volume;
  volume.files = {file};
  const std::vector<platform::FirmwareVolumeImage> images = platform::BuildVolumeImages({volume});

  policy_test::PolicyPlatform fixture;
  ASSERT_EQ(platform::PublishVolumes(fixture.Core(), images, 0), EFI_SUCCESS);
  PolicyTable* const table = fixture.Silicon().Table(PolicyStage::PostMem);
  fixture.Run([table] { AssignPciInterrupts(table); });
  // The SMBus function's own record and the eMMC function that has none.
  EXPECT_EQ(fixture.Field(PchInterruptBlockGuid, PchInterruptEntryOffset(19), 4), 0x0A02031Fu);
  EXPECT_EQ(fixture.Field(PchInterruptBlockGuid, PchInterruptEntryOffset(17), 4), 0x0B03021Cu);
  EXPECT_EQ(fixture.Field(PchInterruptBlockGuid, PchInterruptEntryOffset(0), 4), 0x0B010013u);
}

}  // namespace
