// The fast path of the scanner: a run of bytes that need no decision (letters, digits, Japanese
// characters, line feeds, most punctuation) is copied straight from the reader's buffer into the
// writer's, with the same effect on after_word as stepping through it. It also takes the marks,
// commas, full stops, blank runs, control sequences and math between dollar signs whose fate the
// bytes at hand decide, by the same rules as the step and the handlers (next_is_alnum_at,
// blank_run_drops_before, measure_control_sequence, measure_inline_math). Everything else (and
// anything whose decision needs bytes not yet buffered) ends the run and is left to scan_step.
#include <algorithm>
#include <array>
#include <cstring>

#include "scanner/scanner.h"

namespace tenmaru {

namespace {

enum byte_class : unsigned char {
  // Bytes taken as they stand, with their effect on after_word:
  WORD,     // an ASCII letter or digit: sets after_word
  OTHER,    // a byte of its own that clears after_word
  NEUTRAL,  // leaves after_word alone
  // Bytes that need a look:
  BACKSLASH,   // begins a control sequence
  DOLLAR,      // begins inline or display math
  ASCII_MARK,  // an ASCII comma or full stop
  SPACE,       // the trigger of the blank-run handler
  NEWLINE,     // LF: leaves after_word alone, and the writer may add a CR before it
  LEAD,        // a Shift-JIS lead byte: the byte after it belongs to it
  UTF8,        // may begin a UTF-8 sequence
  CARRIAGE,    // CR: in text mode CR LF is read as LF
  CTRL_Z,      // in text mode it may be the end of the input
};

using class_table = std::array<byte_class, 256>;

constexpr bool is_taken_as_it_stands(byte_class k) { return k <= NEUTRAL; }

constexpr class_table make_table(text_encoding encoding, bool math) {
  class_table table{};
  for (int c = 0; c < 256; ++c) {
    byte_class k = math ? NEUTRAL : OTHER;
    if (!math && is_ascii_alnum(c)) k = WORD;
    if (c == '\t') k = NEUTRAL;
    if (c == '\n') k = NEWLINE;
    if (c >= 0x80) {
      if (encoding == text_encoding::shift_jis && is_lead_byte(c)) k = LEAD;
      if (encoding == text_encoding::utf8 && !math) k = UTF8;
    }
    if (c == '\r') k = CARRIAGE;
    if (c == 0x1A) k = CTRL_Z;
    if (c == '$') k = DOLLAR;
    if (c == '\\') k = BACKSLASH;
    if (c == ' ') k = SPACE;
    if (!math && (c == ',' || c == '.')) k = ASCII_MARK;
    table[static_cast<std::size_t>(c)] = k;
  }
  return table;
}

// The Shift-JIS lead bytes, as a table for the loop over Japanese text.
constexpr std::array<bool, 256> make_lead_bytes() {
  std::array<bool, 256> leads{};
  for (int c = 0; c < 256; ++c) leads[static_cast<std::size_t>(c)] = is_lead_byte(c);
  return leads;
}

constexpr std::array<bool, 256> LEAD_BYTES = make_lead_bytes();

// The four Shift-JIS marks share their first byte (encoding.h makes sure of it), so a mark is
// written in a style by its second byte alone. What the second byte of a character is written
// as, by whether its first byte is that of the marks and by the second byte itself: in text,
// the style's mark for the second byte of a mark, and the byte itself for every other
// character; in math every byte as it stands. (A table, so that the loop over Japanese text
// need not branch on each character: marks and other characters alternate unpredictably.)
constexpr unsigned char MARK_FIRST_BYTE = SHIFT_JIS_MARKS[IDEOGRAPHIC_COMMA].bytes[0];

struct second_byte_map {
  unsigned char written[2][256];  // [first byte is MARK_FIRST_BYTE][second byte]
};

// The style's map, or with style 0 the map of math, which rewrites nothing.
constexpr second_byte_map make_second_byte_map(int style) {
  second_byte_map map{};
  for (int t = 0; t < 256; ++t) {
    const auto same = static_cast<unsigned char>(t);
    map.written[0][t] = same;
    map.written[1][t] = same;
    const int kind = SHIFT_JIS_SECOND_BYTES.kind[t];
    if (style == 0 || kind < 0) continue;
    const style_marks& marks = style_table[style - 1];
    const mark_kind styled =
        is_comma_kind(static_cast<mark_kind>(kind)) ? marks.comma : marks.period;
    map.written[1][t] = SHIFT_JIS_MARKS[styled].bytes[1];
  }
  return map;
}

constexpr second_byte_map SECOND_BYTES_IN_MATH = make_second_byte_map(0);
constexpr second_byte_map SECOND_BYTES_IN_STYLE[PUNCT_STYLE_COUNT] = {
    make_second_byte_map(1), make_second_byte_map(2), make_second_byte_map(3),
    make_second_byte_map(4)};

constexpr class_table SHIFT_JIS_TEXT = make_table(text_encoding::shift_jis, false);
constexpr class_table SHIFT_JIS_MATH = make_table(text_encoding::shift_jis, true);
constexpr class_table UTF8_TEXT = make_table(text_encoding::utf8, false);
constexpr class_table UTF8_MATH = make_table(text_encoding::utf8, true);

// The blanks that follow a mark are dropped with it: spaces and tabs.
constexpr bool is_blank(unsigned char c) { return c == ' ' || c == '\t'; }

// Stores a mark of the chosen style at `o` (no line feed is in it) and returns its end.
unsigned char* store_mark(unsigned char* o, const encoded_mark& mark) {
  for (std::size_t m = 0; m < mark.size; ++m) *o++ = mark.bytes[m];
  return o;
}

// The bytes the reader translates, and the line feed, which the writer may write as CR LF.
constexpr byte_set with_line_feed(byte_set set) {
  set.has[0x0A] = true;  // the line feed
  return set;
}
constexpr byte_set TEXT_MODE_TRANSLATES_AND_LINE_FEED = with_line_feed(TEXT_MODE_TRANSLATES);
constexpr byte_set LINE_FEED_ONLY = with_line_feed(NO_BYTES);

const class_table& table_for(const scanner& s) {
  if (s.encoding == text_encoding::utf8) return s.in_math ? UTF8_MATH : UTF8_TEXT;
  return s.in_math ? SHIFT_JIS_MATH : SHIFT_JIS_TEXT;
}

}  // namespace

bool copy_plain_run(scanner& s, input_stream& in, output_stream& out) {
  std::size_t size = 0;
  const unsigned char* p = in.peek_raw(size);
  if (size == 0) return false;
  const bool text_mode = in.mode() == read_mode::text;
  // A CR LF pair read in text mode stands for a LF, which the writer puts out as CR LF again:
  // the pair can be copied as it is when every LF is written so.
  const bool pairs_stay = out.line_ends() == line_end_mode::crlf;
  // Every LF that does not follow a CR gets one, as the writer does, unless nothing is added.
  const bool add_cr = out.line_ends() != line_end_mode::as_is;
  // The scanner's state as locals too: a store through `o` could alias it.
  const bool keep_ellipsis = s.keep_ellipsis != 0;
  const bool listened = s.changes != nullptr;
  int after_word = s.after_word;
  const encoded_mark& comma_mark = mark_bytes(s.encoding, styled_mark(s, 1));
  const encoded_mark& period_mark = mark_bytes(s.encoding, styled_mark(s, 0));
  // A control sequence or math is copied here when none of its bytes is one the reader
  // translates or a line feed that the writer would write as CR LF.
  const byte_set& copied_stops =
      text_mode ? (add_cr ? TEXT_MODE_TRANSLATES_AND_LINE_FEED : TEXT_MODE_TRANSLATES)
                : (add_cr ? LINE_FEED_ONLY : NO_BYTES);
  // What depends on whether this is math; set again when a control sequence switches it.
  bool math = false;
  const class_table* classes = nullptr;
  const second_byte_map* second_bytes = nullptr;
  bool marks_told = false;  // marks that a listener is to be told of: not in math
  std::size_t i = 0;

  // The bytes are stored straight into the free part of the writer's buffer, from `lent` on.
  // One byte read becomes three written at the most (an ASCII comma written as a UTF-8 mark),
  // so the run is bounded to fit. (These are plain locals that nothing takes the address of,
  // so that they stay in registers.)
  constexpr std::size_t MOST_WRITTEN_PER_BYTE = 3;
  std::size_t room = 0;
  unsigned char* lent = nullptr;
  unsigned char* o = nullptr;
  unsigned char before_lent = 0;  // the byte written before `lent`
  std::size_t end = 0;
  // The mark that the loop found, for take_mark below.
  std::size_t mark_length = 0;
  int mark_read = -1;
  bool mark_comma = false;

borrow:  // again after the writer was told of what is stored, at a mark or a reported change
  lent = o = out.lend(room);
  before_lent = out.last_byte();
  end = std::min(size, i + room / MOST_WRITTEN_PER_BYTE);

math_switched:
  math = s.in_math != 0;
  classes = &table_for(s);
  second_bytes = math ? &SECOND_BYTES_IN_MATH : &SECOND_BYTES_IN_STYLE[s.punct_style - 1];
  marks_told = listened && !math;

next_byte:
  while (i < end) {
    const unsigned char c = p[i];
    byte_class kind = (*classes)[c];
    switch (kind) {
      case WORD:
      case OTHER:
      case NEUTRAL:
        // Most of the ASCII text: bytes taken as they stand, one after another, each with its
        // effect on after_word (computed, not branched on: letters and other bytes alternate).
        do {
          after_word = (kind == WORD) | ((kind == NEUTRAL) & after_word);
          *o++ = p[i];
          ++i;
        } while (i < end && is_taken_as_it_stands(kind = (*classes)[p[i]]));
        continue;
      case NEWLINE:
        if (add_cr && (o > lent ? o[-1] : before_lent) != '\r') *o++ = '\r';
        break;
      case LEAD: {
        // Most of Japanese text: two-byte characters one after another, whose second byte is
        // no control byte (which the reader or the writer might translate), with the marks
        // among them written in the chosen style on the way. A mark that someone is to be
        // told of ends the run, and so does a mark that blanks follow (they are dropped with
        // it) or that ends the bytes at hand (blanks may follow): it is taken back when the
        // run is over, and is taken below.
        const unsigned char* q = p + i;
        const unsigned char* const last = p + end - 1;  // the last byte that can begin one
        while (q < last) {
          const unsigned char first = q[0];
          const unsigned char second = q[1];
          if (!LEAD_BYTES[first] || second < 0x40) break;
          const bool mark_first = first == MARK_FIRST_BYTE;
          if (marks_told && mark_first && SHIFT_JIS_SECOND_BYTES.kind[second] >= 0) break;
          o[0] = first;
          o[1] = second_bytes->written[mark_first][second];
          o += 2;
          q += 2;
        }
        std::size_t j = static_cast<std::size_t>(q - p);
        if (j > i && !math && (j >= end || is_blank(p[j])) && p[j - 2] == MARK_FIRST_BYTE &&
            SHIFT_JIS_SECOND_BYTES.kind[p[j - 1]] >= 0) {
          j -= 2;
          o -= 2;
        }
        if (j > i) {
          if (!math) after_word = 0;
          i = j;
          continue;
        }
        // The second byte must be here and must be one that is copied as it stands: a byte
        // the reader translates (CR, Ctrl-Z) or a line feed that the writer would write as
        // CR LF leaves the character to the step.
        if (i + 1 >= end) goto done;
        const unsigned char t = p[i + 1];
        if ((text_mode && (t == '\r' || t == 0x1A)) || (add_cr && t == '\n')) goto done;
        if (!math) {
          after_word = 0;
          const int kind = find_mark(text_encoding::shift_jis, p + i, 2);
          if (kind >= 0) {
            mark_length = 2;
            mark_read = kind;
            mark_comma = is_comma_kind(static_cast<mark_kind>(kind));
            goto take_mark;
          }
        }
        o[0] = c;
        o[1] = t;
        o += 2;
        i += 2;
        continue;
      }
      case UTF8: {
        const utf8_lead lead = utf8_lead_of(c);
        if (i + static_cast<std::size_t>(lead.continuation) >= end) goto done;  // not all here
        const std::size_t length = utf8_sequence_length(p + i);
        after_word = 0;
        if (length == 0) break;  // a byte of its own
        if (may_begin_mark(text_encoding::utf8, c)) {
          const int kind = find_mark(text_encoding::utf8, p + i, length);
          if (kind >= 0) {
            mark_length = length;
            mark_read = kind;
            mark_comma = is_comma_kind(static_cast<mark_kind>(kind));
            goto take_mark;
          }
        }
        for (std::size_t k = 0; k < length; ++k) *o++ = p[i + k];
        i += length;
        continue;
      }
      case ASCII_MARK:
        if (c == '.' && keep_ellipsis && (i + 1 >= end || p[i + 1] == '.')) goto done;
        if (after_word) {
          // Between a letter or digit and another it stays (1,000 3.14 Fig. 3).
          const int stays = next_is_alnum_at(p + i + 1, end - i - 1, text_mode);
          if (stays < 0) goto done;
          if (stays > 0) {
            after_word = 0;
            break;
          }
        }
        mark_length = 1;
        mark_read = c == ',' ? ASCII_COMMA_MARK : ASCII_FULL_STOP_MARK;
        mark_comma = c == ',';
        goto take_mark;
      case SPACE: {
        std::size_t j = i;
        while (j < end && p[j] == ' ') ++j;
        const int dropped = blank_run_drops_before(s, p + j, end - j, false);
        if (dropped < 0) goto done;
        if (dropped == 0) {
          if (j == i + 1) {  // most runs: one space, not worth a call to fill memory
            *o++ = ' ';
            ++i;
            continue;
          }
          for (; i < j; ++i) *o++ = ' ';
          continue;
        }
        if (!listened) {
          i = j;
          continue;
        }
        out.stored_up_to(o);
        s.changes->blanks_removed(out, static_cast<long long>(j - i), true,
                                  mark_at(s, p + j, end - j));
        i = j;
        goto borrow;
      }
      case CARRIAGE:
        if (text_mode) {
          // CR LF is read as a LF and is written as CR LF again; a lone CR is a byte.
          if (i + 1 >= end) goto done;
          if (p[i + 1] == '\n') {
            if (!pairs_stay) goto done;
            o[0] = '\r';
            o[1] = '\n';
            o += 2;
            i += 2;
            continue;
          }
        }
        if (!math) after_word = 0;
        break;
      case CTRL_Z:
        if (text_mode) goto done;
        if (!math) after_word = 0;
        break;
      case BACKSLASH: {
        // A control sequence whose bytes are at hand and hold no line feed is copied as it
        // stands (see handle_control_sequence); when it switches math on or off, the bytes
        // after it are read by the rules of math, or of text.
        control_sequence_at_hand cs;
        if (!measure_control_sequence(s, p + i + 1, end - i - 1, copied_stops, cs) ||
            cs.verbatim != nullptr) {
          goto done;
        }
        std::memcpy(o, p + i, 1 + cs.length);
        o += 1 + cs.length;
        i += 1 + cs.length;
        if (cs.sets_math >= 0 && (cs.sets_math != 0) != math) {
          s.in_math = cs.sets_math;
          goto math_switched;
        }
        continue;
      }
      case DOLLAR: {
        // The same for math between dollar signs (see copy_inline_math).
        std::size_t length = 0;
        if (!measure_inline_math(s, p + i + 1, end - i - 1, copied_stops, length)) goto done;
        std::memcpy(o, p + i, 1 + length);
        o += 1 + length;
        i += 1 + length;
        continue;
      }
    }
    // A single byte taken as it is.
    *o++ = c;
    ++i;
  }
  goto done;

take_mark : {
  // The mark at i and the blanks after it are taken here when the end of those blanks is in
  // view; otherwise the step takes them.
  const std::size_t next = i + mark_length;
  std::size_t k = next;
  while (k < end && is_blank(p[k])) ++k;
  if (k >= end) goto done;
  if (!listened) {
    // Nobody to tell: the mark goes straight into the lent buffer (it holds no line feed).
    o = store_mark(o, mark_comma ? comma_mark : period_mark);
    i = k;
    goto next_byte;
  }
  out.stored_up_to(o);
  s.mark_read = mark_read;
  write_mark(s, styled_mark(s, mark_comma), out);
  if (k > next && listened) s.changes->blanks_removed(out, k - next, false, mark_read);
  i = k;
  goto borrow;
}

done:
  out.stored_up_to(o);
  in.skip_raw(i);
  s.after_word = after_word;
  return i > 0;
}

}  // namespace tenmaru
