#include "platform/board/default_volumes.h"

#include <cstring>

#include "module/pi/guids.h"
#include "platform/board/default_logo.h"
#include "platform/board/module_image.h"

namespace platform {
namespace {

// Opcodes of a PEI dependency expression.
constexpr uint8_t DepexPush = 0x02;
constexpr uint8_t DepexAnd = 0x03;
constexpr uint8_t DepexEnd = 0x08;

void AppendGuid(std::vector<uint8_t>& bytes, const EFI_GUID& guid) {
  uint8_t raw[sizeof(EFI_GUID)];
  std::memcpy(raw, &guid, sizeof(raw));
  bytes.insert(bytes.end(), raw, raw + sizeof(raw));
}

// The module may run only once both are installed: its entry reads the Setup variable at once
// (EFI_PEI_READ_ONLY_VARIABLE2_PPI) and the board's early set-up stores a Setup byte in a PCD
// (PCD_PPI). Without the first the entry would capture the crash log on every boot and set up no
// Setup-listed pad; without the second that PCD write would be lost.
std::vector<uint8_t> DependencyExpression() {
  std::vector<uint8_t> bytes;
  bytes.push_back(DepexPush);
  AppendGuid(bytes, ReadOnlyVariable2PpiGuid);
  bytes.push_back(DepexPush);
  AppendGuid(bytes, PcdPpiGuid);
  bytes.push_back(DepexAnd);
  bytes.push_back(DepexEnd);
  return bytes;
}

// UCS-2, with the terminating null character.
std::vector<uint8_t> UserInterfaceName() {
  std::vector<uint8_t> bytes;
  for (const char* c = DefaultModuleFileName; *c != '\0'; ++c) {
    bytes.push_back(static_cast<uint8_t>(*c));
    bytes.push_back(0);
  }
  bytes.push_back(0);
  bytes.push_back(0);
  return bytes;
}

}  // namespace

BoardFile ModuleFile(std::span<const uint8_t> pe32) {
  BoardFile module;
  module.name = DefaultModuleFileGuid;
  module.type = EFI_FV_FILETYPE_PEIM;
  module.sections.push_back({EFI_SECTION_PE32, {}, 0, std::vector<uint8_t>(pe32.begin(), pe32.end())});
  module.sections.push_back({EFI_SECTION_PEI_DEPEX, {}, 0, DependencyExpression()});
  module.sections.push_back({EFI_SECTION_USER_INTERFACE, {}, 0, UserInterfaceName()});
  return module;
}

void StoreDefaultVolumes(BoardDescription& board) {
  BoardVolume volume;
  volume.size = DefaultVolumeSize;
  volume.flashAddress = DefaultVolumeFlashAddress;
  volume.files.push_back(ModuleFile(ModuleImage()));
  // The graphics policy reads both from the module's own volume, each from one raw section. The
  // logo, the board's largest file after the module, is stored compressed, as a build compresses
  // its images: the core opens it with the module's LZMA handlers when the graphics policy asks.
  volume.files.push_back({DefaultGraphicsDataFileGuid, EFI_FV_FILETYPE_FREEFORM,
                          {{EFI_SECTION_RAW, {}, 0, DefaultGraphicsData()}}});
  volume.files.push_back(
      {LogoBmpFileGuid, EFI_FV_FILETYPE_FREEFORM, {{EFI_SECTION_RAW, {}, 0, DefaultLogoBmp()}}, {}, LzmaCarriage{}});
  board.volumes = {std::move(volume)};
  board.moduleVolume = 0;
}

}  // namespace platform
