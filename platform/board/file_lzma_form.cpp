#include "platform/board/file_lzma_form.h"

#include <fmt/format.h>

#include <algorithm>

#include "module/pi/guids.h"
#include "platform/board/default_logo.h"
#include "platform/board/form_number.h"
#include "platform/board/input_error.h"
#include "platform/pei/ppi_database.h"
#include "platform/text/guid_text.h"

namespace platform {
namespace {

struct NamedFile {
  std::string_view name;
  EFI_GUID guid;
};
constexpr NamedFile NamedFiles[] = {{"logo", LogoBmpFileGuid}, {"graphics-data", DefaultGraphicsDataFileGuid}};

struct DamageWord {
  std::string_view word;
  LzmaDamage damage;
};
constexpr DamageWord DamageWords[] = {{"corrupt", LzmaDamage::Corrupt},
                                      {"truncated", LzmaDamage::Truncated},
                                      {"unknown-size", LzmaDamage::UnknownSize},
                                      {"other-guid", LzmaDamage::OtherGuid}};

constexpr std::string_view KnownWords = "normal, large, corrupt, truncated, unknown-size, other-guid, or none alone";

std::optional<EFI_GUID> FileNamed(std::string_view name) {
  for (const NamedFile& file : NamedFiles)
    if (file.name == name) return file.guid;
  return ParseGuid(name);
}

BoardFile* FindFile(BoardDescription& board, const EFI_GUID& guid) {
  for (BoardVolume& volume : board.volumes)
    for (BoardFile& file : volume.files)
      if (SameGuid(file.name, guid)) return &file;
  return nullptr;
}

// The carriage the words ask for, or why they ask for none.
std::optional<std::string> ParseCarriage(std::string_view value, LzmaCarriage& carriage) {
  bool formGiven = false;
  bool damageGiven = false;
  while (true) {
    const size_t comma = value.find(',');
    const std::string_view word = FormTrim(value.substr(0, comma));
    if (word == "normal" || word == "large") {
      if (formGiven) return "names the header form twice (normal or large, once)";
      formGiven = true;
      carriage.largeHeader = word == "large";
    } else {
      const auto known = std::find_if(std::begin(DamageWords), std::end(DamageWords),
                                      [&](const DamageWord& entry) { return entry.word == word; });
      if (known == std::end(DamageWords))
        return word.empty() ? fmt::format("has an empty word (words: {})", KnownWords)
                            : fmt::format("has the unknown word '{}' (words: {})", word, KnownWords);
      if (damageGiven) return "names two damages (at most one of corrupt, truncated, unknown-size, other-guid)";
      damageGiven = true;
      carriage.damage = known->damage;
    }
    if (comma == std::string_view::npos) return std::nullopt;
    value.remove_prefix(comma + 1);
  }
}

}  // namespace

void ApplyFileLzma(BoardDescription& board, std::string_view target, std::string_view value) {
  const std::optional<EFI_GUID> guid = FileNamed(target);
  if (!guid) throw InputError(fmt::format("'{}' names no file (logo, graphics-data, or a file GUID)", target));
  BoardFile* file = FindFile(board, *guid);
  if (file == nullptr) throw InputError(fmt::format("the board has no file {}", target));
  if (file->sections.empty())
    throw InputError(fmt::format("file {} is a raw file without sections: there is nothing to compress", target));
  if (value == "none") {
    file->lzma.reset();
    return;
  }
  LzmaCarriage carriage;
  if (auto problem = ParseCarriage(value, carriage)) throw InputError(fmt::format("'{}' {}", value, *problem));
  file->lzma = carriage;
}

}  // namespace platform
