#include "platform/board/device_form.h"

#include <fmt/format.h>

#include <string>

#include "platform/board/form_number.h"
#include "platform/board/input_error.h"
#include "platform/board/pad_setting_form.h"
#include "platform/devices/host_bridge.h"
#include "platform/devices/lpc_decode_registers.h"
#include "platform/text/number_text.h"

namespace platform {

namespace {

// A device's presence at reset; null where the device is always there.
struct DeviceRow {
  std::string_view name;
  void (*setPresence)(ChipsetSettings& chipset, DevicePresence presence);
  std::string_view onlyVisibleOrAbsent;  // the refusal of `hidden`, for a device that cannot hide
  std::string_view fieldNote;            // said after the known fields of an unknown one
  std::string_view alwaysThere;          // the refusal of a presence, for a device that is always there
};

// Without the LPC bridge the device ID reads all ones, which selects another GPIO group table.
void SetLpcPresence(ChipsetSettings& chipset, DevicePresence presence) {
  ChipsetSettings changed = chipset;
  changed.lpc.present = presence == DevicePresence::Visible;
  if (auto problem = PadSettingsProblem(changed)) throw InputError(*problem);
  chipset.lpc.present = changed.lpc.present;
}

constexpr DeviceRow Devices[] = {
    {"trace-hub0", [](ChipsetSettings& c, DevicePresence p) { c.traceHubs[0].presence = p; }, {}, {}},
    {"trace-hub1", [](ChipsetSettings& c, DevicePresence p) { c.traceHubs[1].presence = p; }, {}, {}},
    {"p2sb", [](ChipsetSettings& c, DevicePresence p) { c.p2sb.presence = p; }, {}, {}},
    {"me", [](ChipsetSettings& c, DevicePresence p) { c.me.present = p == DevicePresence::Visible; },
     "the ME interface is visible or absent", {}},
    {"host-bridge", [](ChipsetSettings& c, DevicePresence p) { c.hostBridge.present = p == DevicePresence::Visible; },
     "the host bridge is visible or absent", {}},
    {"lpc", SetLpcPresence, "the LPC bridge is visible or absent", "; its device ID is pch-did="},
    {"spi", nullptr, {}, {}, "the SPI controller is always there"},
};

// A register of a device at reset: its text is read by `read` into a value for a register of
// `bytes` bytes whose bits are `writable`, which `set` stores.
struct FieldRow {
  std::string_view device;
  std::string_view field;
  unsigned bytes;
  uint32_t writable;
  uint64_t (*read)(std::string_view text, const FieldRow& row);
  void (*set)(ChipsetSettings& chipset, uint64_t value);
};

uint64_t RegisterValue(std::string_view text, const FieldRow& row) { return FormRegisterValue(text, row.bytes); }

// TOLUD keeps the top of low usable DRAM in bits 31:20: a value the register cannot hold is
// refused rather than cut down to a megabyte the user did not write.
uint64_t Tolud(std::string_view text, const FieldRow& row) {
  const uint64_t value = FormSize(text, "TOLUD", row.writable);
  if ((value & ~uint64_t{row.writable}) != 0)
    throw InputError(fmt::format("TOLUD {} is not a whole number of MiB (the register holds bits 31:20)", text));
  return value;
}

// What earlier firmware left in a decode register of the LPC bridge and of its copy behind port
// 0x88. A bit the register does not have is refused, not dropped.
uint64_t DecodeValue(std::string_view text, const FieldRow& row) {
  const uint64_t value = FormRegisterValue(text, row.bytes);
  if ((value & ~uint64_t{row.writable}) != 0)
    throw InputError(fmt::format("value {} sets bits that {}.{} does not have (its bits: {})", text, row.device,
                                 row.field, Hex(row.writable)));
  return value;
}

constexpr uint32_t AllBits = 0xFFFFFFFF;

constexpr FieldRow Fields[] = {
    {"trace-hub0", "bar", 4, AllBits, RegisterValue,
     [](ChipsetSettings& c, uint64_t v) { c.traceHubs[0].bar = static_cast<uint32_t>(v); }},
    {"trace-hub0", "status", 4, AllBits, RegisterValue,
     [](ChipsetSettings& c, uint64_t v) { c.traceHubs[0].status = static_cast<uint32_t>(v); }},
    {"trace-hub1", "bar", 4, AllBits, RegisterValue,
     [](ChipsetSettings& c, uint64_t v) { c.traceHubs[1].bar = static_cast<uint32_t>(v); }},
    {"trace-hub1", "status", 4, AllBits, RegisterValue,
     [](ChipsetSettings& c, uint64_t v) { c.traceHubs[1].status = static_cast<uint32_t>(v); }},
    {"me", "status6c", 4, AllBits, RegisterValue,
     [](ChipsetSettings& c, uint64_t v) { c.me.status6C = static_cast<uint32_t>(v); }},
    {"host-bridge", "tolud", 4, HostBridge::ToludAddressMask, Tolud,
     [](ChipsetSettings& c, uint64_t v) { c.hostBridge.topOfLowUsableMemory = static_cast<uint32_t>(v); }},
    {"host-bridge", "fc", 1, AllBits, RegisterValue,
     [](ChipsetSettings& c, uint64_t v) { c.hostBridge.registerFc = static_cast<uint8_t>(v); }},
    {"lpc", "io-decode", 2, LpcIoDecodeWritable, DecodeValue,
     [](ChipsetSettings& c, uint64_t v) { c.lpc.decodes.ioDecode = static_cast<uint16_t>(v); }},
    {"lpc", "decode-enables", 2, LpcDecodeEnablesWritable, DecodeValue,
     [](ChipsetSettings& c, uint64_t v) { c.lpc.decodes.decodeEnables = static_cast<uint16_t>(v); }},
    {"lpc", "generic0", 4, LpcGenericRangeWritable, DecodeValue,
     [](ChipsetSettings& c, uint64_t v) { c.lpc.decodes.genericRanges[0] = static_cast<uint32_t>(v); }},
    {"lpc", "generic1", 4, LpcGenericRangeWritable, DecodeValue,
     [](ChipsetSettings& c, uint64_t v) { c.lpc.decodes.genericRanges[1] = static_cast<uint32_t>(v); }},
    {"lpc", "generic2", 4, LpcGenericRangeWritable, DecodeValue,
     [](ChipsetSettings& c, uint64_t v) { c.lpc.decodes.genericRanges[2] = static_cast<uint32_t>(v); }},
    {"lpc", "generic3", 4, LpcGenericRangeWritable, DecodeValue,
     [](ChipsetSettings& c, uint64_t v) { c.lpc.decodes.genericRanges[3] = static_cast<uint32_t>(v); }},
    {"spi", "hsfsts", 2, AllBits, RegisterValue,
     [](ChipsetSettings& c, uint64_t v) { c.spi.status = static_cast<uint16_t>(v); }},
};

const FieldRow* FindField(std::string_view device, std::string_view field) {
  for (const FieldRow& row : Fields)
    if (row.device == device && row.field == field) return &row;
  return nullptr;
}

std::string KnownFields(std::string_view device, std::string_view separator, std::string_view prefix) {
  std::string text;
  for (const FieldRow& row : Fields)
    if (row.device == device) text += fmt::format("{}{}{}", text.empty() ? "" : separator, prefix, row.field);
  return text;
}

DevicePresence Presence(std::string_view text) {
  if (text == "visible") return DevicePresence::Visible;
  if (text == "hidden") return DevicePresence::Hidden;
  if (text == "absent") return DevicePresence::Absent;
  throw InputError(fmt::format("device state '{}' is not visible, hidden or absent", text));
}

}  // namespace

std::string DeviceForm() {
  std::string devices;
  for (const DeviceRow& device : Devices) {
    const std::string fields = KnownFields(device.name, " ", ".");
    devices += fmt::format("{}{}{}{}", devices.empty() ? "" : "; ", device.name, fields.empty() ? "" : ": ", fields);
  }
  return fmt::format("device:NAME=visible|hidden|absent or device:NAME.FIELD=V ({})", devices);
}

void ApplyDeviceSetting(BoardDescription& board, std::string_view target, std::string_view value) {
  const auto dot = target.find('.');
  const std::string_view name = target.substr(0, dot);
  const DeviceRow* device = nullptr;
  for (const DeviceRow& row : Devices)
    if (row.name == name) device = &row;
  if (device == nullptr) {
    std::string known;
    for (const DeviceRow& row : Devices) known += fmt::format("{}{}", known.empty() ? "" : ", ", row.name);
    throw InputError(fmt::format("unknown device '{}' (known: {}; expected {})", name, known, DeviceForm()));
  }
  ChipsetSettings& chipset = board.chipset;
  if (dot == std::string_view::npos) {
    if (device->setPresence == nullptr)
      throw InputError(fmt::format("{}; its one field is {}", device->alwaysThere, KnownFields(name, ", ", "")));
    const DevicePresence presence = Presence(value);
    if (presence == DevicePresence::Hidden && !device->onlyVisibleOrAbsent.empty())
      throw InputError(std::string(device->onlyVisibleOrAbsent));
    device->setPresence(chipset, presence);
    return;
  }
  const std::string_view field = target.substr(dot + 1);
  const FieldRow* row = FindField(name, field);
  if (row == nullptr) {
    const std::string known = KnownFields(name, ", ", "");
    throw InputError(fmt::format("{} has no field '{}' (known: {}{})", name, field, known.empty() ? "none" : known,
                                 device->fieldNote));
  }
  row->set(chipset, row->read(value, *row));
}

}  // namespace platform
