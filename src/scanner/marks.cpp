// Sentence marks: the ASCII comma and full stop against the ones inside numbers and words, the
// marks written in the style, the blanks dropped around them, and multi-byte characters.
#include <algorithm>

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
// The blanks dropped after a written mark.
constexpr byte_set make_blanks_after_mark() {
  byte_set set{};
  for (int c = 0; c < 256; ++c) set.has[c] = is_blank_after_mark(static_cast<unsigned char>(c));
  return set;
}
constexpr byte_set BLANKS_AFTER_MARK = make_blanks_after_mark();
constexpr byte_set FULL_STOPS = make_set(".");

// The mark at the cursor, as it decides whether a blank run before it goes.
int mark_at_cursor(text_run& r) {
  unsigned char scratch[3];
  std::size_t n = 0;
  const unsigned char* bytes =
      r.ahead(mark_bytes(r.s.encoding, mark::ideographic_comma).size, scratch, n);
  return mark_beginning(r.s, bytes, n, true);
}

long long drop_run(text_run& r, const byte_set& set) {
  long long count = 0;
  byte_run run(set);
  r.take(run,
         [&count](const unsigned char*, std::size_t n) { count += static_cast<long long>(n); });
  return count;
}

void tell_replaced(text_run& r, mark as_read, mark to) {
  if (r.s.changes == nullptr || to == as_read) return;
  r.tell([&](change_listener& l, output_stream& out) { l.mark_replaced(out, as_read, to); });
}

// What follows an ASCII comma or full stop, gathered as far as its fate asks.
after_ascii_mark what_follows(text_run& r) {
  after_ascii_mark after;
  unsigned char scratch[2];
  const unsigned char* bytes = r.ahead(2, scratch, after.got);
  std::copy(bytes, bytes + after.got, after.next);
  if (r.s.after_word()) {
    alnum_ahead ahead;
    after.alnum_after_blanks = r.look(ahead) == 1;
  }
  return after;
}

}  // namespace

// An ASCII comma or full stop is part of the text between an ASCII letter or digit and another
// (1,000 3.14 Fig. 3), and before a number unless Japanese stands before it (\kern.25zw,
// (0,-6), but 増加し,3年); with thorough, in English (e.g., Fig.~3, This is a pen.) too. Every
// other one is a sentence mark.
ascii_fate fate_of_ascii_mark(const scanner& s, unsigned char c, const after_ascii_mark& after) {
  const unsigned char* next = after.next;
  const std::size_t got = after.got;
  if (c == '.' && s.keep_ellipsis && got >= 1 && next[0] == '.') return ascii_fate::ellipsis;
  const bool number = (got >= 1 && is_ascii_digit(next[0])) ||
                      (got == 2 && (next[0] == '+' || next[0] == '-') && is_ascii_digit(next[1]));
  if (number && !s.after_japanese()) return ascii_fate::keep;
  if (s.after_word() && after.alnum_after_blanks) {
    // Between letters (D.E, e.g.) it is English; between digits (3.14) a number.
    return got >= 1 && is_ascii_letter(next[0]) ? ascii_fate::keep_in_english : ascii_fate::keep;
  }
  if (!s.thorough) return ascii_fate::convert;
  // Thorough: a sentence mark only in Japanese text, which the text before it says: Japanese,
  // or a single word of ASCII letters or digits right after it (これはPython.) that no mark of
  // an abbreviation follows: a tie or a space that is no sentence end (Fig.~3, E.\ Knuth,
  // i.e.\@), or a command right after it (p.\pageref{x}).
  switch (s.text_context) {
    case scanner::context::japanese: return ascii_fate::convert;
    case scanner::context::word:
    case scanner::context::after_word: {
      const bool abbreviation =
          c == '.' && got >= 1 &&
          (next[0] == '~' ||
           (got == 2 && next[0] == '\\' &&
            (next[1] == ' ' || next[1] == ',' || next[1] == '@' || is_ascii_letter(next[1]))));
      return abbreviation ? ascii_fate::keep_in_english : ascii_fate::convert;
    }
    case scanner::context::english: break;
  }
  return ascii_fate::keep_in_english;
}

void take_fate(scanner& s, ascii_fate fate) {
  s.last_unit = scanner::unit::other;
  if (fate != ascii_fate::keep) s.text_context = scanner::context::english;
}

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

void handle_ascii_mark(text_run& r) {
  const unsigned char c = *r.here();
  ++r.i;
  const ascii_fate fate = fate_of_ascii_mark(r.s, c, what_follows(r));
  switch (fate) {
    case ascii_fate::ellipsis: {  // the full stop taken, and the ones after it
      r.put(c);
      byte_run dots(FULL_STOPS);
      r.take_copied(dots);
      break;
    }
    case ascii_fate::convert:
      emit_mark(r, c == ',' ? mark::ascii_comma : mark::ascii_full_stop);
      return;
    default: r.put(c); break;
  }
  take_fate(r.s, fate);
}

// Spaces before a comma or full stop are dropped, whatever stands before them: the spaces in
// 「1 ,000」 go, though its comma then stays.
void handle_blank_run(text_run& r) {
  r.s.word_ends();
  const long long spaces = drop_run(r, SPACES);
  const int next = mark_at_cursor(r);  // (never undecided: the end of the input is known)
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
