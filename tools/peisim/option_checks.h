// Checks shared by the options of every command, so that a value the command cannot use is refused
// while the command line is read, with the option named, rather than taken for something else.
#pragma once

#include <CLI/CLI.hpp>
#include <string>
#include <vector>

namespace peisim {

// The value names --help shows for options, by what the value is; the completion script completes
// each kind of value by its name.
inline constexpr const char* FileValue = "FILE";
inline constexpr const char* DirectoryValue = "DIR";
inline constexpr const char* ChangeValue = "CHANGE";  // a --set change

// A file name option: an empty value names no file, and would otherwise be read as "no file given".
CLI::Validator FileName();

// An option whose empty value would read as "not given" (its default): the option is to be left out.
CLI::Validator GivenValue();

// A flag given a value (--trace=VALUE) takes only the words CLI11 documents for true and false:
// true false, on off, yes no, enable disable, 1 0, t f, y n, + - (in any case). CLI11 itself would
// also take any other integer, so --trace=2 read as true and --trace=-2 as false.
CLI::Validator FlagValue();

// Throws platform::InputError for the first argument that holds a NUL byte, naming its option. No
// argument from a real command line can hold one; a caller that builds arguments in memory can,
// and a file name would then be cut short at the NUL by the operating system.
void RefuseNulBytes(const std::vector<std::string>& arguments);

}  // namespace peisim
