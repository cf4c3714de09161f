// What a user probably meant by a long option the program does not know: a typo of one it knows
// (`--inplace`, `--chek`) or the start of one (`--keep`).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace tenmaru {

// The number of single-character insertions, deletions, substitutions and swaps of two
// neighbouring characters that turn one text into the other.
std::size_t edit_distance(std::string_view a, std::string_view b);

// The known names closest to `typed`: those within a small edit distance of it (the closest
// ones), or else those that begin with it. Empty when none is close.
std::vector<std::string_view> close_names(std::string_view typed,
                                          const std::vector<std::string_view>& known);

// "A", "A or B", "A, B or C", each name written after `prefix`.
std::string one_of(const std::vector<std::string_view>& names, std::string_view prefix);

}  // namespace tenmaru
