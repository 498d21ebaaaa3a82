#include "module/board/sio_decodes.h"

#include "module/board/lpc_decodes.h"
#include "module/core/pei_services.h"
#include "module/pi/guids.h"
#include "module/pi/variable_ppi.h"

namespace {

struct ResourceChoice {
  uint8_t choice;
  uint16_t serialBase;
  uint16_t parallelBase;
};

// The setup menu's resource choices; any other value is the menu's default.
constexpr ResourceChoice ResourceChoices[] = {
    {3, 0x2F8, 0x278}, {4, 0x3E8, 0x3BC}, {5, 0x2E8, 0x378}, {6, 0x3F8, 0x278}, {7, 0x3F8, 0x3BC},
};
constexpr uint16_t DefaultSerialBase = 0x3F8;
constexpr uint16_t DefaultParallelBase = 0x378;

const ResourceChoice* FindChoice(uint8_t choice) {
  for (const ResourceChoice& row : ResourceChoices)
    if (row.choice == choice) return &row;
  return nullptr;
}

struct SioDevice {
  const char16_t* name;
  uint8_t kind;
};

constexpr SioDevice SioDevices[] = {
    {u"NV_SIO0_LD0", LpcDeviceSerialPort},
    {u"NV_SIO0_LD1", LpcDeviceSerialPort},
    {u"NV_SIO0_LD2", LpcDeviceParallelPort},
};

}  // namespace

uint16_t SioSerialBase(uint8_t resourceChoice) {
  const ResourceChoice* row = FindChoice(resourceChoice);
  return row != nullptr ? row->serialBase : DefaultSerialBase;
}

uint16_t SioParallelBase(uint8_t resourceChoice) {
  const ResourceChoice* row = FindChoice(resourceChoice);
  return row != nullptr ? row->parallelBase : DefaultParallelBase;
}

void ConfigureSioDecodes() {
  void* located = nullptr;
  if (EFI_ERROR(LocatePpi(&ReadOnlyVariable2PpiGuid, &located)) || located == nullptr) return;
  const auto* variables = static_cast<const EFI_PEI_READ_ONLY_VARIABLE2_PPI*>(located);

  for (const SioDevice& device : SioDevices) {
    // Cleared before each read: a stored setting shorter than three bytes leaves zeros (the
    // menu's default resource) behind, not the previous device's choice.
    uint8_t setting[SioDeviceSettingSize];
    ZeroBytes(setting, sizeof(setting));
    UINTN size = sizeof(setting);
    const EFI_STATUS status = variables->GetVariable(variables, device.name, &SioSetupGuid, nullptr, &size, setting);
    if (EFI_ERROR(status) || setting[SioDeviceEnabledByte] == 0) continue;
    const uint8_t choice = setting[SioDeviceResourceChoiceByte];
    const uint16_t base = device.kind == LpcDeviceSerialPort ? SioSerialBase(choice) : SioParallelBase(choice);
    // The board step goes on whatever the decode answers.
    (void)EnableLpcDecode(base, device.kind);
  }
}
