// Which encoding an input is in, read from all of its bytes, and whether it is text at all. A
// file is never guessed wrong in silence: one that is neither well-formed UTF-8 nor plausible
// Shift-JIS throughout is named as such, with the first line that does not fit.
//
// The rule:
// - The lines that hold bytes above 0x7F are counted: those that are well-formed UTF-8 (no
//   overlong forms, no surrogates, nothing above U+10FFFF) and those that are not.
// - A file that begins with the UTF-8 byte-order mark, or in which the first kind outnumbers the
//   second, is UTF-8. It must be well-formed UTF-8 throughout; a file well-formed except for
//   some lines does not fit.
// - Any other file (also one of ASCII alone) is Shift-JIS. It must be plausible Shift-JIS
//   throughout: every lead byte (0x81-0x9F, 0xE0-0xFC) followed by a second byte (0x40-0x7E,
//   0x80-0xFC), no byte 0x80, 0xA0 or 0xFD-0xFF standing alone, and no run of three or more
//   well-formed three-byte UTF-8 characters (Japanese text pasted in UTF-8).
#pragma once

#include <cstddef>
#include <vector>

#include "scanner/scanner.h"

namespace tenmaru {

struct encoding_verdict {
  text_encoding encoding = text_encoding::shift_jis;
  bool fits = true;           // false: some line does not fit `encoding`
  long long misfit_line = 0;  // the first such line, counted from 1
  bool byte_order_mark = false;
  bool has_nul = false;  // a NUL byte: not a text file
};

// Takes the bytes of an input from its start, in pieces of any size, and gives the verdict on
// all of them. It keeps no more than a block of them.
class encoding_survey {
 public:
  encoding_survey();

  void feed(const unsigned char* bytes, std::size_t size);

  // After the last bytes: the verdict on the whole input.
  encoding_verdict finish();

 private:
  // Every step of the walks below reads at most this many bytes past where it begins.
  static constexpr std::size_t LOOKAHEAD = 9;

  void walk(std::size_t end);
  void walk_lines(std::size_t end);
  long long walk_shift_jis(std::size_t end);
  long long walk_shift_jis_exactly(std::size_t end);
  long long first_utf8_run(std::size_t end) const;
  void end_line(std::size_t at);
  void keep_unwalked();

  // The bytes not walked yet, from stream offset base_.
  std::vector<unsigned char> staged_;
  std::size_t size_ = 0;
  long long base_ = 0;

  // The walk over lines, as UTF-8.
  std::size_t line_pos_ = 0;
  long long line_ = 1;
  bool line_has_utf8_ = false;
  bool line_is_broken_ = false;
  long long utf8_lines_ = 0;
  long long broken_lines_ = 0;
  long long first_broken_line_ = 0;

  // The walk over characters, as Shift-JIS, and the search for UTF-8 in it, up to the first
  // byte that does not fit.
  std::size_t sjis_pos_ = 0;
  unsigned sjis_in_character_ = 0;  // the byte before sjis_pos_ began a two-byte character
  bool sjis_fits_ = true;
  long long sjis_misfit_offset_ = -1;
  long long sjis_misfit_line_ = 0;

  bool byte_order_mark_ = false;
  bool has_nul_ = false;
};

}  // namespace tenmaru
