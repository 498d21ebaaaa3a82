/*
 * Converts between variable files and board variables. Reading gathers and sorts the directory's
 * paths, then splits each file into name, vendor, attributes and data and checks it against those
 * already read. Applying starts only once the whole list is read, so an InputError on the way
 * leaves the board as it was. The two writing functions produce the same layout, sharing the name
 * check and attribute width with the reader.
 */
#include "platform/board/variable_directory.h"

#include <fmt/format.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "platform/board/input_error.h"
#include "platform/board/input_file.h"
#include "platform/text/guid_text.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

// 32 hex digits and 4 dashes.
constexpr size_t GuidTextLength = 36;
constexpr size_t AttributeBytes = 4;

// A slash is printable but separates path components, so a name holding one could not be a single
// file name.
bool PrintableName(std::string_view name) {
  return !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte >= 0x20 && byte < 0x7F && c != '/';
  });
}

[[noreturn]] void RefuseFile(const std::string& path, std::string_view cause) {
  throw InputError(fmt::format("variable file '{}': {}", VisibleText(path), cause));
}

BoardVariable ReadVariableFile(const fs::path& path) {
  const std::string fileName = path.filename().string();
  // Counted from the end, since the variable's name and the GUID can both hold dashes: "Setup-"
  // plus 36 characters is 42 long, which puts the dash at 42 - 36 - 1 = 5. The size is tested
  // first because the unsigned subtraction would wrap for a shorter name.
  const size_t dash = fileName.size() > GuidTextLength ? fileName.size() - GuidTextLength - 1 : std::string::npos;
  if (dash == std::string::npos || fileName[dash] != '-')
    RefuseFile(path.string(), "the name is not NAME-GUID (the variable's name, a dash, its vendor GUID)");
  BoardVariable variable;
  variable.name = fileName.substr(0, dash);
  if (!PrintableName(variable.name))
    RefuseFile(path.string(), "the variable's name is empty or holds a character outside printable ASCII");
  const auto vendor = ParseGuid(std::string_view(fileName).substr(dash + 1));
  if (!vendor) RefuseFile(path.string(), fmt::format("'{}' is not a GUID", fileName.substr(dash + 1)));
  variable.vendor = *vendor;

  const std::string bytes =
      ReadInputFile(path.string(), "variable file", MaxVariableFileBytes, "the 1 MiB a variable file may hold");
  if (bytes.size() <= AttributeBytes)
    RefuseFile(path.string(), fmt::format("{} bytes: a variable file holds 4 attribute bytes and then the data",
                                          bytes.size()));
  // The copy keeps the file's byte order, so the value comes out right on a little-endian host.
  std::memcpy(&variable.attributes, bytes.data(), AttributeBytes);
  variable.bytes.assign(bytes.begin() + AttributeBytes, bytes.end());
  return variable;
}

// Compares parsed GUIDs, so the letter case in a file name makes no difference.
bool SameVariable(const BoardVariable& a, const BoardVariable& b) {
  return a.name == b.name && std::memcmp(&a.vendor, &b.vendor, sizeof(EFI_GUID)) == 0;
}

}  // namespace

std::vector<BoardVariable> ReadVariableDirectory(const std::string& directory) {
  std::error_code error;
  std::vector<fs::path> paths;
  // A failed open or step sets the error instead of throwing and ends the loop; the check below
  // then discards the partial listing.
  for (fs::directory_iterator entry(directory, error), end; !error && entry != end; entry.increment(error))
    paths.push_back(entry->path());
  if (error) throw InputError(fmt::format("variable directory '{}': {}", VisibleText(directory), error.message()));
  // Directory iteration order is unspecified; sorting makes the result, and which of two
  // duplicates is refused, repeatable.
  std::sort(paths.begin(), paths.end());

  std::vector<BoardVariable> variables;
  for (const fs::path& path : paths) {
    BoardVariable variable = ReadVariableFile(path);
    for (const BoardVariable& earlier : variables)
      if (SameVariable(earlier, variable))
        RefuseFile(path.string(), fmt::format("a second file for variable {} of {}", variable.name,
                                              GuidText(variable.vendor)));
    variables.push_back(std::move(variable));
  }
  return variables;
}

void ApplyVariableDirectory(BoardDescription& board, const std::string& directory) {
  for (BoardVariable& variable : ReadVariableDirectory(directory)) {
    // A match is replaced whole, attributes included, and keeps its position in the board's list.
    const auto same = std::find_if(board.variables.begin(), board.variables.end(),
                                   [&](const BoardVariable& v) { return SameVariable(v, variable); });
    if (same != board.variables.end())
      *same = std::move(variable);
    else
      board.variables.push_back(std::move(variable));
  }
}

std::string VariableFileName(const BoardVariable& variable) {
  if (!PrintableName(variable.name))
    throw InputError(fmt::format("variable '{}' cannot be written as a file: its name is empty or holds a "
                                 "character outside printable ASCII",
                                 VisibleText(variable.name)));
  return fmt::format("{}-{}", variable.name, LowerGuidText(variable.vendor));
}

std::string VariableFileBytes(const BoardVariable& variable) {
  std::string bytes(AttributeBytes, '\0');
  std::memcpy(bytes.data(), &variable.attributes, AttributeBytes);
  bytes.append(variable.bytes.begin(), variable.bytes.end());
  return bytes;
}

}  // namespace platform
