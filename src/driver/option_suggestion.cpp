#include "driver/option_suggestion.h"

#include <algorithm>

namespace tenmaru {

namespace {

// More edits than this make another word, not a typo.
constexpr std::size_t MAX_TYPO_EDITS = 2;
// And a short word needs to keep most of its letters: at most one edit in three letters.
constexpr std::size_t LETTERS_PER_EDIT = 3;

bool is_typo_of(std::size_t distance, std::string_view typed) {
  return distance <= MAX_TYPO_EDITS && distance * LETTERS_PER_EDIT <= typed.size();
}

}  // namespace

std::size_t edit_distance(std::string_view a, std::string_view b) {
  // Three rows of the table of distances between the prefixes of a and b.
  std::vector<std::size_t> before(b.size() + 1);
  std::vector<std::size_t> last(b.size() + 1);
  std::vector<std::size_t> row(b.size() + 1);
  for (std::size_t j = 0; j <= b.size(); ++j) last[j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    row[0] = i;
    for (std::size_t j = 1; j <= b.size(); ++j) {
      const std::size_t substitution = last[j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1);
      row[j] = std::min({last[j] + 1, row[j - 1] + 1, substitution});
      if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1]) {
        row[j] = std::min(row[j], before[j - 2] + 1);
      }
    }
    before.swap(last);
    last.swap(row);
  }
  return last[b.size()];
}

std::vector<std::string_view> close_names(std::string_view typed,
                                          const std::vector<std::string_view>& known) {
  std::vector<std::string_view> closest;
  std::size_t best = MAX_TYPO_EDITS + 1;
  for (const std::string_view name : known) {
    const std::size_t distance = edit_distance(typed, name);
    if (!is_typo_of(distance, typed) || distance > best) continue;
    if (distance < best) closest.clear();
    best = distance;
    closest.push_back(name);
  }
  if (!closest.empty() || typed.empty()) return closest;
  for (const std::string_view name : known) {
    if (name.substr(0, typed.size()) == typed) closest.push_back(name);
  }
  return closest;
}

std::string one_of(const std::vector<std::string_view>& names, std::string_view prefix) {
  std::string text;
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (i > 0) text += i + 1 == names.size() ? " or " : ", ";
    text += prefix;
    text += names[i];
  }
  return text;
}

}  // namespace tenmaru
