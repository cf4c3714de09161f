// The source scanner: reads a (p)LaTeX source in Shift-JIS or UTF-8 and writes it again with every
// sentence comma and full stop in the chosen style, leaving alone what must not change.
//
// All state of one conversion lives in a `scanner`, so that any number of conversions can run one
// after another in one process. The rules themselves are in rules.h and the files beside it.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "scanner/encoding.h"
#include "stream/input_stream.h"
#include "stream/output_stream.h"

namespace tenmaru {

inline constexpr int DEFAULT_PUNCT_STYLE = 1;
inline constexpr int PUNCT_STYLE_COUNT = 4;

// The marks written in each style: the comma, then the full stop.
inline constexpr mark style_table[PUNCT_STYLE_COUNT][2] = {
    {mark::fullwidth_comma, mark::ideographic_full_stop},    // 1: ， and 。
    {mark::fullwidth_comma, mark::fullwidth_full_stop},      // 2: ， and ．
    {mark::ideographic_comma, mark::ideographic_full_stop},  // 3: 、 and 。
    {mark::ideographic_comma, mark::fullwidth_full_stop},    // 4: 、 and ．
};

constexpr mark style_mark(int style, bool comma) { return style_table[style - 1][comma ? 0 : 1]; }

// Told of every change a conversion makes, in the order of the input. When it is told, all the
// text before the change has been handed to `out` (it may flush `out` to learn where it is).
class change_listener {
 public:
  virtual ~change_listener() = default;
  // The mark `from` (as it stood) is written as `to`, which differs from it.
  virtual void mark_replaced(output_stream& out, mark from, mark to) = 0;
  // A run of `count` blanks is dropped right before (or right after) the mark `next_to`.
  virtual void blanks_removed(output_stream& out, long long count, bool before, mark next_to) = 0;
};

struct scanner {
  // Options, set before the conversion.
  int punct_style = DEFAULT_PUNCT_STYLE;  // 1 to 4
  text_encoding encoding = text_encoding::shift_jis;
  bool keep_verbatim = false;  // copy verbatim environments and \verb-like arguments unchanged
  bool keep_ellipsis = false;  // a run of two or more ASCII full stops is not punctuation
  std::vector<std::string> extra_text_commands;  // more commands whose argument is text
  // Every command's arguments are text but those of a table of commands whose arguments are
  // names and code, and an ASCII comma or full stop is a sentence mark only after Japanese.
  bool thorough = false;
  change_listener* changes = nullptr;  // told of every change, when set

  // State of the conversion.
  bool in_math = false;     // inside \[ \], \( \) or a math environment: text is copied unchanged
  bool in_comment = false;  // after a % in running text, up to the end of its line
  // What the last unit of running text was, as the rules for an ASCII comma or full stop ask:
  // an ASCII letter or digit (the last byte that set or cleared after_word), a Japanese
  // character or mark, or anything else. Blanks and line feeds leave it as it is; a control
  // sequence or math ends Japanese (but leaves a word: a letter before a command still counts
  // as the word before a comma after it).
  enum class unit : unsigned char { other, word, japanese };
  unit last_unit = unit::other;

  // With thorough: what the text before an ASCII comma or full stop is, looking back past
  // blanks, control sequences, math and brackets: Japanese, a word of ASCII letters or digits
  // right after Japanese (still open, or closed), or English (or nothing).
  enum class context : unsigned char { japanese, word, after_word, english };
  context text_context = context::english;
  std::vector<std::string> declared_verbatim;  // environments the document declares verbatim
  std::array<bool, 256> short_verbatim{};      // characters that delimit verbatim text

  bool after_word() const { return last_unit == unit::word; }
  bool after_japanese() const { return last_unit == unit::japanese; }
  // A construct that is no text (a control sequence, math) stands between: it ends Japanese
  // as the unit before a number, and it ends a word but is looked past as text before a mark.
  void after_construct() {
    if (last_unit == unit::japanese) last_unit = unit::other;
    word_ends();
  }
  void word_ends() {
    if (text_context == context::word) text_context = context::after_word;
  }
};

// Converts the whole input.
void convert(scanner& s, input_stream& in, output_stream& out);

}  // namespace tenmaru
