// The scanner step: the fast loop over the bytes that need no decision, and the dispatch of every
// other byte to the handler of its construct.
#include <algorithm>
#include <array>

#include "scanner/rules.h"
#include "scanner/whole_pairs.h"

namespace tenmaru {

namespace {

// What the fast loop does with a byte.
enum byte_class : unsigned char {
  // Taken as they stand, with their effect on the last unit of text:
  OTHER,      // a byte of its own
  WORD,       // an ASCII letter or digit
  NEUTRAL,    // none (a tab; any byte in math)
  NEW_LINE,   // a line feed: no effect, and written as the writer writes line feeds
  LEAD,       // a Shift-JIS lead byte: the byte after it belongs to it
  UTF8_LEAD,  // may begin a UTF-8 sequence
  HANDLED,    // begins a construct that its handler takes
};
static_assert(OTHER == static_cast<int>(scanner::unit::other) &&
              WORD == static_cast<int>(scanner::unit::word));

using class_table = std::array<byte_class, 256>;

constexpr bool is_taken_as_it_stands(byte_class k) { return k <= NEUTRAL; }

// The bytes whose handler takes over, in each of the scanner's states.
struct dispatch_entry {
  unsigned char trigger;
  void (*handler)(text_run& r);
};

// Running text: a backslash begins a control sequence, a dollar sign math, a space a blank run,
// a comma or full stop may be a sentence mark, and a percent sign begins a comment.
constexpr dispatch_entry text_dispatch[] = {
    {'\\', handle_control_sequence}, {'$', copy_inline_math},  {' ', handle_blank_run},
    {',', handle_ascii_mark},        {'.', handle_ascii_mark}, {'%', begin_comment},
};
// A comment: nothing begins there but the marks and their blank runs; the line end ends it.
constexpr dispatch_entry comment_dispatch[] = {
    {' ', handle_blank_run},
    {',', handle_ascii_mark},
    {'.', handle_ascii_mark},
    {LINE_FEED, end_comment},
};
// Math: everything is copied but control sequences, math between dollar signs, blank runs, a
// comment (copied to its line end) and a line end, which may begin an empty line.
constexpr dispatch_entry math_dispatch[] = {
    {'\\', handle_control_sequence}, {'$', copy_inline_math},           {' ', handle_blank_run},
    {'%', copy_math_comment},        {LINE_FEED, handle_math_line_end},
};

template <std::size_t N>
constexpr class_table make_table(text_encoding encoding, bool math,
                                 const dispatch_entry (&dispatch)[N]) {
  class_table table{};
  for (int c = 0; c < 256; ++c) {
    byte_class k = math ? NEUTRAL : OTHER;
    if (!math && is_ascii_alnum(c)) k = WORD;
    if (c == TAB) k = NEUTRAL;
    if (c == LINE_FEED) k = NEW_LINE;
    if (encoding == text_encoding::shift_jis && is_lead_byte(c)) k = LEAD;
    if (encoding == text_encoding::utf8 && c >= 0x80 && !math) k = UTF8_LEAD;
    for (const dispatch_entry& row : dispatch) {
      if (row.trigger == c) k = HANDLED;
    }
    table[static_cast<std::size_t>(c)] = k;
  }
  return table;
}

struct scanner_state {
  const dispatch_entry* dispatch;
  std::size_t rows;
  class_table shift_jis;
  class_table utf8;
};

template <std::size_t N>
constexpr scanner_state make_state(bool math, const dispatch_entry (&dispatch)[N]) {
  return {dispatch, N, make_table(text_encoding::shift_jis, math, dispatch),
          make_table(text_encoding::utf8, math, dispatch)};
}

constexpr scanner_state TEXT = make_state(false, text_dispatch);
constexpr scanner_state COMMENT = make_state(false, comment_dispatch);
constexpr scanner_state MATH = make_state(true, math_dispatch);

// With thorough, math is copied as ever but for the four Japanese marks, which are text wherever
// they stand: in UTF-8 the fast loop must then see characters whole in math too.
constexpr scanner_state make_thorough_math() {
  scanner_state state = MATH;
  for (int c = 0x80; c < 0x100; ++c) state.utf8[static_cast<std::size_t>(c)] = UTF8_LEAD;
  return state;
}
constexpr scanner_state THOROUGH_MATH = make_thorough_math();

const scanner_state& state_of(const scanner& s) {
  if (s.in_math) return s.thorough ? THOROUGH_MATH : MATH;
  return s.in_comment ? COMMENT : TEXT;
}

const class_table& table_for(const scanner& s) {
  const scanner_state& state = state_of(s);
  return s.encoding == text_encoding::utf8 ? state.utf8 : state.shift_jis;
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
  const scanner_state& state = state_of(r.s);
  const unsigned char c = *r.here();
  if (r.s.thorough && &state == &TEXT && r.s.short_verbatim[c]) {
    copy_short_verbatim(r);
    return;
  }
  for (std::size_t row = 0; row < state.rows; ++row) {
    if (state.dispatch[row].trigger == c) {
      state.dispatch[row].handler(r);
      return;
    }
  }
}

// What a construct taken at hand took, and where the writing goes on. (Returned, not written
// through a pointer, so that the fast loop's own position need never be in memory.)
struct taken_at_hand {
  std::size_t bytes;  // 0: nothing taken
  unsigned char* o;
};

// A blank run whose end and fate the bytes at hand show: written, or dropped when nobody is told
// of it. (The most common construct: a space between words.)
inline taken_at_hand blank_run_at_hand(const scanner& s, const unsigned char* p, std::size_t size,
                                       unsigned char* o) {
  std::size_t j = 1;
  while (j < size && p[j] == SPACE) ++j;
  const int next = mark_beginning(s, p + j, size - j, false);
  if (next == UNDECIDED_MARK || (next >= 0 && s.changes != nullptr)) return {0, o};
  if (next < 0) {
    // Most runs are one space: stored here, not by a call that a loop over j would become.
    *o++ = SPACE;
    for (std::size_t k = 1; k < j; ++k) *o++ = SPACE;
  }
  return {j, o};
}

// An ASCII comma or full stop whose fate the bytes at hand decide, when nobody is told of it.
std::size_t ascii_mark_at_hand(scanner& s, const unsigned char* p, std::size_t size,
                               unsigned char*& o) {
  if (s.changes != nullptr || size < 3) return 0;
  after_ascii_mark after;
  after.next[0] = p[1];
  after.next[1] = p[2];
  after.got = 2;
  if (s.after_word()) {
    alnum_ahead ahead;
    const int alnum = ahead.feed(p + 1, size - 1);
    if (alnum == UNDECIDED) return 0;
    after.alnum_after_blanks = alnum == 1;
  }
  const ascii_fate fate = fate_of_ascii_mark(s, p[0], after);
  if (fate == ascii_fate::ellipsis) return 0;
  if (fate != ascii_fate::convert) {
    *o++ = p[0];
    take_fate(s, fate);
    return 1;
  }
  std::size_t j = 1;  // the blanks after a written mark go with it
  while (j < size && is_blank_after_mark(p[j])) ++j;
  if (j == size) return 0;
  const encoded_mark& written = mark_bytes(s.encoding, styled_mark(s, p[0] == ','));
  o = std::copy(written.bytes, written.bytes + written.size, o);
  s.text_context = scanner::context::japanese;
  return j;
}

// The construct at `p`, taken here when the bytes at hand settle it and nobody need be told
// (see the handlers): its bytes taken, or 0.
taken_at_hand construct_at_hand(scanner& s, bool math, const unsigned char* p, std::size_t size,
                                unsigned char* o, const output_stream& out) {
  std::size_t taken = 0;
  switch (p[0]) {
    case '\\': taken = control_sequence_at_hand(s, p, size); break;
    case '$': taken = inline_math_at_hand(s, p, size); break;
    case ',':
    case '.': {
      if (math) return {0, o};
      taken = ascii_mark_at_hand(s, p, size, o);
      return {taken, o};
    }
    default: return {0, o};
  }
  if (taken > 0) o = out.store(o, p, taken);
  return {taken, o};
}

// Copies the bytes from the cursor on that need no decision, with their effect on the last unit,
// and returns the class of the byte it stopped at (NEUTRAL where it stopped at the end of the bytes
// at hand or of the room it measured).
template <bool thorough>
byte_class copy_plain_bytes(text_run& r) {
  scanner& s = r.s;
  const class_table& classes = table_for(s);
  const bool math = s.in_math;
  // Marks are written in the style (in math too with thorough); those that a listener is to be
  // told of are left to their handler.
  const bool marks_written = !math || thorough;
  const second_byte_map& seconds =
      marks_written ? SECOND_BYTES_IN_STYLE[s.punct_style - 1] : SECOND_BYTES_IN_MATH;
  const bool marks_told = s.changes != nullptr && marks_written;
  const whole_pairs pairs(seconds.written[1]);
  // The state as locals: a store through `o` could alias it.
  const unsigned char* const p = r.p;
  std::size_t i = r.i;
  const std::size_t end = std::min(r.size, i + r.room() / MOST_WRITTEN_PER_BYTE);
  unsigned char* o = r.o;
  scanner::unit last = s.last_unit;
  // With thorough, the text before a mark too (math leaves it alone), and the characters that
  // delimit verbatim text in running text.
  const bool tracked = thorough && !math;
  scanner::context context = s.text_context;
  const bool short_verbatim = thorough && !math && !s.in_comment;
  const auto class_of = [&](unsigned char c) {
    return short_verbatim && s.short_verbatim[c] ? HANDLED : classes[c];
  };

  byte_class k = NEUTRAL;
  while (i < end) {
    k = class_of(p[i]);
    if (is_taken_as_it_stands(k)) {
      // Most of the ASCII text, each byte with its effect on the last unit (computed, not
      // branched on: letters and other bytes alternate).
      do {
        last = k == NEUTRAL ? last : static_cast<scanner::unit>(k);
        if (tracked) context = next_context(context, p[i]);
        *o++ = p[i++];
      } while (i < end && is_taken_as_it_stands(k = class_of(p[i])));
      continue;
    }
    if (k == NEW_LINE) {
      o = r.out.store_line_feed(o);
      if (tracked) context = next_context(context, LINE_FEED);
      ++i;
      continue;
    }
    if (k == LEAD) {
      // Most of Japanese text: two-byte characters one after another, the marks among them
      // written in the style on the way. A mark that blanks follow (they are dropped with it),
      // or that ends the bytes at hand (blanks may follow), is taken back and left to its
      // handler; so is a second byte below 0x40, which may be a line feed.
      const unsigned char* q = p + i;
      if (!marks_told) q = pairs.copy(q, p + end, o);
      const unsigned char* const last_start = p + end - 1;  // the last byte that can begin one
      while (q < last_start) {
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
      if (j > i && !math && (j >= end || is_blank_after_mark(p[j])) &&
          is_mark_pair(p[j - 2], p[j - 1])) {
        j -= 2;
        o -= 2;
      }
      if (j == i) break;
      if (!math) last = scanner::unit::japanese;
      if (tracked) context = scanner::context::japanese;
      i = j;
      continue;
    }
    if (k == UTF8_LEAD) {
      const std::size_t continuation = static_cast<std::size_t>(utf8_lead_of(p[i]).continuation);
      if (i + continuation >= end) break;  // not all at hand
      const std::size_t length = std::max<std::size_t>(utf8_sequence_length(p + i), 1);
      if (find_mark(text_encoding::utf8, p + i, length) >= 0) break;
      if (!math) last = length > 1 ? scanner::unit::japanese : scanner::unit::other;
      if (tracked) {
        context = length > 1 ? scanner::context::japanese : scanner::context::english;
      }
      for (std::size_t n = 0; n < length; ++n) *o++ = p[i++];
      continue;
    }
    // Most constructs are whole among the bytes at hand and need nobody told: they are taken
    // here, by the rules their handlers go by. One that switches math on or off ends the run,
    // as the classes of bytes change with it; any other is left to its handler.
    if (p[i] == SPACE) {
      const taken_at_hand spaces = blank_run_at_hand(s, p + i, end - i, o);
      if (spaces.bytes == 0) break;
      o = spaces.o;
      if (tracked) context = next_context(context, SPACE);
      i += spaces.bytes;
      continue;
    }
    s.last_unit = last;
    s.text_context = context;
    const taken_at_hand taken = construct_at_hand(s, math, p + i, end - i, o, r.out);
    last = s.last_unit;
    context = s.text_context;
    if (taken.bytes == 0) break;
    o = taken.o;
    i += taken.bytes;
    if (s.in_math != math) {
      k = NEUTRAL;  // no decision: the caller comes back with the classes of math or text
      break;
    }
    continue;
  }
  r.i = i;
  r.o = o;
  s.last_unit = last;
  s.text_context = context;
  return i < end ? k : NEUTRAL;  // the byte it stopped at, or none
}

}  // namespace

void scan_bytes_at_hand(text_run& r) {
  for (;;) {
    if (r.room() < text_run::UNIT_ROOM) r.renew_room();
    const byte_class stopped_at =
        r.s.thorough ? copy_plain_bytes<true>(r) : copy_plain_bytes<false>(r);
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

}  // namespace tenmaru
