/*
 * Tries prefix matches over the whole list first, and only when none is found measures edit
 * distances, keeping the nearest name within a limit set by the word's length.
 */
#include "tools/peisim/nearest_name.h"

#include <algorithm>

namespace peisim {
namespace {

// Optimal string alignment distance: a swapped pair of letters ("booy", "bdoot") is one slip.
size_t EditDistance(const std::string& a, const std::string& b) {
  std::vector<std::vector<size_t>> d(a.size() + 1, std::vector<size_t>(b.size() + 1));
  for (size_t i = 0; i <= a.size(); ++i) d[i][0] = i;
  for (size_t j = 0; j <= b.size(); ++j) d[0][j] = j;
  for (size_t i = 1; i <= a.size(); ++i) {
    for (size_t j = 1; j <= b.size(); ++j) {
      const size_t replace = d[i - 1][j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1);
      d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, replace});
      // Reaching back two rows and two columns makes a swap cost 1, where two replacements would
      // cost 2.
      if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1]) d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
    }
  }
  return d[a.size()][b.size()];
}

}  // namespace

std::optional<std::string> NearestName(const std::string& word, const std::vector<std::string>& names) {
  if (word.empty()) return std::nullopt;
  for (const std::string& name : names)
    if (name.starts_with(word)) return name;
  std::optional<std::string> nearest;
  // Lengths 1 and 2 allow 0 edits, 3 and 4 allow 1, and 5 or more allow 2.
  size_t best = std::min<size_t>(2, (word.size() - 1) / 2);
  for (const std::string& name : names) {
    const size_t distance = EditDistance(word, name);
    // The first name may equal the limit; later ones must be strictly nearer, so ties keep list
    // order.
    if (distance <= best && (!nearest || distance < best)) {
      nearest = name;
      best = distance;
    }
  }
  return nearest;
}

}  // namespace peisim
