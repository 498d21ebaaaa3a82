// The name a mistyped word was most likely meant to be, for "did you mean" hints.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace peisim {

// The name of `names` fewest single-character edits (insert, delete, replace, swap of two
// neighbours) away from `word`, when it is close enough to be a slip rather than another word:
// at most two edits, and fewer than half the word's length. A name the word begins is taken too
// ("var" for "variables"). Ties go to the earlier name.
std::optional<std::string> NearestName(const std::string& word, const std::vector<std::string>& names);

}  // namespace peisim
