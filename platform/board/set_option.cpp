/*
 * Turns one change written in the --set notation into an edit of a BoardDescription. Both public
 * entry points pass the text to Apply, which looks for a prefix ending in ':', then for a setting
 * name before '=', and takes what is left as a write into a stored variable. Two tables pair those
 * words with handler functions, and the same tables supply the list in refusals and the one from
 * SetChangeKinds. A handler typically splits its text, parses the parts and writes to the board
 * last; a refusal travels up as an InputError, and the entry point adds the change text. Changes
 * share no state but the board, so their order matters: a write into a variable needs an earlier
 * size: if the variable was removed.
 */
#include "platform/board/set_option.h"

#include <fmt/format.h>

#include <vector>

#include "module/pi/policy_table.h"
#include "module/pi/smram_descriptor_hob.h"
#include "platform/board/absent_names.h"
#include "platform/board/board_module_forms.h"
#include "platform/board/ec_setting_form.h"
#include "platform/board/crash_log_form.h"
#include "platform/board/device_form.h"
#include "platform/board/file_lzma_form.h"
#include "platform/board/firmware_file_form.h"
#include "platform/board/form_hex_bytes.h"
#include "platform/board/form_number.h"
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
#include "platform/pei/memory_arena.h"

namespace platform {

namespace {

constexpr auto npos = std::string_view::npos;

// Why a change cannot be made, as every form throws it; the public entry points put the change in
// front. Every form checks everything before it touches the board, so a refused change leaves the
// board as it was.
[[noreturn]] void Refuse(const std::string& reason) { throw InputError(reason); }

// The two sides of a change, trimmed and not empty. Both are views into the text given to
// SplitAssignment, so that text must outlive them; a handler that stores a part has to copy it.
struct Assignment {
  std::string_view target;
  std::string_view value;
};

// Cuts at the first '=', so any later '=' stays in the value: "a=b=c" gives target "a" and value
// "b=c". `form` is used only in the refusals and is not kept, which lets a caller pass a temporary
// string.
Assignment SplitAssignment(std::string_view text, std::string_view form) {
  const auto equals = text.find('=');
  if (equals == npos) Refuse(fmt::format("missing '=' and a value (expected {})", form));
  const Assignment parts{FormTrim(text.substr(0, equals)), FormTrim(text.substr(equals + 1))};
  // Tested after trimming, so a side of nothing but blanks is refused like a missing one. Handlers
  // rely on this when they call back() on the target.
  if (parts.target.empty()) Refuse(fmt::format("nothing before '=' (expected {})", form));
  if (parts.value.empty()) Refuse(fmt::format("no value after '=' (expected {})", form));
  return parts;
}

// The stored name a change means: a catalogue or short name, or a variable that this board holds
// under a name of its own. `catalogue` is null for the latter.
struct VariableTarget {
  // An owned copy, because ApplySize moves on to store it in the board, where a view into the
  // change text would dangle.
  std::string name;
  const CatalogueVariable* catalogue;
};

// The catalogue is asked first, which turns a short name into the stored one; the board's own
// variables count only when that fails. A null `catalogue` therefore proves that the board held
// the variable at this moment, and ApplySize depends on that. It also means that a name known only
// from the board can no longer be resolved once missing: has removed it.
VariableTarget ResolveTarget(const BoardDescription& board, std::string_view name) {
  if (name.empty()) Refuse("no variable name");
  if (const CatalogueVariable* entry = ResolveVariableName(name)) return {std::string(entry->name), entry};
  if (board.FindVariable(std::string(name)) != nullptr) return {std::string(name), nullptr};
  Refuse(fmt::format("unknown variable '{}' (known: {})", name, AcceptedVariableNames()));
}

// Writes one, two or four bytes into a variable that is already stored; it never creates or grows
// one. Apply calls it only for a target that contains '[', so `open` is a real position here.
void ApplyVariableWrite(BoardDescription& board, std::string_view target, std::string_view valueText) {
  const auto open = target.find('[');
  // With a '[' present and ']' as the last character, the length used for the offset text cannot
  // go below zero. For "Setup[4]", open is 5 and the size is 8, so substr(6, 1) yields "4".
  if (target.back() != ']') Refuse("expected NAME[OFF]=V, NAME.w[OFF]=V or NAME.d[OFF]=V");
  std::string_view name = target.substr(0, open);
  unsigned width = 1;
  // The width suffix belongs to the notation and not to the name, so it comes off before the
  // lookup: "Setup.w" is looked up as "Setup" with width 2. Both suffixes are two characters long,
  // hence the single remove_suffix.
  if (name.ends_with(".w")) width = 2;
  if (name.ends_with(".d")) width = 4;
  if (width != 1) name.remove_suffix(2);
  const VariableTarget variableName = ResolveTarget(board, FormTrim(name));
  const uint64_t offset = FormNumber(FormTrim(target.substr(open + 1, target.size() - open - 2)), "offset", UINT64_MAX);
  const uint64_t value = FormRegisterValue(valueText, width);

  BoardVariable* variable = board.FindVariable(variableName.name);
  // Only a catalogue name can get here, since a name from the board itself was resolved by finding
  // it. That is why the hint to store it again with size: holds.
  if (variable == nullptr)
    Refuse(fmt::format("variable \"{}\" is missing on this board (size:{}=N stores it again)", variableName.name,
                       variableName.name));
  const uint64_t size = variable->bytes.size();
  // Comparing the room left after the offset avoids computing offset + width, which could wrap for
  // an offset near the 64-bit limit. The first test keeps the subtraction from wrapping. With 4
  // stored bytes and width 4, offset 0 fits, while offset 1 leaves 3 bytes and is refused.
  if (offset > size || size - offset < width)
    Refuse(fmt::format("offset {} ({} byte{}) lies outside \"{}\", whose stored size is {} bytes", Hex(offset),
                       width, width == 1 ? "" : "s", variableName.name, size));
  // Lowest byte first: the value 0x1234 with width 2 stores 0x34 at the offset and 0x12 after it.
  for (unsigned i = 0; i < width; ++i)
    variable->bytes[static_cast<size_t>(offset) + i] = static_cast<uint8_t>(value >> (8 * i));
}

// Removes the variable's record instead of emptying it. The name still has to resolve, but a
// catalogue variable that is already gone is no error, so repeating the change does nothing.
void ApplyMissing(BoardDescription& board, std::string_view rest) {
  const VariableTarget target = ResolveTarget(board, FormTrim(rest));
  std::erase_if(board.variables, [&](const BoardVariable& variable) { return variable.name == target.name; });
}

// Sets the size of a stored variable or stores a removed one again. Resizing keeps the leading
// bytes: a larger size adds zeros at the end, a smaller one drops the tail.
void ApplySize(BoardDescription& board, std::string_view rest) {
  const Assignment parts = SplitAssignment(rest, "size:NAME=N");
  const VariableTarget target = ResolveTarget(board, parts.target);
  const uint64_t size = FormNumber(parts.value, "size", UINT64_MAX);
  // Checked before any allocation and before the cast to size_t, so a huge number ends in a
  // refusal and not in an attempt to allocate it.
  if (size > MaxVariableSize)
    Refuse(fmt::format("size {} is larger than the {} bytes a variable may hold", parts.value, MaxVariableSize));
  if (BoardVariable* variable = board.FindVariable(target.name)) {
    variable->bytes.resize(static_cast<size_t>(size));
    return;
  }
  // Stored again: zero-filled, under the vendor GUID the module reads it with.
  board.variables.push_back({target.name, target.catalogue->vendor, std::vector<uint8_t>(static_cast<size_t>(size))});
}

// Wording for the refusals of ApplyPcd and ApplyPcdBytes, chosen to follow "holds". The switch has
// no default, so a compiler that checks enum switches can point out a width added without a text;
// the final return covers values outside the enumerators.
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

// Gives a token a number. A token that FindPcdToken does not know is accepted with any 64-bit
// value, because there is no width to check it against; a known one must fit its width, so a
// boolean token refuses 2.
void ApplyPcd(BoardDescription& board, std::string_view rest) {
  const Assignment parts = SplitAssignment(rest, "pcd:TOKEN=V");
  const auto token = static_cast<uint32_t>(FormNumber(parts.target, "token", UINT32_MAX));
  const uint64_t value = FormNumber(parts.value, "value", UINT64_MAX);
  if (const PcdToken* known = FindPcdToken(token)) {
    if (known->width == PcdWidth::Pointer)
      Refuse(fmt::format("token {} is a pointer token: give its bytes with pcd-bytes:{}=HEX", token, token));
    if (value > PcdWidthMax(known->width))
      Refuse(fmt::format("value {} does not fit token {}, which holds {}", parts.value, token, PcdWidthText(known->width)));
  }
  board.pcds[token] = value;
  // A token has either a number or a byte string, not both. Dropping the other kind here, as
  // ApplyPcdBytes does in the opposite direction, makes the latest change the one that counts.
  board.pcdBuffers.erase(token);
}

// Gives a token the bytes it points at. Address tokens are accepted here as well as pointer
// tokens, and ApplyPcd takes them too, so a table address can be set as a plain number or replaced
// by the table's contents.
void ApplyPcdBytes(BoardDescription& board, std::string_view rest) {
  const Assignment parts = SplitAssignment(rest, "pcd-bytes:TOKEN=HEX");
  const auto token = static_cast<uint32_t>(FormNumber(parts.target, "token", UINT32_MAX));
  if (const PcdToken* known = FindPcdToken(token);
      known != nullptr && known->width != PcdWidth::Pointer && known->width != PcdWidth::Address)
    Refuse(fmt::format("token {} holds {}, not a table: use pcd:{}=V", token, PcdWidthText(known->width), token));
  // Parsed into a local before either map is touched, so malformed hex leaves the token's earlier
  // number or bytes in place.
  std::vector<uint8_t> bytes = FormHexBytes(parts.value, MaxPcdBytes);
  board.pcdBuffers[token] = std::move(bytes);
  board.pcds.erase(token);
}

// Any 32-bit index is taken without a check against known registers, and a second change to the
// same index replaces the first value.
void ApplyMsr(BoardDescription& board, std::string_view rest) {
  const Assignment parts = SplitAssignment(rest, "msr:INDEX=V");
  const auto index = static_cast<uint32_t>(FormNumber(parts.target, "MSR index", UINT32_MAX));
  const uint64_t value = FormNumber(parts.value, "value", UINT64_MAX);
  board.msrs[index] = value;
}

// Ties a register's name to the CpuidLeaf member it sets, so that ApplyCpuid needs one loop
// instead of four branches.
struct CpuidRegister {
  std::string_view name;
  uint32_t CpuidLeaf::*field;
};

constexpr CpuidRegister CpuidRegisters[] = {
    {"eax", &CpuidLeaf::eax}, {"ebx", &CpuidLeaf::ebx}, {"ecx", &CpuidLeaf::ecx}, {"edx", &CpuidLeaf::edx}};

// Changes one register of a leaf and leaves the other three as they are. "cpuid:7.ebx=1" arrives
// as "7.ebx=1" and splits into leaf 7, register "ebx" and value 1.
void ApplyCpuid(BoardDescription& board, std::string_view rest) {
  const Assignment parts = SplitAssignment(rest, "cpuid:LEAF.eax=V");
  const auto dot = parts.target.rfind('.');
  if (dot == npos) Refuse("expected cpuid:LEAF.eax=V (or .ebx, .ecx, .edx)");
  const auto leaf = static_cast<uint32_t>(FormNumber(parts.target.substr(0, dot), "leaf", UINT32_MAX));
  const std::string_view name = parts.target.substr(dot + 1);
  const auto value = static_cast<uint32_t>(FormRegisterValue(parts.value, 4));
  for (const auto& reg : CpuidRegisters)
    if (reg.name == name) {
      // The leaf is indexed only after the register name has matched. Indexing it earlier could
      // leave a new leaf on the board for a change that is then refused.
      board.cpuid[leaf].*reg.field = value;
      return;
    }
  Refuse(fmt::format("unknown register '{}' (eax, ebx, ecx or edx)", name));
}

// Common part of the three mmio forms; `width` is in bytes, so 4 gives the name "mmio32" in the
// refusal. The preset is stored with its width under its address, and a later one at the same
// address replaces it even if the width differs.
void ApplyMmio(BoardDescription& board, std::string_view rest, unsigned width) {
  const Assignment parts = SplitAssignment(rest, fmt::format("mmio{}:ADDR=V", 8 * width));
  const auto address = static_cast<uint32_t>(FormNumber(parts.target, "address", UINT32_MAX));
  // A register must start at a multiple of its own width: 0x1002 is accepted for mmio16 but
  // refused for mmio32, where the remainder is 2. Width 1 accepts every address.
  if (address % width != 0)
    Refuse(fmt::format("address {} is not aligned to the register width of {} bytes", Hex(address), width));
  const auto value = static_cast<uint32_t>(FormRegisterValue(parts.value, width));
  board.mmio[address] = {width, value};
}

void ApplyMmio8(BoardDescription& board, std::string_view rest) { ApplyMmio(board, rest, 1); }
void ApplyMmio16(BoardDescription& board, std::string_view rest) { ApplyMmio(board, rest, 2); }
void ApplyMmio32(BoardDescription& board, std::string_view rest) { ApplyMmio(board, rest, 4); }

void ApplyAbsent(BoardDescription& board, std::string_view rest) {
  const std::string_view name = FormTrim(rest);
  // Checked against the known names because a misspelt one would otherwise be stored and have no
  // visible effect.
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
  // Unlike ApplyVariableWrite, this is reached for any text after "policy:", so the '[' has to be
  // tested here. The length computed for the offset text below depends on both tests.
  if (open == npos || target.back() != ']') Refuse(fmt::format("expected {}", Form));
  std::string_view name = FormTrim(target.substr(0, open));
  unsigned width = 1;
  if (name.ends_with(".w")) width = 2;
  if (name.ends_with(".d")) width = 4;
  if (width != 1) name.remove_suffix(2);

  const ConfigBlockInfo* info = nullptr;
  for (const ConfigBlockInfo& entry : ConfigBlockCatalogue)
    if (name == entry.Name) info = &entry;
  if (info == nullptr) Refuse(fmt::format("unknown policy block '{}'", name));
  const uint64_t size = info->Size;
  const uint64_t offset = FormNumber(FormTrim(target.substr(open + 1, target.size() - open - 2)), "offset", UINT64_MAX);
  if (offset < ConfigBlockDataOffset)
    Refuse(fmt::format("offset {} lies in the block header; data starts at {}", Hex(offset),
                       Hex(ConfigBlockDataOffset)));
  // The same overflow-proof test as for variables. In a block of 0x40 bytes, offset 0x3E leaves 2
  // bytes: the .w form fits and the .d form is refused.
  if (offset > size || size - offset < width)
    Refuse(fmt::format("offset {} ({} byte{}) lies outside {}, which is {} bytes", Hex(offset), width,
                       width == 1 ? "" : "s", info->Name, size));
  const uint64_t value = FormRegisterValue(parts.value, width);
  // Appended, not merged: several presets for one block, even for the same offset, stay in the
  // list in the order they were given. The casts lose nothing of the offset, which was checked
  // against the block's size.
  board.policyPresets.push_back({std::string(info->Name), static_cast<uint32_t>(offset), width,
                                 static_cast<uint32_t>(value)});
}

// board-setting:N=HEX: the bytes the BoardSettingPpi stand-in answers for setting N;
// board-setting-status:N=V: the status it answers with (a warning still delivers the bytes).
void ApplyBoardSetting(BoardDescription& board, std::string_view rest) {
  const Assignment parts = SplitAssignment(rest, "board-setting:N=HEX");
  const auto number = static_cast<uint32_t>(FormNumber(parts.target, "setting number", UINT32_MAX));
  // The right side of an assignment is evaluated before the left, so if the hex is refused, no
  // entry for this number has been created. The status of an existing entry is kept, and bytes and
  // status can be given in either order.
  board.boardSettings[number].bytes = FormHexBytes(parts.value, MaxPcdBytes);
}

void ApplyBoardSettingStatus(BoardDescription& board, std::string_view rest) {
  const Assignment parts = SplitAssignment(rest, "board-setting-status:N=V");
  const auto number = static_cast<uint32_t>(FormNumber(parts.target, "setting number", UINT32_MAX));
  board.boardSettings[number].status = FormStatus(parts.value, "status");
}

void ApplyBoardListResult(BoardDescription& board, std::string_view value) {
  board.boardList.result = static_cast<uint32_t>(FormNumber(value, "result", UINT32_MAX));
}

void ApplyBoardListStatus(BoardDescription& board, std::string_view value) {
  board.boardList.status = FormStatus(value, "status");
}

// Only splits the text; the meaning of the target and the value is left to ApplyDeviceSetting.
// DeviceForm supplies the expected notation for the refusal.
void ApplyDevice(BoardDescription& board, std::string_view rest) {
  const Assignment parts = SplitAssignment(rest, DeviceForm());
  ApplyDeviceSetting(board, parts.target, parts.value);
}

// pci:B:D.F=absent|present: a modelled PCI function taken off the board or put back.
void ApplyPci(BoardDescription& board, std::string_view rest) {
  const Assignment parts = SplitAssignment(rest, "pci:B:D.F=absent|present");
  ApplyPciPresence(board.chipset, parts.target, parts.value);
}

// pch-did=V: the device ID of the LPC bridge at 0:31:0, which tells the PCH apart.
// The device ID also picks the GPIO group table, so it may not leave a pad setting without its pad.
void ApplyPchDeviceId(BoardDescription& board, std::string_view value) {
  // The new ID is tried on a copy of the chipset, since PadSettingsProblem judges a complete set
  // of settings. Only the ID is copied back after the check, so a refusal leaves the board's
  // chipset untouched.
  ChipsetSettings changed = board.chipset;
  changed.lpc.deviceId = static_cast<uint16_t>(FormRegisterValue(value, 2));
  if (auto problem = PadSettingsProblem(changed)) Refuse(*problem);
  board.chipset.lpc.deviceId = changed.lpc.deviceId;
}

// variables-dir=DIR: the variables of an efivarfs-style directory over the board's.
void ApplyVariablesDirForm(BoardDescription& board, std::string_view value) {
  ApplyVariableDirectory(board, std::string(value));
}

// ApplyLogoFile returns its problem instead of throwing it; this turns the text into a refusal, so
// that the entry point can put the change in front. ApplyGraphicsDataForm does the same for its
// file.
void ApplyLogoForm(BoardDescription& board, std::string_view value) {
  if (auto problem = ApplyLogoFile(board, value)) Refuse(*problem);
}
void ApplyGraphicsDataForm(BoardDescription& board, std::string_view value) {
  if (auto problem = ApplyGraphicsDataFile(board, value)) Refuse(*problem);
}

void ApplyMicrocodeForm(BoardDescription& board, std::string_view rest) {
  const Assignment parts = SplitAssignment(rest, "microcode:N.FIELD=V or microcode:N=none");
  ApplyMicrocodeUpdate(board, parts.target, parts.value);
}
void ApplyFileLzmaForm(BoardDescription& board, std::string_view rest) {
  const Assignment parts = SplitAssignment(rest, "file-lzma:NAME=normal|large[,DAMAGE] or file-lzma:NAME=none");
  ApplyFileLzma(board, parts.target, parts.value);
}

// Any 32-bit number is cast to the enum without a check against the named boot modes, so a
// scenario can also give a mode that has no name.
void ApplyBootMode(BoardDescription& board, std::string_view value) {
  board.bootMode = static_cast<EFI_BOOT_MODE>(FormNumber(value, "boot mode", UINT32_MAX));
}

// memory-size=N: the permanent memory the PEI core hands out, with K, M or G allowed.
void ApplyMemorySize(BoardDescription& board, std::string_view value) {
  const uint64_t size = FormSize(value, "memory size", UINT64_MAX);
  // Parsed and checked as a 64-bit number, so that a size too large for the 32-bit field is
  // refused and not cut down. 4097 fails this test because it leaves a remainder of 1; 32K passes
  // it but fails the range test below.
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
  const std::string_view starts = FormTrim(text.substr(0, plus));
  std::string_view rest = FormTrim(text.substr(plus + 1));
  const auto colon = rest.find(':');
  // When there is no ':', `colon` is npos and substr takes the whole rest as the size. The '@'
  // below works the same way for the physical start.
  const std::string_view sizeText = FormTrim(rest.substr(0, colon));
  const auto at = starts.find('@');

  BoardDescription::SmramDescriptor d;
  d.physicalStart = FormSize(FormTrim(starts.substr(0, at)), "start", UINT64_MAX);
  d.cpuStart = at == npos ? d.physicalStart : FormSize(FormTrim(starts.substr(at + 1)), "processor start", UINT64_MAX);
  d.size = FormSize(sizeText, "size", UINT64_MAX);
  if (colon != npos) d.state = FormNumber(FormTrim(rest.substr(colon + 1)), "state", UINT64_MAX);
  // Written as a subtraction because start + size could itself wrap around. A start of
  // 0xFFFFFFFFFFFFF000 accepts a size up to 0xFFF and refuses 0x1000.
  if (d.size > UINT64_MAX - d.physicalStart)
    Refuse(fmt::format("descriptor '{}' reaches past the 64-bit address space", text));
  return d;
}

// Replaces the whole descriptor list. It is built in a local vector first, so a bad entry in the
// middle leaves the board's earlier list as it was. The claimed count is separate and stays as
// ApplySmramCount set it.
void ApplySmram(BoardDescription& board, std::string_view value) {
  std::vector<BoardDescription::SmramDescriptor> descriptors;
  if (value != "none") {
    size_t start = 0;
    // The bound includes value.size() so that a trailing comma is noticed: after "A," the start
    // equals the size, one more pass sees an empty entry, and the list is refused.
    while (start <= value.size()) {
      const auto comma = value.find(',', start);
      const std::string_view entry = FormTrim(value.substr(start, comma == npos ? npos : comma - start));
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
  board.smram.claimedCount = static_cast<uint32_t>(FormNumber(value, "count", UINT32_MAX));
}

void ApplyTriggerStatus(BoardDescription& board, std::string_view value) {
  board.triggerStatus = FormStatus(value, "status");
}

void ApplyPmc(BoardDescription& board, std::string_view rest) {
  const Assignment parts = SplitAssignment(rest, "pmc:discovery=V, pmc:latency-us=N or pmc:fault=none|busy|error");
  ApplyPmcSetting(board.chipset, parts.target, parts.value);
}

void ApplyCrashLogRegionForm(BoardDescription& board, std::string_view rest) {
  const Assignment parts = SplitAssignment(rest, "crashlog-region:N=OFFSET+WORDS:FILL");
  ApplyCrashLogRegion(board.chipset, parts.target, parts.value);
}

void ApplyCrashLogTableCountForm(BoardDescription& board, std::string_view value) {
  ApplyCrashLogTableCount(board.chipset, value);
}

// root-port:N...=V and root-port-functions=F0,...,F7: the PCI Express root ports (root_port_form.h).
void ApplyRootPort(BoardDescription& board, std::string_view rest) {
  const Assignment parts = SplitAssignment(rest, "root-port:N=LINK, root-port:N.endpoint=VID:DID or root-port:N.capabilities=LIST");
  ApplyRootPortSetting(board.chipset, parts.target, parts.value);
}

void ApplyRootPortFunctionsForm(BoardDescription& board, std::string_view value) {
  ApplyRootPortFunctions(board.chipset, value);
}

// The board modules' forms (board_module_forms.h): each names its own form in its refusals.
template <void (*Form)(BoardDescription&, std::string_view, std::string_view)>
void ApplyBoardModuleForm(BoardDescription& board, std::string_view rest) {
  const Assignment parts = SplitAssignment(rest, "N=V");
  Form(board, parts.target, parts.value);
}

struct NamedForm {
  std::string_view name;  // the prefix up to ':' or the setting name before '='
  // Receives the text after the prefix, still unsplit, for an entry of PrefixedForms, and the
  // trimmed value, which is not empty, for an entry of SettingForms. A handler must be listed in
  // the table that matches what it expects.
  void (*apply)(BoardDescription&, std::string_view);
};

// Every name ends in its only ':', so no entry can be the start of another ("pcd:" does not match
// "pcd-bytes:") and the order matters only for the lists shown to users. An entry without the
// colon would break that.
constexpr NamedForm PrefixedForms[] = {
    {"missing:", ApplyMissing}, {"size:", ApplySize},     {"pcd:", ApplyPcd},       {"pcd-bytes:", ApplyPcdBytes},
    {"msr:", ApplyMsr},         {"cpuid:", ApplyCpuid},   {"mmio8:", ApplyMmio8},   {"mmio16:", ApplyMmio16},
    {"mmio32:", ApplyMmio32},   {"absent:", ApplyAbsent}, {"policy:", ApplyPolicy},
    {"board-setting:", ApplyBoardSetting}, {"board-setting-status:", ApplyBoardSettingStatus},
    {"device:", ApplyDevice},   {"pci:", ApplyPci},       {"pad:", ApplyPadSetting},
    {"ec-command:", ApplyEcCommand}, {"hashed-table:", ApplyHashedTableBytes},
    {"pmc:", ApplyPmc},         {"crashlog-region:", ApplyCrashLogRegionForm},
    {"root-port:", ApplyRootPort},
    {"pci-data:", ApplyPciDataRecord},
    {"board-item:", ApplyBoardModuleForm<ApplyBoardItem>},
    {"board-item-status:", ApplyBoardModuleForm<ApplyBoardItemStatus>},
    {"flash-region:", ApplyBoardModuleForm<ApplyFlashRegion>},
    {"flash-region-status:", ApplyBoardModuleForm<ApplyFlashRegionStatus>},
    {"recovery-range:", ApplyBoardModuleForm<ApplyRecoveryRange>},
    {"pci-function:", ApplyPciFunctionSetting}, {"pci-caps:", ApplyPciCapabilities},
    {"ssid-table:", ApplySsidTable}, {"ssid-table-end:", ApplySsidTableEnd},
    {"microcode:", ApplyMicrocodeForm},
    {"file-lzma:", ApplyFileLzmaForm},
};

// Names are compared with the whole target, so "smram" and "smram-count" do not collide.
// "pci-data" is here as well as in PrefixedForms: "pci-data=none" has no colon after the word and
// falls through to this table.
constexpr NamedForm SettingForms[] = {{"boot-mode", ApplyBootMode},
                                      {"trigger-status", ApplyTriggerStatus},
                                      {"memory-size", ApplyMemorySize},
                                      {"pch-did", ApplyPchDeviceId},
                                      {"smram", ApplySmram},
                                      {"smram-count", ApplySmramCount},
                                      {"board-list-result", ApplyBoardListResult},
                                      {"board-list-status", ApplyBoardListStatus},
                                      {"ec-fault", ApplyEcFault},
                                      {"ec-calls", ApplyEcCalls},
                                      {"variables-dir", ApplyVariablesDirForm},
                                      {"hashed-table-size", ApplyHashedTableSize},
                                      {"crashlog-table-count", ApplyCrashLogTableCountForm},
                                      {"logo", ApplyLogoForm},
                                      {"graphics-data", ApplyGraphicsDataForm},
                                      {"root-port-functions", ApplyRootPortFunctionsForm},
                                      {"pci-data", ApplyPciDataRecords},
                                      {"pci-data-count", ApplyPciDataCount},
                                      {"pci-data-offset", ApplyPciDataOffset},
                                      {"pci-data-trailing", ApplyPciDataTrailing},
                                      {"pci-data-signature", ApplyPciDataSignature},
                                      {"pci-data-file", ApplyPciDataFile},
                                      {"microcode-volume", ApplyMicrocodeVolume},
                                      {"microcode-provider", ApplyMicrocodeProvider},
                                      {"microcode-provider-status", ApplyMicrocodeProviderStatus},
                                      {"policy-byte-hob", ApplyPolicyByteHob}};

// Built from the two tables, so a new entry appears in the refusals by itself; only the variable
// forms, which have no table entry, are spelled out.
std::string KnownForms() {
  std::string text = "NAME[OFF]=, NAME.w[OFF]=, NAME.d[OFF]=";
  for (const auto& form : PrefixedForms) text += fmt::format(", {}", form.name);
  for (const auto& form : SettingForms) text += fmt::format(", {}=", form.name);
  return text;
}

// Picks the handler for a change. The order of the steps matters: prefixed forms come first
// because their text may lack '=' altogether, as in "missing:Setup", which SplitAssignment would
// refuse.
void Apply(BoardDescription& board, std::string_view change) {
  change = FormTrim(change);
  if (change.empty()) Refuse("empty setting");
  for (const auto& form : PrefixedForms)
    if (change.starts_with(form.name)) return form.apply(board, change.substr(form.name.size()));
  const auto colon = change.find(':');
  // A colon counts as the end of a kind only when it precedes any '[' and '='. "foo:1=2" is
  // refused here, while "smram=0x1000+64K:2" passes because its colon belongs to the value. A
  // character that is not found gives npos, which is larger than any position.
  if (colon != npos && colon < change.find('[') && colon < change.find('='))
    Refuse(fmt::format("unknown kind '{}' (known: {})", change.substr(0, colon + 1), KnownForms()));
  const Assignment parts = SplitAssignment(change, "NAME[OFF]=V or another form");
  for (const auto& form : SettingForms)
    if (parts.target == form.name) return form.apply(board, parts.value);
  // Without a '[' the target cannot be a variable write, so this refusal can list the known forms.
  // ApplyVariableWrite relies on this test having been made.
  if (parts.target.find('[') == npos)
    Refuse(fmt::format("unknown setting '{}' (known: {})", parts.target, KnownForms()));
  ApplyVariableWrite(board, parts.target, parts.value);
}

}  // namespace

// Only InputError is caught and given the change text; other exceptions pass through unchanged.
// The text is quoted as it was passed in, before Apply trims it, so the user sees what was typed.
void ApplyBoardChange(BoardDescription& board, std::string_view change) {
  try {
    Apply(board, change);
  } catch (const InputError& problem) {
    throw InputError(fmt::format("\"{}\": {}", change, problem.what()));
  }
}

// Prefixes already carry their ':', while setting names get the '=' added here, so each result can
// be typed as it stands.
std::vector<std::string> SetChangeKinds() {
  std::vector<std::string> kinds;
  for (const auto& form : PrefixedForms) kinds.emplace_back(form.name);
  for (const auto& form : SettingForms) kinds.push_back(std::string(form.name) + "=");
  return kinds;
}

// Differs from ApplyBoardChange only in the "--set" before the quoted change. It calls Apply
// directly, because going through ApplyBoardChange would put the change into the message twice.
void ApplySetOption(BoardDescription& board, const std::string& change) {
  try {
    Apply(board, change);
  } catch (const InputError& problem) {
    throw InputError(fmt::format("--set \"{}\": {}", change, problem.what()));
  }
}

}  // namespace platform
