#include "platform/board/set_option.h"

#include <fmt/format.h>

#include <vector>

#include "module/pi/policy_table.h"
#include "module/pi/smram_descriptor_hob.h"
#include "platform/board/absent_names.h"
#include "platform/board/board_module_forms.h"
#include "platform/board/ec_setting_form.h"
#include "platform/board/crash_log_form.h"
#include "platform/board/file_lzma_form.h"
#include "platform/board/firmware_file_form.h"
#include "platform/board/input_error.h"
#include "platform/board/microcode_form.h"
#include "platform/board/pad_setting_form.h"
#include "platform/board/variable_directory.h"
#include "platform/text/number_text.h"
#include "platform/board/pcd_tokens.h"
#include "platform/board/pci_interrupt_form.h"
#include "platform/board/pci_function_form.h"
#include "platform/board/pci_presence.h"
#include "platform/board/root_port_form.h"
#include "platform/board/variable_names.h"
#include "platform/devices/host_bridge.h"
#include "platform/pei/memory_arena.h"

namespace platform {

namespace {

constexpr auto npos = std::string_view::npos;

// Why a change cannot be made; the public entry points turn it into an InputError that quotes the
// change. Every form checks everything before it touches the board, so a refused change leaves the
// board as it was.
struct RefusedChange {
  std::string reason;
};

[[noreturn]] void Refuse(std::string reason) { throw RefusedChange{std::move(reason)}; }

std::string_view Trim(std::string_view text) {
  const auto first = text.find_first_not_of(" \t");
  if (first == npos) return {};
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

uint64_t WidthMax(unsigned bytes) { return bytes >= 8 ? UINT64_MAX : (uint64_t{1} << (8 * bytes)) - 1; }

std::string WidthName(unsigned bytes) { return bytes == 1 ? "a byte" : fmt::format("{} bits", 8 * bytes); }

uint64_t Number(std::string_view text, std::string_view what, uint64_t max) {
  const ParsedNumber parsed = ParseNumber(text);
  if (!parsed.problem.empty()) Refuse(fmt::format("{} '{}' {}", what, text, parsed.problem));
  if (parsed.value > max) Refuse(fmt::format("{} {} is larger than {}", what, text, Hex(max)));
  return parsed.value;
}

// A number of bytes or an address, K, M or G allowed.
uint64_t Size(std::string_view text, std::string_view what, uint64_t max) {
  const ParsedNumber parsed = ParseSizeNumber(text);
  if (!parsed.problem.empty()) Refuse(fmt::format("{} '{}' {} (K, M or G may follow)", what, text, parsed.problem));
  if (parsed.value > max) Refuse(fmt::format("{} {} is larger than {}", what, text, Hex(max)));
  return parsed.value;
}

// A value that must fit a register or field of `bytes` bytes.
uint64_t FieldValue(std::string_view text, unsigned bytes) {
  const uint64_t value = Number(text, "value", UINT64_MAX);
  if (value > WidthMax(bytes)) Refuse(fmt::format("value {} does not fit in {}", text, WidthName(bytes)));
  return value;
}

struct Assignment {
  std::string_view target;
  std::string_view value;
};

Assignment SplitAssignment(std::string_view text, std::string_view form) {
  const auto equals = text.find('=');
  if (equals == npos) Refuse(fmt::format("missing '=' and a value (expected {})", form));
  const Assignment parts{Trim(text.substr(0, equals)), Trim(text.substr(equals + 1))};
  if (parts.target.empty()) Refuse(fmt::format("nothing before '=' (expected {})", form));
  if (parts.value.empty()) Refuse(fmt::format("no value after '=' (expected {})", form));
  return parts;
}

// The stored name a change means: a catalogue or short name, or a variable that this board holds
// under a name of its own. `catalogue` is null for the latter.
struct VariableTarget {
  std::string name;
  const CatalogueVariable* catalogue;
};

VariableTarget ResolveTarget(const BoardDescription& board, std::string_view name) {
  if (name.empty()) Refuse("no variable name");
  if (const CatalogueVariable* entry = ResolveVariableName(name)) return {std::string(entry->name), entry};
  if (board.FindVariable(std::string(name)) != nullptr) return {std::string(name), nullptr};
  Refuse(fmt::format("unknown variable '{}' (known: {})", name, AcceptedVariableNames()));
}

void ApplyVariableWrite(BoardDescription& board, std::string_view target, std::string_view valueText) {
  const auto open = target.find('[');
  if (target.back() != ']') Refuse("expected NAME[OFF]=V, NAME.w[OFF]=V or NAME.d[OFF]=V");
  std::string_view name = target.substr(0, open);
  unsigned width = 1;
  if (name.ends_with(".w")) width = 2;
  if (name.ends_with(".d")) width = 4;
  if (width != 1) name.remove_suffix(2);
  const VariableTarget variableName = ResolveTarget(board, Trim(name));
  const uint64_t offset = Number(Trim(target.substr(open + 1, target.size() - open - 2)), "offset", UINT64_MAX);
  const uint64_t value = FieldValue(valueText, width);

  BoardVariable* variable = board.FindVariable(variableName.name);
  if (variable == nullptr)
    Refuse(fmt::format("variable \"{}\" is missing on this board (size:{}=N stores it again)", variableName.name,
                       variableName.name));
  const uint64_t size = variable->bytes.size();
  if (offset > size || size - offset < width)
    Refuse(fmt::format("offset {} ({} byte{}) lies outside \"{}\", whose stored size is {} bytes", Hex(offset),
                       width, width == 1 ? "" : "s", variableName.name, size));
  for (unsigned i = 0; i < width; ++i)
    variable->bytes[static_cast<size_t>(offset) + i] = static_cast<uint8_t>(value >> (8 * i));
}

void ApplyMissing(BoardDescription& board, std::string_view rest) {
  const VariableTarget target = ResolveTarget(board, Trim(rest));
  std::erase_if(board.variables, [&](const BoardVariable& variable) { return variable.name == target.name; });
}

void ApplySize(BoardDescription& board, std::string_view rest) {
  const Assignment parts = SplitAssignment(rest, "size:NAME=N");
  const VariableTarget target = ResolveTarget(board, parts.target);
  const uint64_t size = Number(parts.value, "size", UINT64_MAX);
  if (size > MaxVariableSize)
    Refuse(fmt::format("size {} is larger than the {} bytes a variable may hold", parts.value, MaxVariableSize));
  if (BoardVariable* variable = board.FindVariable(target.name)) {
    variable->bytes.resize(static_cast<size_t>(size));
    return;
  }
  // Stored again: zero-filled, under the vendor GUID the module reads it with.
  board.variables.push_back({target.name, target.catalogue->vendor, std::vector<uint8_t>(static_cast<size_t>(size))});
}

std::string PcdWidthText(PcdWidth width) {
  switch (width) {
    case PcdWidth::Bool: return "a boolean, 0 or 1";
    case PcdWidth::Bits8: return "8 bits";
    case PcdWidth::Bits16: return "16 bits";
    case PcdWidth::Bits32: return "32 bits";
    case PcdWidth::Address: return "a 32-bit table address";
    case PcdWidth::Bits64: return "64 bits";
    case PcdWidth::Pointer: return "a pointer";
  }
  return "?";
}

void ApplyPcd(BoardDescription& board, std::string_view rest) {
  const Assignment parts = SplitAssignment(rest, "pcd:TOKEN=V");
  const auto token = static_cast<uint32_t>(Number(parts.target, "token", UINT32_MAX));
  const uint64_t value = Number(parts.value, "value", UINT64_MAX);
  if (const PcdToken* known = FindPcdToken(token)) {
    if (known->width == PcdWidth::Pointer)
      Refuse(fmt::format("token {} is a pointer token: give its bytes with pcd-bytes:{}=HEX", token, token));
    if (value > PcdWidthMax(known->width))
      Refuse(fmt::format("value {} does not fit token {}, which holds {}", parts.value, token, PcdWidthText(known->width)));
  }
  board.pcds[token] = value;
  board.pcdBuffers.erase(token);
}

std::vector<uint8_t> HexBytes(std::string_view hex) {
  if (hex.starts_with("0x") || hex.starts_with("0X"))
    Refuse("write the bytes as pairs of hex digits in memory order, without 0x");
  if (hex.size() % 2 != 0) Refuse(fmt::format("odd number of hex digits ({})", hex.size()));
  if (hex.size() / 2 > MaxPcdBytes) Refuse(fmt::format("more than {} bytes", MaxPcdBytes));
  std::vector<uint8_t> bytes;
  for (size_t i = 0; i < hex.size(); i += 2) {
    const ParsedNumber pair = ParseNumber(fmt::format("0x{}", hex.substr(i, 2)));
    if (!pair.problem.empty()) Refuse(fmt::format("'{}' is not a pair of hex digits", hex.substr(i, 2)));
    bytes.push_back(static_cast<uint8_t>(pair.value));
  }
  return bytes;
}

void ApplyPcdBytes(BoardDescription& board, std::string_view rest) {
  const Assignment parts = SplitAssignment(rest, "pcd-bytes:TOKEN=HEX");
  const auto token = static_cast<uint32_t>(Number(parts.target, "token", UINT32_MAX));
  if (const PcdToken* known = FindPcdToken(token);
      known != nullptr && known->width != PcdWidth::Pointer && known->width != PcdWidth::Address)
    Refuse(fmt::format("token {} holds {}, not a table: use pcd:{}=V", token, PcdWidthText(known->width), token));
  std::vector<uint8_t> bytes = HexBytes(parts.value);
  board.pcdBuffers[token] = std::move(bytes);
  board.pcds.erase(token);
}

void ApplyMsr(BoardDescription& board, std::string_view rest) {
  const Assignment parts = SplitAssignment(rest, "msr:INDEX=V");
  const auto index = static_cast<uint32_t>(Number(parts.target, "MSR index", UINT32_MAX));
  const uint64_t value = Number(parts.value, "value", UINT64_MAX);
  board.msrs[index] = value;
}

struct CpuidRegister {
  std::string_view name;
  uint32_t CpuidLeaf::*field;
};

constexpr CpuidRegister CpuidRegisters[] = {
    {"eax", &CpuidLeaf::eax}, {"ebx", &CpuidLeaf::ebx}, {"ecx", &CpuidLeaf::ecx}, {"edx", &CpuidLeaf::edx}};

void ApplyCpuid(BoardDescription& board, std::string_view rest) {
  const Assignment parts = SplitAssignment(rest, "cpuid:LEAF.eax=V");
  const auto dot = parts.target.rfind('.');
  if (dot == npos) Refuse("expected cpuid:LEAF.eax=V (or .ebx, .ecx, .edx)");
  const auto leaf = static_cast<uint32_t>(Number(parts.target.substr(0, dot), "leaf", UINT32_MAX));
  const std::string_view name = parts.target.substr(dot + 1);
  const auto value = static_cast<uint32_t>(FieldValue(parts.value, 4));
  for (const auto& reg : CpuidRegisters)
    if (reg.name == name) {
      board.cpuid[leaf].*reg.field = value;
      return;
    }
  Refuse(fmt::format("unknown register '{}' (eax, ebx, ecx or edx)", name));
}

void ApplyMmio(BoardDescription& board, std::string_view rest, unsigned width) {
  const Assignment parts = SplitAssignment(rest, fmt::format("mmio{}:ADDR=V", 8 * width));
  const auto address = static_cast<uint32_t>(Number(parts.target, "address", UINT32_MAX));
  if (address % width != 0)
    Refuse(fmt::format("address {} is not aligned to the register width of {} bytes", Hex(address), width));
  const auto value = static_cast<uint32_t>(FieldValue(parts.value, width));
  board.mmio[address] = {width, value};
}

void ApplyMmio8(BoardDescription& board, std::string_view rest) { ApplyMmio(board, rest, 1); }
void ApplyMmio16(BoardDescription& board, std::string_view rest) { ApplyMmio(board, rest, 2); }
void ApplyMmio32(BoardDescription& board, std::string_view rest) { ApplyMmio(board, rest, 4); }

void ApplyAbsent(BoardDescription& board, std::string_view rest) {
  const std::string_view name = Trim(rest);
  if (!IsKnownAbsentName(name))
    Refuse(fmt::format("unknown stand-in '{}' (known: {})", name, KnownAbsentNameList()));
  board.absent.insert(std::string(name));
}

// policy:BLOCK[OFF]=V, policy:BLOCK.w[OFF]=V, policy:BLOCK.d[OFF]=V: a field of a silicon policy
// block as an earlier policy phase left it. Only data bytes (from 0x1C) can be set: the header
// holds the block's GUID and size, which the lookup relies on.
void ApplyPolicy(BoardDescription& board, std::string_view rest) {
  constexpr std::string_view Form = "policy:BLOCK[OFF]=V, policy:BLOCK.w[OFF]=V or policy:BLOCK.d[OFF]=V";
  const Assignment parts = SplitAssignment(rest, Form);
  const std::string_view target = parts.target;
  const auto open = target.find('[');
  if (open == npos || target.back() != ']') Refuse(fmt::format("expected {}", Form));
  std::string_view name = Trim(target.substr(0, open));
  unsigned width = 1;
  if (name.ends_with(".w")) width = 2;
  if (name.ends_with(".d")) width = 4;
  if (width != 1) name.remove_suffix(2);

  const ConfigBlockInfo* info = nullptr;
  for (const ConfigBlockInfo& entry : ConfigBlockCatalogue)
    if (name == entry.Name) info = &entry;
  if (info == nullptr) Refuse(fmt::format("unknown policy block '{}'", name));
  const uint64_t size = info->Size;
  const uint64_t offset = Number(Trim(target.substr(open + 1, target.size() - open - 2)), "offset", UINT64_MAX);
  if (offset < ConfigBlockDataOffset)
    Refuse(fmt::format("offset {} lies in the block header; data starts at {}", Hex(offset),
                       Hex(ConfigBlockDataOffset)));
  if (offset > size || size - offset < width)
    Refuse(fmt::format("offset {} ({} byte{}) lies outside {}, which is {} bytes", Hex(offset), width,
                       width == 1 ? "" : "s", info->Name, size));
  const uint64_t value = FieldValue(parts.value, width);
  board.policyPresets.push_back({std::string(info->Name), static_cast<uint32_t>(offset), width,
                                 static_cast<uint32_t>(value)});
}

// board-setting:N=HEX: the bytes the BoardSettingPpi stand-in answers for setting N;
// board-setting-status:N=V: the status it answers with (a warning still delivers the bytes).
void ApplyBoardSetting(BoardDescription& board, std::string_view rest) {
  const Assignment parts = SplitAssignment(rest, "board-setting:N=HEX");
  const auto number = static_cast<uint32_t>(Number(parts.target, "setting number", UINT32_MAX));
  board.boardSettings[number].bytes = HexBytes(parts.value);
}

void ApplyBoardSettingStatus(BoardDescription& board, std::string_view rest) {
  const Assignment parts = SplitAssignment(rest, "board-setting-status:N=V");
  const auto number = static_cast<uint32_t>(Number(parts.target, "setting number", UINT32_MAX));
  board.boardSettings[number].status = static_cast<EFI_STATUS>(Number(parts.value, "status", UINT32_MAX));
}

void ApplyBoardListResult(BoardDescription& board, std::string_view value) {
  board.boardList.result = static_cast<uint32_t>(Number(value, "result", UINT32_MAX));
}

void ApplyBoardListStatus(BoardDescription& board, std::string_view value) {
  board.boardList.status = static_cast<EFI_STATUS>(Number(value, "status", UINT32_MAX));
}

// device:NAME=visible|hidden|absent and device:NAME.FIELD=V: the chipset devices as the board
// leaves them at reset, so that hidden or absent functions and their status registers can be booted.
DevicePresence Presence(std::string_view text) {
  if (text == "visible") return DevicePresence::Visible;
  if (text == "hidden") return DevicePresence::Hidden;
  if (text == "absent") return DevicePresence::Absent;
  Refuse(fmt::format("device state '{}' is not visible, hidden or absent", text));
}

// TOLUD keeps the top of low usable DRAM in bits 31:20: a value the register cannot hold is
// refused rather than cut down to a megabyte the user did not write.
uint32_t Tolud(std::string_view text) {
  const uint64_t value = Size(text, "TOLUD", HostBridge::ToludAddressMask);
  if ((value & ~uint64_t{HostBridge::ToludAddressMask}) != 0)
    Refuse(fmt::format("TOLUD {} is not a whole number of MiB (the register holds bits 31:20)", text));
  return static_cast<uint32_t>(value);
}

// device:lpc.FIELD=V: what earlier firmware left in a decode register of the LPC bridge and of its
// copy behind port 0x88. A bit the register does not have is refused, not dropped.
void ApplyLpcDecode(LpcDecodeValues& decodes, std::string_view field, std::string_view text) {
  const auto checked = [&](unsigned bytes, uint32_t writable) {
    const uint32_t value = static_cast<uint32_t>(FieldValue(text, bytes));
    if ((value & ~writable) != 0)
      Refuse(fmt::format("value {} sets bits that lpc.{} does not have (its bits: {})", text, field, Hex(writable)));
    return value;
  };
  if (field == "io-decode") {
    decodes.ioDecode = static_cast<uint16_t>(checked(2, LpcIoDecodeWritable));
  } else if (field == "decode-enables") {
    decodes.decodeEnables = static_cast<uint16_t>(checked(2, LpcDecodeEnablesWritable));
  } else if (field.size() == 8 && field.starts_with("generic") && field[7] >= '0' && field[7] <= '3') {
    decodes.genericRanges[field[7] - '0'] = checked(4, LpcGenericRangeWritable);
  } else {
    Refuse(fmt::format("lpc has no field '{}' (known: io-decode, decode-enables, generic0 to generic3; its device ID "
                       "is pch-did=)",
                       field));
  }
}

void ApplyDevice(BoardDescription& board, std::string_view rest) {
  constexpr std::string_view Form =
      "device:NAME=visible|hidden|absent or device:NAME.FIELD=V (trace-hub0, trace-hub1: .bar .status; "
      "p2sb; me: .status6c; host-bridge: .tolud .fc; lpc: .io-decode .decode-enables .generic0 to .generic3; "
      "spi: .hsfsts)";
  const Assignment parts = SplitAssignment(rest, Form);
  const auto dot = parts.target.find('.');
  const std::string_view device = parts.target.substr(0, dot);
  const std::string_view field = dot == npos ? std::string_view{} : parts.target.substr(dot + 1);
  ChipsetSettings& chipset = board.chipset;

  if (device == "trace-hub0" || device == "trace-hub1") {
    TraceHubSettings& hub = chipset.traceHubs[device == "trace-hub0" ? 0 : 1];
    if (field.empty()) hub.presence = Presence(parts.value);
    else if (field == "bar") hub.bar = static_cast<uint32_t>(FieldValue(parts.value, 4));
    else if (field == "status") hub.status = static_cast<uint32_t>(FieldValue(parts.value, 4));
    else Refuse(fmt::format("{} has no field '{}' (known: bar, status)", device, field));
  } else if (device == "p2sb") {
    if (!field.empty()) Refuse(fmt::format("p2sb has no field '{}'", field));
    chipset.p2sb.presence = Presence(parts.value);
  } else if (device == "host-bridge") {
    if (field.empty()) {
      if (Presence(parts.value) == DevicePresence::Hidden) Refuse("the host bridge is visible or absent");
      chipset.hostBridge.present = Presence(parts.value) == DevicePresence::Visible;
    } else if (field == "tolud") {
      chipset.hostBridge.topOfLowUsableMemory = Tolud(parts.value);
    } else if (field == "fc") {
      chipset.hostBridge.registerFc = static_cast<uint8_t>(FieldValue(parts.value, 1));
    } else {
      Refuse(fmt::format("host-bridge has no field '{}' (known: tolud, fc)", field));
    }
  } else if (device == "lpc") {
    if (field.empty()) {
      if (Presence(parts.value) == DevicePresence::Hidden) Refuse("the LPC bridge is visible or absent");
      // Without the bridge the device ID reads all ones, which selects another GPIO group table.
      ChipsetSettings changed = chipset;
      changed.lpc.present = Presence(parts.value) == DevicePresence::Visible;
      if (auto problem = PadSettingsProblem(changed)) Refuse(*problem);
      chipset.lpc.present = changed.lpc.present;
    } else {
      ApplyLpcDecode(chipset.lpc.decodes, field, parts.value);
    }
  } else if (device == "spi") {
    if (field.empty()) Refuse("the SPI controller is always there; its one field is hsfsts");
    if (field != "hsfsts") Refuse(fmt::format("spi has no field '{}' (known: hsfsts)", field));
    chipset.spi.status = static_cast<uint16_t>(FieldValue(parts.value, 2));
  } else if (device == "me") {
    if (field.empty()) {
      if (Presence(parts.value) == DevicePresence::Hidden) Refuse("the ME interface is visible or absent");
      chipset.me.present = Presence(parts.value) == DevicePresence::Visible;
    } else if (field == "status6c") {
      chipset.me.status6C = static_cast<uint32_t>(FieldValue(parts.value, 4));
    } else {
      Refuse(fmt::format("me has no field '{}' (known: status6c)", field));
    }
  } else {
    Refuse(fmt::format("unknown device '{}' (expected {})", device, Form));
  }
}

// pci:B:D.F=absent|present: a modelled PCI function taken off the board or put back.
void ApplyPci(BoardDescription& board, std::string_view rest) {
  const Assignment parts = SplitAssignment(rest, "pci:B:D.F=absent|present");
  if (std::string problem = ApplyPciPresence(board.chipset, parts.target, parts.value); !problem.empty())
    Refuse(std::move(problem));
}

// pch-did=V: the device ID of the LPC bridge at 0:31:0, which tells the PCH apart.
// The device ID also picks the GPIO group table, so it may not leave a pad setting without its pad.
void ApplyPchDeviceId(BoardDescription& board, std::string_view value) {
  ChipsetSettings changed = board.chipset;
  changed.lpc.deviceId = static_cast<uint16_t>(FieldValue(value, 2));
  if (auto problem = PadSettingsProblem(changed)) Refuse(*problem);
  board.chipset.lpc.deviceId = changed.lpc.deviceId;
}

// pad:GROUP.PAD.FIELD=V: a GPIO pad's power-on state (pad_setting_form.h).
void ApplyPad(BoardDescription& board, std::string_view rest) {
  if (auto problem = ApplyPadSetting(board, rest)) Refuse(*problem);
}

void ApplyPciFunctionForm(BoardDescription& board, std::string_view rest) {
  if (auto problem = ApplyPciFunctionSetting(board, rest)) Refuse(*problem);
}
void ApplyPciCapsForm(BoardDescription& board, std::string_view rest) {
  if (auto problem = ApplyPciCapabilities(board, rest)) Refuse(*problem);
}
void ApplySsidTableForm(BoardDescription& board, std::string_view rest) {
  if (auto problem = ApplySsidTable(board, rest)) Refuse(*problem);
}
void ApplySsidTableEndForm(BoardDescription& board, std::string_view rest) {
  if (auto problem = ApplySsidTableEnd(board, rest)) Refuse(*problem);
}

void ApplyEcCommandForm(BoardDescription& board, std::string_view rest) {
  if (auto problem = ApplyEcCommand(board, rest)) Refuse(*problem);
}
void ApplyEcFaultForm(BoardDescription& board, std::string_view value) {
  if (auto problem = ApplyEcFault(board, value)) Refuse(*problem);
}
// variables-dir=DIR: the variables of an efivarfs-style directory over the board's.
void ApplyVariablesDirForm(BoardDescription& board, std::string_view value) {
  try {
    ApplyVariableDirectory(board, std::string(value));
  } catch (const InputError& error) {
    Refuse(error.what());
  }
}

void ApplyEcCallsForm(BoardDescription& board, std::string_view value) {
  if (auto problem = ApplyEcCalls(board, value)) Refuse(*problem);
}
void ApplyHashedTableForm(BoardDescription& board, std::string_view rest) {
  if (auto problem = ApplyHashedTableBytes(board, rest)) Refuse(*problem);
}
void ApplyHashedTableSizeForm(BoardDescription& board, std::string_view value) {
  if (auto problem = ApplyHashedTableSize(board, value)) Refuse(*problem);
}

void ApplyLogoForm(BoardDescription& board, std::string_view value) {
  if (auto problem = ApplyLogoFile(board, value)) Refuse(*problem);
}
void ApplyGraphicsDataForm(BoardDescription& board, std::string_view value) {
  if (auto problem = ApplyGraphicsDataFile(board, value)) Refuse(*problem);
}
void ApplyPciDataRecordForm(BoardDescription& board, std::string_view rest) {
  if (auto problem = ApplyPciDataRecord(board, rest)) Refuse(*problem);
}
void ApplyPciDataRecordsForm(BoardDescription& board, std::string_view value) {
  if (auto problem = ApplyPciDataRecords(board, value)) Refuse(*problem);
}
void ApplyPciDataCountForm(BoardDescription& board, std::string_view value) {
  if (auto problem = ApplyPciDataCount(board, value)) Refuse(*problem);
}
void ApplyPciDataOffsetForm(BoardDescription& board, std::string_view value) {
  if (auto problem = ApplyPciDataOffset(board, value)) Refuse(*problem);
}
void ApplyPciDataTrailingForm(BoardDescription& board, std::string_view value) {
  if (auto problem = ApplyPciDataTrailing(board, value)) Refuse(*problem);
}
void ApplyPciDataSignatureForm(BoardDescription& board, std::string_view value) {
  if (auto problem = ApplyPciDataSignature(board, value)) Refuse(*problem);
}
void ApplyPciDataFileForm(BoardDescription& board, std::string_view value) {
  if (auto problem = ApplyPciDataFile(board, value)) Refuse(*problem);
}
void ApplyMicrocodeForm(BoardDescription& board, std::string_view rest) {
  const Assignment parts = SplitAssignment(rest, "microcode:N.FIELD=V or microcode:N=none");
  if (auto problem = ApplyMicrocodeUpdate(board, parts.target, parts.value)) Refuse(*problem);
}
void ApplyFileLzmaForm(BoardDescription& board, std::string_view rest) {
  const Assignment parts = SplitAssignment(rest, "file-lzma:NAME=normal|large[,DAMAGE] or file-lzma:NAME=none");
  if (auto problem = ApplyFileLzma(board, parts.target, parts.value)) Refuse(*problem);
}
void ApplyMicrocodeVolumeForm(BoardDescription& board, std::string_view value) {
  if (auto problem = ApplyMicrocodeVolume(board, value)) Refuse(*problem);
}
void ApplyMicrocodeProviderForm(BoardDescription& board, std::string_view value) {
  if (auto problem = ApplyMicrocodeProvider(board, value)) Refuse(*problem);
}
void ApplyMicrocodeProviderStatusForm(BoardDescription& board, std::string_view value) {
  if (auto problem = ApplyMicrocodeProviderStatus(board, value)) Refuse(*problem);
}
void ApplyPolicyByteHobForm(BoardDescription& board, std::string_view value) {
  if (auto problem = ApplyPolicyByteHob(board, value)) Refuse(*problem);
}

void ApplyBootMode(BoardDescription& board, std::string_view value) {
  board.bootMode = static_cast<EFI_BOOT_MODE>(Number(value, "boot mode", UINT32_MAX));
}

// memory-size=N: the permanent memory the PEI core hands out, with K, M or G allowed.
void ApplyMemorySize(BoardDescription& board, std::string_view value) {
  const uint64_t size = Size(value, "memory size", UINT64_MAX);
  if (size % MemoryArena::PageSize != 0) Refuse(fmt::format("memory size {} is not a whole number of 4 KiB pages", value));
  if (size < MinPermanentMemorySize || size > MaxPermanentMemorySize)
    Refuse(fmt::format("memory size {} is outside {} to {} (64K to 2G)", value, Hex(MinPermanentMemorySize),
                       Hex(MaxPermanentMemorySize)));
  board.memorySize = static_cast<uint32_t>(size);
}

// smram=START[@CPU]+SIZE[:STATE],... or smram=none: the descriptors of the SMRAM HOB in HOB order.
// The processor start is the physical start unless @CPU names another; the state defaults to 0.
BoardDescription::SmramDescriptor SmramDescriptor(std::string_view text) {
  constexpr std::string_view Form = "START[@CPU]+SIZE[:STATE]";
  const auto plus = text.find('+');
  if (plus == npos) Refuse(fmt::format("descriptor '{}' has no '+SIZE' (expected {})", text, Form));
  const std::string_view starts = Trim(text.substr(0, plus));
  std::string_view rest = Trim(text.substr(plus + 1));
  const auto colon = rest.find(':');
  const std::string_view sizeText = Trim(rest.substr(0, colon));
  const auto at = starts.find('@');

  BoardDescription::SmramDescriptor d;
  d.physicalStart = Size(Trim(starts.substr(0, at)), "start", UINT64_MAX);
  d.cpuStart = at == npos ? d.physicalStart : Size(Trim(starts.substr(at + 1)), "processor start", UINT64_MAX);
  d.size = Size(sizeText, "size", UINT64_MAX);
  if (colon != npos) d.state = Number(Trim(rest.substr(colon + 1)), "state", UINT64_MAX);
  if (d.size > UINT64_MAX - d.physicalStart)
    Refuse(fmt::format("descriptor '{}' reaches past the 64-bit address space", text));
  return d;
}

void ApplySmram(BoardDescription& board, std::string_view value) {
  std::vector<BoardDescription::SmramDescriptor> descriptors;
  if (value != "none") {
    size_t start = 0;
    while (start <= value.size()) {
      const auto comma = value.find(',', start);
      const std::string_view entry = Trim(value.substr(start, comma == npos ? npos : comma - start));
      if (entry.empty()) Refuse("empty descriptor in the list (smram=none gives a HOB without descriptors)");
      descriptors.push_back(SmramDescriptor(entry));
      if (comma == npos) break;
      start = comma + 1;
    }
  }
  if (descriptors.size() > MaxSmramDescriptors)
    Refuse(fmt::format("{} descriptors do not fit one HOB (at most {})", descriptors.size(), MaxSmramDescriptors));
  board.smram.descriptors = std::move(descriptors);
}

// smram-count=N: the descriptor count the HOB claims, whatever it holds; smram-count=auto: the
// number it holds.
void ApplySmramCount(BoardDescription& board, std::string_view value) {
  if (value == "auto") {
    board.smram.claimedCount.reset();
    return;
  }
  board.smram.claimedCount = static_cast<uint32_t>(Number(value, "count", UINT32_MAX));
}

void ApplyTriggerStatus(BoardDescription& board, std::string_view value) {
  board.triggerStatus = static_cast<EFI_STATUS>(Number(value, "status", UINT32_MAX));
}

void ApplyPmc(BoardDescription& board, std::string_view rest) {
  const Assignment parts = SplitAssignment(rest, "pmc:discovery=V, pmc:latency-us=N or pmc:fault=none|busy|error");
  if (std::string problem = ApplyPmcSetting(board.chipset, parts.target, parts.value); !problem.empty())
    Refuse(std::move(problem));
}

void ApplyCrashLogRegionForm(BoardDescription& board, std::string_view rest) {
  const Assignment parts = SplitAssignment(rest, "crashlog-region:N=OFFSET+WORDS:FILL");
  if (std::string problem = ApplyCrashLogRegion(board.chipset, parts.target, parts.value); !problem.empty())
    Refuse(std::move(problem));
}

void ApplyCrashLogTableCountForm(BoardDescription& board, std::string_view value) {
  if (std::string problem = ApplyCrashLogTableCount(board.chipset, value); !problem.empty()) Refuse(std::move(problem));
}

// root-port:N...=V and root-port-functions=F0,...,F7: the PCI Express root ports (root_port_form.h).
void ApplyRootPort(BoardDescription& board, std::string_view rest) {
  const Assignment parts = SplitAssignment(rest, "root-port:N=LINK, root-port:N.endpoint=VID:DID or root-port:N.capabilities=LIST");
  if (std::string problem = ApplyRootPortSetting(board.chipset, parts.target, parts.value); !problem.empty())
    Refuse(std::move(problem));
}

void ApplyRootPortFunctionsForm(BoardDescription& board, std::string_view value) {
  if (std::string problem = ApplyRootPortFunctions(board.chipset, value); !problem.empty()) Refuse(std::move(problem));
}

// The board modules' forms (board_module_forms.h): each names its own form in its refusals.
template <std::string (*Form)(BoardDescription&, std::string_view, std::string_view)>
void ApplyBoardModuleForm(BoardDescription& board, std::string_view rest) {
  const Assignment parts = SplitAssignment(rest, "N=V");
  if (std::string problem = Form(board, parts.target, parts.value); !problem.empty()) Refuse(std::move(problem));
}

struct NamedForm {
  std::string_view name;  // the prefix up to ':' or the setting name before '='
  void (*apply)(BoardDescription&, std::string_view);
};

constexpr NamedForm PrefixedForms[] = {
    {"missing:", ApplyMissing}, {"size:", ApplySize},     {"pcd:", ApplyPcd},       {"pcd-bytes:", ApplyPcdBytes},
    {"msr:", ApplyMsr},         {"cpuid:", ApplyCpuid},   {"mmio8:", ApplyMmio8},   {"mmio16:", ApplyMmio16},
    {"mmio32:", ApplyMmio32},   {"absent:", ApplyAbsent}, {"policy:", ApplyPolicy},
    {"board-setting:", ApplyBoardSetting}, {"board-setting-status:", ApplyBoardSettingStatus},
    {"device:", ApplyDevice},   {"pci:", ApplyPci},       {"pad:", ApplyPad},
    {"ec-command:", ApplyEcCommandForm}, {"hashed-table:", ApplyHashedTableForm},
    {"pmc:", ApplyPmc},         {"crashlog-region:", ApplyCrashLogRegionForm},
    {"root-port:", ApplyRootPort},
    {"pci-data:", ApplyPciDataRecordForm},
    {"board-item:", ApplyBoardModuleForm<ApplyBoardItem>},
    {"board-item-status:", ApplyBoardModuleForm<ApplyBoardItemStatus>},
    {"flash-region:", ApplyBoardModuleForm<ApplyFlashRegion>},
    {"flash-region-status:", ApplyBoardModuleForm<ApplyFlashRegionStatus>},
    {"recovery-range:", ApplyBoardModuleForm<ApplyRecoveryRange>},
    {"pci-function:", ApplyPciFunctionForm}, {"pci-caps:", ApplyPciCapsForm},
    {"ssid-table:", ApplySsidTableForm}, {"ssid-table-end:", ApplySsidTableEndForm},
    {"microcode:", ApplyMicrocodeForm},
    {"file-lzma:", ApplyFileLzmaForm},
};

constexpr NamedForm SettingForms[] = {{"boot-mode", ApplyBootMode},
                                      {"trigger-status", ApplyTriggerStatus},
                                      {"memory-size", ApplyMemorySize},
                                      {"pch-did", ApplyPchDeviceId},
                                      {"smram", ApplySmram},
                                      {"smram-count", ApplySmramCount},
                                      {"board-list-result", ApplyBoardListResult},
                                      {"board-list-status", ApplyBoardListStatus},
                                      {"ec-fault", ApplyEcFaultForm},
                                      {"ec-calls", ApplyEcCallsForm},
                                      {"variables-dir", ApplyVariablesDirForm},
                                      {"hashed-table-size", ApplyHashedTableSizeForm},
                                      {"crashlog-table-count", ApplyCrashLogTableCountForm},
                                      {"logo", ApplyLogoForm},
                                      {"graphics-data", ApplyGraphicsDataForm},
                                      {"root-port-functions", ApplyRootPortFunctionsForm},
                                      {"pci-data", ApplyPciDataRecordsForm},
                                      {"pci-data-count", ApplyPciDataCountForm},
                                      {"pci-data-offset", ApplyPciDataOffsetForm},
                                      {"pci-data-trailing", ApplyPciDataTrailingForm},
                                      {"pci-data-signature", ApplyPciDataSignatureForm},
                                      {"pci-data-file", ApplyPciDataFileForm},
                                      {"microcode-volume", ApplyMicrocodeVolumeForm},
                                      {"microcode-provider", ApplyMicrocodeProviderForm},
                                      {"microcode-provider-status", ApplyMicrocodeProviderStatusForm},
                                      {"policy-byte-hob", ApplyPolicyByteHobForm}};

std::string KnownForms() {
  std::string text = "NAME[OFF]=, NAME.w[OFF]=, NAME.d[OFF]=";
  for (const auto& form : PrefixedForms) text += fmt::format(", {}", form.name);
  for (const auto& form : SettingForms) text += fmt::format(", {}=", form.name);
  return text;
}

void Apply(BoardDescription& board, std::string_view change) {
  change = Trim(change);
  if (change.empty()) Refuse("empty setting");
  for (const auto& form : PrefixedForms)
    if (change.starts_with(form.name)) return form.apply(board, change.substr(form.name.size()));
  const auto colon = change.find(':');
  if (colon != npos && colon < change.find('[') && colon < change.find('='))
    Refuse(fmt::format("unknown kind '{}' (known: {})", change.substr(0, colon + 1), KnownForms()));
  const Assignment parts = SplitAssignment(change, "NAME[OFF]=V or another form");
  for (const auto& form : SettingForms)
    if (parts.target == form.name) return form.apply(board, parts.value);
  if (parts.target.find('[') == npos)
    Refuse(fmt::format("unknown setting '{}' (known: {})", parts.target, KnownForms()));
  ApplyVariableWrite(board, parts.target, parts.value);
}

}  // namespace

void ApplyBoardChange(BoardDescription& board, std::string_view change) {
  try {
    Apply(board, change);
  } catch (const RefusedChange& problem) {
    throw InputError(fmt::format("\"{}\": {}", change, problem.reason));
  }
}

void ApplySetOption(BoardDescription& board, const std::string& change) {
  try {
    Apply(board, change);
  } catch (const RefusedChange& problem) {
    throw InputError(fmt::format("--set \"{}\": {}", change, problem.reason));
  }
}

}  // namespace platform
