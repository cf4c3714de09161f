// The scanner step: the fast loop over the bytes that need no decision, and the dispatch of every
// other byte to the handler of its construct.
#include <algorithm>
#include <array>

#include "scanner/rules.h"

namespace tenmaru {

namespace {

// What the fast loop does with a byte.
enum byte_class : unsigned char {
  // Taken as they stand, with their effect on after_word:
  WORD,       // an ASCII letter or digit: sets it
  OTHER,      // a byte of its own that clears it
  NEUTRAL,    // leaves it alone
  NEW_LINE,   // a line feed: leaves it alone, and is written as the writer writes line feeds
  LEAD,       // a Shift-JIS lead byte: the byte after it belongs to it
  UTF8_LEAD,  // may begin a UTF-8 sequence
  HANDLED,    // begins a construct that its handler takes
};

using class_table = std::array<byte_class, 256>;

constexpr bool is_taken_as_it_stands(byte_class k) { return k <= NEUTRAL; }

// The bytes whose handler takes over, in text and in math alike: a backslash begins a control
// sequence, a dollar sign math, a space a blank run.
struct dispatch_entry {
  unsigned char trigger;
  void (*handler)(text_run& r);
};

constexpr dispatch_entry dispatch_table[] = {
    {'\\', handle_control_sequence},
    {'$', copy_inline_math},
    {' ', handle_blank_run},
};

constexpr class_table make_table(text_encoding encoding, bool math) {
  class_table table{};
  for (int c = 0; c < 256; ++c) {
    byte_class k = math ? NEUTRAL : OTHER;
    if (!math && is_ascii_alnum(c)) k = WORD;
    if (c == TAB) k = NEUTRAL;
    if (c == LINE_FEED) k = NEW_LINE;
    if (encoding == text_encoding::shift_jis && is_lead_byte(c)) k = LEAD;
    if (encoding == text_encoding::utf8 && c >= 0x80 && !math) k = UTF8_LEAD;
    if (!math && (c == ',' || c == '.')) k = HANDLED;
    for (const dispatch_entry& row : dispatch_table) {
      if (row.trigger == c) k = HANDLED;
    }
    table[static_cast<std::size_t>(c)] = k;
  }
  return table;
}

constexpr class_table SHIFT_JIS_TEXT = make_table(text_encoding::shift_jis, false);
constexpr class_table SHIFT_JIS_MATH = make_table(text_encoding::shift_jis, true);
constexpr class_table UTF8_TEXT = make_table(text_encoding::utf8, false);
constexpr class_table UTF8_MATH = make_table(text_encoding::utf8, true);

const class_table& table_for(const scanner& s) {
  if (s.encoding == text_encoding::utf8) return s.in_math ? UTF8_MATH : UTF8_TEXT;
  return s.in_math ? SHIFT_JIS_MATH : SHIFT_JIS_TEXT;
}

// The four Shift-JIS marks share their first byte, so a mark is written in a style by its second
// byte alone: what the second byte of a character is written as, by whether its first byte is
// that of the marks. In text the style's mark for a mark, in math every byte as it stands. (A
// table, so that the loop over Japanese text need not branch on each character: marks and other
// characters alternate unpredictably.)
struct second_byte_map {
  unsigned char written[2][256];  // [first byte is the marks' first byte][second byte]
};

// The style's map, or with style 0 the map of math, which rewrites nothing.
constexpr second_byte_map make_second_byte_map(int style) {
  second_byte_map map{};
  for (int t = 0; t < 256; ++t) {
    const auto same = static_cast<unsigned char>(t);
    map.written[0][t] = same;
    map.written[1][t] = same;
    const int found = SHIFT_JIS_SECOND_BYTES.kind[t];
    if (style == 0 || found < 0) continue;
    const mark styled = style_mark(style, is_comma(static_cast<mark>(found)));
    map.written[1][t] = SHIFT_JIS_MARKS[static_cast<std::size_t>(styled)].bytes[1];
  }
  return map;
}

constexpr second_byte_map SECOND_BYTES_IN_MATH = make_second_byte_map(0);
constexpr second_byte_map SECOND_BYTES_IN_STYLE[PUNCT_STYLE_COUNT] = {
    make_second_byte_map(1), make_second_byte_map(2), make_second_byte_map(3),
    make_second_byte_map(4)};

constexpr bool is_blank(unsigned char c) { return c == SPACE || c == TAB; }

bool is_mark_pair(unsigned char first, unsigned char second) {
  return first == SHIFT_JIS_MARK_FIRST_BYTE && SHIFT_JIS_SECOND_BYTES.kind[second] >= 0;
}

// One byte read becomes three written at the most (an ASCII comma written as a UTF-8 mark, a
// line feed as CR LF), so the fast loop stops where the room would run out.
constexpr std::size_t MOST_WRITTEN_PER_BYTE = 3;

// Hands the construct at the cursor to its handler.
void dispatch(text_run& r, byte_class k) {
  if (k != HANDLED) {
    take_character(r);  // a multi-byte character that the fast loop could not take at hand
    return;
  }
  const unsigned char c = *r.here();
  for (const dispatch_entry& row : dispatch_table) {
    if (row.trigger == c) {
      row.handler(r);
      return;
    }
  }
  handle_ascii_mark(r);
}

// Copies the bytes from the cursor on that need no decision, with their effect on after_word, and
// returns the class of the byte it stopped at (NEUTRAL where it stopped at the end of the bytes
// at hand or of the room it measured).
byte_class copy_plain_bytes(text_run& r) {
  scanner& s = r.s;
  const class_table& classes = table_for(s);
  const second_byte_map& seconds =
      s.in_math ? SECOND_BYTES_IN_MATH : SECOND_BYTES_IN_STYLE[s.punct_style - 1];
  // Marks that a listener is to be told of are left to their handler.
  const bool marks_told = s.changes != nullptr && !s.in_math;
  const bool math = s.in_math;
  // The state as locals: a store through `o` could alias it.
  const unsigned char* const p = r.p;
  std::size_t i = r.i;
  const std::size_t end = std::min(r.size, i + r.room() / MOST_WRITTEN_PER_BYTE);
  unsigned char* o = r.o;
  bool after_word = s.after_word;

  byte_class k = NEUTRAL;
  while (i < end) {
    k = classes[p[i]];
    if (is_taken_as_it_stands(k)) {
      // Most of the ASCII text, each byte with its effect on after_word (computed, not branched
      // on: letters and other bytes alternate).
      do {
        after_word = (k == WORD) | ((k == NEUTRAL) & after_word);
        *o++ = p[i++];
      } while (i < end && is_taken_as_it_stands(k = classes[p[i]]));
      continue;
    }
    if (k == NEW_LINE) {
      o = r.out.store_line_feed(o);
      ++i;
      continue;
    }
    if (k == LEAD) {
      // Most of Japanese text: two-byte characters one after another, the marks among them
      // written in the style on the way. A mark that blanks follow (they are dropped with it),
      // or that ends the bytes at hand (blanks may follow), is taken back and left to its
      // handler; so is a second byte below 0x40, which may be a line feed.
      const unsigned char* q = p + i;
      const unsigned char* const last = p + end - 1;  // the last byte that can begin one
      while (q < last) {
        const unsigned char first = q[0];
        const unsigned char second = q[1];
        if (classes[first] != LEAD || second < 0x40) break;
        if (marks_told && is_mark_pair(first, second)) break;
        o[0] = first;
        o[1] = seconds.written[first == SHIFT_JIS_MARK_FIRST_BYTE][second];
        o += 2;
        q += 2;
      }
      std::size_t j = static_cast<std::size_t>(q - p);
      if (j > i && !math && (j >= end || is_blank(p[j])) && is_mark_pair(p[j - 2], p[j - 1])) {
        j -= 2;
        o -= 2;
      }
      if (j == i) break;
      if (!math) after_word = false;
      i = j;
      continue;
    }
    if (k == UTF8_LEAD) {
      const std::size_t continuation = static_cast<std::size_t>(utf8_lead_of(p[i]).continuation);
      if (i + continuation >= end) break;  // not all at hand
      const std::size_t length = std::max<std::size_t>(utf8_sequence_length(p + i), 1);
      if (find_mark(text_encoding::utf8, p + i, length) >= 0) break;
      after_word = false;
      for (std::size_t n = 0; n < length; ++n) *o++ = p[i++];
      continue;
    }
    break;  // HANDLED
  }
  r.i = i;
  r.o = o;
  s.after_word = after_word;
  return i < end ? k : NEUTRAL;  // the byte it stopped at, or none
}

}  // namespace

void scan_bytes_at_hand(text_run& r) {
  for (;;) {
    if (r.room() < text_run::UNIT_ROOM) r.renew_room();
    const byte_class stopped_at = copy_plain_bytes(r);
    if (r.left() == 0) return;
    // The fast loop also stops where the room it measured runs out: it then goes on.
    if (stopped_at >= LEAD && r.room() >= text_run::UNIT_ROOM) dispatch(r, stopped_at);
  }
}

int scan_step(scanner& s, input_stream& in, output_stream& out) {
  in.release();
  text_run r(s, in, out);
  if (r.size == 0) return 0;
  scan_bytes_at_hand(r);
  r.close();
  return 1;
}

void convert(scanner& s, input_stream& in, output_stream& out) {
  while (scan_step(s, in, out) != 0) {
  }
}

void text_run::put_mark(mark m) {
  if (room() < UNIT_ROOM) renew_room();
  const encoded_mark& bytes = mark_bytes(s.encoding, m);
  for (std::size_t k = 0; k < bytes.size; ++k) *o++ = bytes.bytes[k];
}

void text_run::put_spaces(long long count) {
  if (count < static_cast<long long>(UNIT_ROOM)) {
    if (room() < UNIT_ROOM) renew_room();
    for (; count > 0; --count) *o++ = SPACE;
    return;
  }
  while (count > 0) {
    if (room() < UNIT_ROOM) renew_room();
    const auto n = static_cast<std::size_t>(std::min<long long>(count, room()));
    std::fill(o, o + n, SPACE);
    o += n;
    count -= static_cast<long long>(n);
  }
}

void text_run::copy(const unsigned char* bytes, std::size_t count) {
  if (2 * count <= room()) {
    o = out.store(o, bytes, count);
    return;
  }
  out.stored_up_to(o);
  out.write(bytes, count);
  open_output();
}

namespace {

// Collects up to a number of bytes.
struct collector {
  unsigned char* into;
  std::size_t wanted;
  std::size_t got = 0;
  int feed(const unsigned char* bytes, std::size_t size) {
    while (got < wanted && size > 0) {
      into[got++] = *bytes++;
      --size;
    }
    return got == wanted ? static_cast<int>(got) : UNDECIDED;
  }
  int at_end() { return static_cast<int>(got); }
};

}  // namespace

std::size_t text_run::peek_ahead(unsigned char* into, std::size_t count) {
  if (left() >= count) {
    std::memcpy(into, here(), count);
    return count;
  }
  collector bytes{into, count};
  return static_cast<std::size_t>(look(bytes));
}

}  // namespace tenmaru
