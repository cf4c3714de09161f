// Sentence marks: the ASCII comma and full stop against the ones inside numbers and words, the
// marks written in the style, the blanks dropped around them, and multi-byte characters.
#include "scanner/rules.h"

namespace tenmaru {

namespace {

constexpr byte_set make_set(std::string_view bytes) {
  byte_set set{};
  for (const char c : bytes) set.has[static_cast<unsigned char>(c)] = true;
  return set;
}

// A run of spaces is what a blank run is: a tab is no part of one.
constexpr byte_set SPACES = make_set(" ");
// The blanks dropped after a written mark: a line feed ends them.
constexpr byte_set BLANKS_AFTER_MARK = make_set(" \t");
constexpr byte_set FULL_STOPS = make_set(".");

// Looks past spaces, tabs and line feeds: whether the first other byte is an ASCII letter or
// digit (no at the end of the input).
struct alnum_ahead {
  int feed(const unsigned char* bytes, std::size_t size) {
    for (std::size_t k = 0; k < size; ++k) {
      const unsigned char c = bytes[k];
      if (c != SPACE && c != LINE_FEED && c != TAB) return is_ascii_alnum(c) ? 1 : 0;
    }
    return UNDECIDED;
  }
  int at_end() { return 0; }
};

bool next_is_alnum(text_run& r) {
  alnum_ahead ahead;
  return r.look(ahead) == 1;
}

// The mark that begins at the cursor, or -1: what decides whether a blank run before it goes.
// With keep_ellipsis a run of full stops is no mark.
int mark_at_cursor(text_run& r) {
  unsigned char scratch[3];
  const std::size_t mark_size = mark_bytes(r.s.encoding, mark::ideographic_comma).size;
  std::size_t n = 0;
  const unsigned char* bytes = r.ahead(mark_size, scratch, n);
  if (n == 0) return -1;
  if (bytes[0] == ',') return static_cast<int>(mark::ascii_comma);
  if (bytes[0] == '.') {
    const bool ellipsis = r.s.keep_ellipsis && n >= 2 && bytes[1] == '.';
    return ellipsis ? -1 : static_cast<int>(mark::ascii_full_stop);
  }
  return n < mark_size ? -1 : find_mark(r.s.encoding, bytes, mark_size);
}

// With keep_ellipsis: whether the full stop at the cursor begins a run of two or more.
bool ellipsis_at_cursor(text_run& r) {
  unsigned char scratch[2];
  std::size_t n = 0;
  const unsigned char* bytes = r.ahead(2, scratch, n);
  return n == 2 && bytes[1] == '.';
}

long long drop_run(text_run& r, const byte_set& set) {
  long long count = 0;
  byte_run run(set);
  r.take(run,
         [&count](const unsigned char*, std::size_t n) { count += static_cast<long long>(n); });
  return count;
}

// Whether an ASCII digit follows, or + or - and then a digit: a number or a coordinate.
bool number_follows(text_run& r) {
  unsigned char scratch[2];
  std::size_t n = 0;
  const unsigned char* bytes = r.ahead(2, scratch, n);
  if (n >= 1 && is_ascii_digit(bytes[0])) return true;
  return n == 2 && (bytes[0] == '+' || bytes[0] == '-') && is_ascii_digit(bytes[1]);
}

void tell_replaced(text_run& r, mark as_read, mark to) {
  if (r.s.changes == nullptr || to == as_read) return;
  r.tell([&](change_listener& l, output_stream& out) { l.mark_replaced(out, as_read, to); });
}

void keep_ascii_mark(text_run& r, unsigned char c) {
  r.put(c);
  r.s.last_unit = scanner::unit::other;
}

// After a full stop, TeX's own marks of an abbreviation: a tie or a space that is no sentence end
// (Fig.~3, et al.~\cite{x}, E.\ Knuth, i.e.\@), or a command right after it (p.\pageref{x}).
bool abbreviation_follows(text_run& r) {
  unsigned char scratch[2];
  std::size_t n = 0;
  const unsigned char* bytes = r.ahead(2, scratch, n);
  if (n >= 1 && bytes[0] == '~') return true;
  if (n < 2 || bytes[0] != '\\') return false;
  return bytes[1] == ' ' || bytes[1] == ',' || bytes[1] == '@' || is_ascii_letter(bytes[1]);
}

// With thorough: whether an ASCII comma or full stop stands in Japanese text, which the text
// before it says (looking past blanks, commands, math and brackets): Japanese, or a single word
// of ASCII letters or digits right after Japanese (これはPython.) that no abbreviation mark
// follows. English text, and a mark with nothing before it, are left as they are.
bool in_japanese_context(text_run& r, unsigned char c) {
  switch (r.s.text_context) {
    case scanner::context::japanese: return true;
    case scanner::context::word:
    case scanner::context::after_word: return c != '.' || !abbreviation_follows(r);
    case scanner::context::english: return false;
  }
  return false;
}

}  // namespace

void emit_mark(text_run& r, mark as_read) {
  r.s.text_context = scanner::context::japanese;
  const mark to = styled_mark(r.s, is_comma(as_read));
  tell_replaced(r, as_read, to);
  r.put_mark(to);
  const long long dropped = drop_run(r, BLANKS_AFTER_MARK);
  if (r.s.changes != nullptr && dropped > 0) {
    r.tell([&](change_listener& l, output_stream& out) {
      l.blanks_removed(out, dropped, false, as_read);
    });
  }
}

// An ASCII comma or full stop is part of the text between an ASCII letter or digit and another
// (1,000 3.14 Fig. 3), and before a number unless Japanese stands before it (\kern.25zw,
// (0,-6), but 増加し,3年); every other one is a sentence mark.
void handle_ascii_mark(text_run& r) {
  const unsigned char c = *r.here();
  if (c == '.' && r.s.keep_ellipsis && ellipsis_at_cursor(r)) {
    byte_run dots(FULL_STOPS);
    r.take_copied(dots);
    r.s.last_unit = scanner::unit::other;
    r.s.text_context = scanner::context::english;
    return;
  }
  const bool after_word = r.s.after_word();
  const bool after_japanese = r.s.after_japanese();
  ++r.i;
  if (!after_japanese && number_follows(r)) {
    keep_ascii_mark(r, c);
    return;
  }
  if (after_word && next_is_alnum(r)) {
    // Between letters (D.E, e.g.) it is English; between digits (3.14) a number.
    unsigned char scratch = 0;
    std::size_t n = 0;
    const unsigned char* next = r.ahead(1, &scratch, n);
    if (n == 1 && is_ascii_letter(*next)) {
      r.s.text_context = scanner::context::english;
    }
    keep_ascii_mark(r, c);
    return;
  }
  if (r.s.thorough && !in_japanese_context(r, c)) {
    r.s.text_context = scanner::context::english;
    keep_ascii_mark(r, c);
    return;
  }
  emit_mark(r, c == ',' ? mark::ascii_comma : mark::ascii_full_stop);
}

// Spaces before a comma or full stop are dropped, whatever stands before them: the spaces in
// 「1 ,000」 go, though its comma then stays.
void handle_blank_run(text_run& r) {
  r.s.word_ends();
  const long long spaces = drop_run(r, SPACES);
  const int next = mark_at_cursor(r);
  if (next < 0) {
    r.put_spaces(spaces);
  } else if (r.s.changes != nullptr) {
    r.tell([&](change_listener& l, output_stream& out) {
      l.blanks_removed(out, spaces, true, static_cast<mark>(next));
    });
  }
}

// A character of more than one byte at the cursor: one of the four marks, or copied whole. In
// UTF-8 a byte that begins no well-formed sequence is a byte of its own.
void take_character(text_run& r) {
  unsigned char bytes[4] = {};
  std::size_t size = 2;
  if (r.s.encoding == text_encoding::utf8) {
    unsigned char scratch[4] = {};
    std::size_t n = 0;
    const unsigned char* at = r.ahead(4, scratch, n);
    std::memcpy(bytes, at, n);  // what is missing stays 0, which continues nothing
    size = utf8_sequence_length(bytes);
    if (size == 0) size = 1;
  }
  for (std::size_t k = 0; k < size; ++k) {
    const int c = r.take_byte();
    if (c == END_OF_INPUT) {  // a lead byte at the end of the input is written alone
      size = k;
      break;
    }
    bytes[k] = static_cast<unsigned char>(c);
  }
  const int found = find_mark(r.s.encoding, bytes, size);
  if (r.s.in_math) {
    // With thorough a Japanese mark is written in the style in math too; its blanks stay, as
    // everything in math does.
    if (found >= 0 && r.s.thorough) {
      const mark as_read = static_cast<mark>(found);
      const mark to = styled_mark(r.s, is_comma(as_read));
      tell_replaced(r, as_read, to);
      r.put_mark(to);
      return;
    }
    r.copy(bytes, size);
    return;
  }
  r.s.last_unit = size > 1 ? scanner::unit::japanese : scanner::unit::other;
  r.s.text_context = size > 1 ? scanner::context::japanese : scanner::context::english;
  if (found >= 0) {
    emit_mark(r, static_cast<mark>(found));
    return;
  }
  r.copy(bytes, size);
}

}  // namespace tenmaru
