// Variables in the layout of Linux's efivarfs (/sys/firmware/efi/efivars): one file per variable,
// named NAME-GUID with the vendor GUID in registry form, holding the variable's 32-bit attributes
// (little-endian) and then its data. A dump of a real machine's variables boots here as it is, and
// a board's variables written this way can be edited and booted again.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/board/board_description.h"

namespace platform {

// The most bytes one variable file may hold; larger files are refused rather than read.
inline constexpr size_t MaxVariableFileBytes = 1 << 20;

// Every entry of the directory, in file-name order. Refused (InputError naming the directory or
// the file): a directory that cannot be read; an entry that is not a regular file; a name that is
// not NAME-GUID, whose NAME is empty or holds a character outside printable ASCII, or whose GUID
// does not parse; a file shorter than its 4 attribute bytes and one data byte (a variable has
// data); a file larger than MaxVariableFileBytes; two files for one name and GUID (the GUID
// written in two cases).
std::vector<BoardVariable> ReadVariableDirectory(const std::string& directory);

// Puts each variable of the directory in place of the board's variable of the same name and
// vendor, or after the board's variables when it has none such. Nothing changes when a file is
// refused.
void ApplyVariableDirectory(BoardDescription& board, const std::string& directory);

// The file name of a variable in that layout (the GUID in lower case, as Linux writes it), and the
// file's bytes. InputError for a name no such file can carry.
std::string VariableFileName(const BoardVariable& variable);
std::string VariableFileBytes(const BoardVariable& variable);

}  // namespace platform
