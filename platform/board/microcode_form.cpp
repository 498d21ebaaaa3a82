/*
 * Applies the microcode options to a BoardDescription, refusing bad values with an InputError.
 * ApplyMicrocodeUpdate picks an update by number and lets SetField change one field of a copy,
 * which is stored only once the value has been accepted. ApplyMicrocodeProvider works on a copy of
 * the answer in the same way, while the remaining functions check or parse the value before they
 * assign it. Numbers go through FormNumber, so blanks around them do not matter, whereas words
 * such as "none" must match exactly.
 */
#include "platform/board/microcode_form.h"

#include <fmt/format.h>

#include <string>
#include <vector>

#include "platform/board/form_hex_bytes.h"
#include "platform/board/form_number.h"
#include "platform/board/input_error.h"
#include "platform/board/microcode_volume.h"

namespace platform {

namespace {

constexpr std::string_view UpdateForm = "microcode:N.FIELD=V or microcode:N=none";
// Shown when a field is unknown. Nothing ties this list to the branches of SetField, so a new
// field has to be added in both places.
constexpr std::string_view Fields = "signature, flags, revision, date, data-size, checksum, extended, extended-count";
constexpr size_t MaxPolicyByteHobData = 0x1000;

[[noreturn]] void Refuse(const std::string& reason) { throw InputError(reason); }

// SIG/FLAGS,SIG/FLAGS,...
std::vector<MicrocodeSignature> ExtendedEntries(std::string_view text) {
  std::vector<MicrocodeSignature> entries;
  // A table without entries, as opposed to "none", which SetField handles before calling this and
  // which means no table.
  if (text == "empty") return entries;
  size_t start = 0;
  while (true) {
    const auto comma = text.find(',', start);
    const std::string_view entry = FormTrim(text.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start));
    const auto slash = entry.find('/');
    // A trailing comma, as in "1/2,", leaves an empty last entry and is refused here, as is an
    // empty value.
    if (entry.empty() || slash == std::string_view::npos)
      Refuse(fmt::format("extended entry '{}' is not SIGNATURE/FLAGS", entry));
    entries.push_back({static_cast<uint32_t>(FormNumber(FormTrim(entry.substr(0, slash)), "signature", UINT32_MAX)),
                       static_cast<uint32_t>(FormNumber(FormTrim(entry.substr(slash + 1)), "flags", UINT32_MAX))});
    // Tested after the entry is added, so 64 entries pass and the 65th is refused.
    if (entries.size() > MaxExtendedSignatures) Refuse(fmt::format("more than {} extended entries", MaxExtendedSignatures));
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
  return entries;
}

// Changes one field of update and throws for an unknown field or a bad value. The caller passes a
// copy, so what a refusal leaves in update is discarded.
void SetField(MicrocodeUpdate& update, std::string_view field, std::string_view value) {
  if (field == "signature") {
    update.signature = static_cast<uint32_t>(FormNumber(value, "signature", UINT32_MAX));
  } else if (field == "flags") {
    update.flags = static_cast<uint32_t>(FormNumber(value, "flags", UINT32_MAX));
  } else if (field == "revision") {
    update.revision = static_cast<uint32_t>(FormNumber(value, "revision", UINT32_MAX));
  } else if (field == "date") {
    update.date = static_cast<uint32_t>(FormNumber(value, "date", UINT32_MAX));
  } else if (field == "data-size") {
    const uint64_t size = FormNumber(value, "data size", MicrocodeVolumeSize);
    // 0 passes this test, and so does MicrocodeVolumeSize itself, the upper bound.
    if (size % 4 != 0) Refuse(fmt::format("data size {} is not a whole number of dwords", value));
    update.dataSize = static_cast<uint32_t>(size);
  } else if (field == "checksum") {
    if (value != "right" && value != "wrong") Refuse(fmt::format("checksum '{}' is not right or wrong", value));
    update.wrongChecksum = value == "wrong";
  } else if (field == "extended") {
    if (value == "none") {
      update.extendedTable = false;
      update.extended.clear();
    } else {
      // Giving entries also switches the table on, so no separate step is needed to have one.
      update.extended = ExtendedEntries(value);
      update.extendedTable = true;
    }
  } else if (field == "extended-count") {
    // The count is kept apart from the entries, so a table can claim a number other than what it
    // holds; "auto" drops the override.
    if (value == "auto") update.extendedCount.reset();
    else update.extendedCount = static_cast<uint32_t>(FormNumber(value, "count", UINT32_MAX));
  } else {
    Refuse(fmt::format("a microcode update has no field '{}' (known: {})", field, Fields));
  }
}

}  // namespace

// Edits, adds or removes updates, depending on whether target has a dot and on how its number
// compares with the size of the list.
void ApplyMicrocodeUpdate(BoardDescription& board, std::string_view target, std::string_view value) {
  const auto dot = target.find('.');
  const std::string_view indexText = FormTrim(target.substr(0, dot));
  if (indexText.empty()) Refuse(fmt::format("no update number (expected {})", UpdateForm));
  // The bound is the list's size, not the last index: with 2 updates, 0 and 1 name existing ones,
  // 2 names the one to add, and 3 is refused. Updates therefore never have gaps between them.
  const uint64_t index = FormNumber(indexText, "update number", board.microcodeUpdates.size());
  if (dot == std::string_view::npos) {
    if (value != "none") Refuse(fmt::format("expected {} to remove updates, or a field after the number", UpdateForm));
    // The index is at most the size, so this only shortens the list: 1 of 3 updates keeps update
    // 0, and an index equal to the size changes nothing.
    board.microcodeUpdates.resize(static_cast<size_t>(index));
    return;
  }
  // The cap concerns adding only; a field of an existing update can be changed when the list is
  // full.
  if (index == board.microcodeUpdates.size() && index >= MaxMicrocodeUpdates)
    Refuse(fmt::format("a board lists at most {} microcode updates", MaxMicrocodeUpdates));
  // Made on a copy: a refused field leaves the update (or its absence) as it was.
  MicrocodeUpdate update = index < board.microcodeUpdates.size() ? board.microcodeUpdates[index] : MicrocodeUpdate{};
  SetField(update, FormTrim(target.substr(dot + 1)), value);
  // Otherwise the index equals the size, so appending puts the update at exactly the number asked
  // for.
  if (index < board.microcodeUpdates.size()) board.microcodeUpdates[index] = update;
  else board.microcodeUpdates.push_back(update);
}

void ApplyMicrocodeVolume(BoardDescription& board, std::string_view value) {
  if (value != "present" && value != "absent") Refuse(fmt::format("'{}' is not present or absent", value));
  board.microcodeVolume = value == "present";
}

void ApplyMicrocodeProvider(BoardDescription& board, std::string_view value) {
  BoardDescription::MicrocodeProviderAnswer answer = board.microcodeProvider;
  if (value == "none") {
    // Only the flag changes; the address, update number and status set earlier stay in the answer.
    answer.installed = false;
  } else if (value.starts_with("update:")) {
    answer.installed = true;
    // 7 is the length of "update:". The bound is the fixed cap rather than the present list, so
    // the option may name an update that is added later.
    answer.update = static_cast<uint32_t>(FormNumber(FormTrim(value.substr(7)), "update number", MaxMicrocodeUpdates - 1));
  } else {
    answer.installed = true;
    // An address replaces an update number chosen earlier, which would otherwise remain beside it.
    answer.update.reset();
    answer.patch = static_cast<uint32_t>(FormNumber(value, "patch address", UINT32_MAX));
  }
  board.microcodeProvider = answer;
}

void ApplyMicrocodeProviderStatus(BoardDescription& board, std::string_view value) {
  // Sets the status alone, whether or not a provider is installed, so it combines with the
  // provider option in either order.
  board.microcodeProvider.status = FormStatus(value, "status");
}

void ApplyPolicyByteHob(BoardDescription& board, std::string_view value) {
  // The bytes are replaced as a whole, not appended to, and "none" leaves an empty vector.
  board.policyByteHob = value == "none" ? std::vector<uint8_t>{} : FormHexBytes(value, MaxPolicyByteHobData);
}

}  // namespace platform
