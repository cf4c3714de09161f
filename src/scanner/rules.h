// What the scanner's rules share: the machines every construct uses, the tables and rules that
// both the handlers and the fast loop go by, and the handlers of the constructs.
#pragma once

#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>

#include "scanner/scanner.h"
#include "scanner/text_run.h"

namespace tenmaru {

// A set of byte values, as a table: asked for every byte of every construct.
struct byte_set {
  bool has[256];
};

constexpr bool is_ascii_letter(int c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
constexpr bool is_ascii_digit(int c) { return c >= '0' && c <= '9'; }
// Exactly A-Z, a-z and 0-9: no other byte counts as part of a word.
constexpr bool is_ascii_alnum(int c) { return is_ascii_letter(c) || is_ascii_digit(c); }

// The text of a control sequence is copied as it is read; of its name only so much is kept as a
// keyword can be, and a name longer than that is none of them.
inline constexpr std::size_t COMMAND_BUFFER_SIZE = 2048;

// A machine that takes the bytes of a set.
class byte_run {
 public:
  explicit byte_run(const byte_set& set) : set_(set) {}
  std::size_t feed(const unsigned char* bytes, std::size_t size) {
    std::size_t k = 0;
    while (k < size && set_.has[bytes[k]]) ++k;
    done_ = k < size;
    return k;
  }
  bool done() const { return done_; }

 private:
  const byte_set& set_;
  bool done_ = false;
};

// Tells which bytes are the second bytes of Shift-JIS characters, fed every byte in order. In
// UTF-8 no byte of a multi-byte character is ASCII, so there every byte stands for itself. With
// it a second byte is never read as a brace, a bracket or a backslash.
class whole_characters {
 public:
  explicit whole_characters(text_encoding encoding)
      : pairs_(encoding == text_encoding::shift_jis) {}
  // Whether `c` is the second byte of a character; otherwise notes whether it begins one.
  bool second_byte(unsigned char c) {
    if (second_) {
      second_ = false;
      return true;
    }
    second_ = pairs_ && is_lead_byte(c);
    return false;
  }
  // Whether the next byte is the second byte of a character.
  bool within() const { return second_; }

 private:
  bool pairs_;
  bool second_ = false;
};

// Names looked up by a hash of their first byte, last byte and length in a table four times
// larger than the names are many, so that a name is found, or found to be none of them, with
// one or two comparisons. Exact and case-sensitive; a NUL in a name looked up matches nothing.
template <std::size_t N>
class name_index {
 public:
  static constexpr int NONE = -1;

  constexpr name_index() = default;
  // The names of `count` entries, each got from an entry by `name_of`.
  template <class Entries, class NameOf>
  constexpr name_index(const Entries& entries, std::size_t count, NameOf name_of) {
    for (int& slot : slots_) slot = NONE;
    for (std::size_t n = 0; n < count; ++n) {
      const char* name = name_of(entries[n]);
      std::size_t length = 0;
      while (name[length] != '\0') ++length;
      names_[n] = name;
      lengths_[n] = length;
      std::size_t h = hash(std::string_view(name, length));
      while (slots_[h] != NONE) h = (h + 1) & MASK;
      slots_[h] = static_cast<int>(n);
    }
  }

  // The entry's number, or NONE.
  constexpr int find(std::string_view name) const {
    if (name.empty()) return NONE;
    for (std::size_t h = hash(name);; h = (h + 1) & MASK) {
      const int n = slots_[h];
      if (n == NONE) return NONE;
      const auto k = static_cast<std::size_t>(n);
      if (lengths_[k] == name.size() && equal(names_[k], name)) return n;
    }
  }
  constexpr const char* name(int n) const { return names_[static_cast<std::size_t>(n)]; }

 private:
  static constexpr std::size_t slot_count() {
    std::size_t slots = 1;
    while (slots < 4 * N) slots *= 2;
    return slots;
  }
  static constexpr std::size_t SLOTS = slot_count();
  static constexpr std::size_t MASK = SLOTS - 1;

  static constexpr std::size_t hash(std::string_view name) {
    const auto first = static_cast<unsigned char>(name.front());
    const auto last = static_cast<unsigned char>(name.back());
    return (first * 31u + last * 7u + name.size() * 131u) & MASK;
  }
  static constexpr bool equal(const char* entry, std::string_view name) {
    for (std::size_t k = 0; k < name.size(); ++k) {
      if (entry[k] != name[k]) return false;
    }
    return true;
  }

  int slots_[SLOTS] = {};
  const char* names_[N] = {};
  std::size_t lengths_[N] = {};
};

// A table of names ended by a null entry, looked up by exact, case-sensitive comparison.
template <std::size_t N>
class keyword_table {
 public:
  explicit constexpr keyword_table(const char* const (&names)[N])
      : index_(names, count(names), [](const char* name) { return name; }) {}
  constexpr bool has(std::string_view name) const { return find(name) != nullptr; }
  // The table's own spelling of `name`, or null.
  constexpr const char* find(std::string_view name) const {
    const int n = index_.find(name);
    return n == name_index<N>::NONE ? nullptr : index_.name(n);
  }

 private:
  static constexpr std::size_t count(const char* const (&names)[N]) {
    std::size_t n = 0;
    while (n < N && names[n] != nullptr) ++n;
    return n;
  }

  name_index<N> index_;
};

template <std::size_t N>
keyword_table(const char* const (&)[N]) -> keyword_table<N>;

// With thorough: what the text before an ASCII comma or full stop is after the ASCII byte `c`
// (a letter or digit opens or continues a word; blanks and brackets close a word and are looked
// past; any other byte is English), given what it was before.
// (A table of what follows each state and byte, as the fast loop asks it of every byte.)
struct context_table {
  scanner::context after[4][256];
};

constexpr context_table make_context_table() {
  using enum scanner::context;
  constexpr std::string_view looked_past = " \t\n()[]{}";
  context_table table{};
  for (int b = 0; b < 4; ++b) {
    const auto before = static_cast<scanner::context>(b);
    for (int c = 0; c < 256; ++c) {
      scanner::context next = english;
      if (is_ascii_alnum(c)) {
        next = before == japanese || before == word ? word : english;
      } else if (looked_past.find(static_cast<char>(c)) != std::string_view::npos) {
        next = before == word ? after_word : before;
      }
      table.after[b][c] = next;
    }
  }
  return table;
}

inline constexpr context_table CONTEXT_AFTER = make_context_table();

constexpr scanner::context next_context(scanner::context before, unsigned char c) {
  return CONTEXT_AFTER.after[static_cast<int>(before)][c];
}

inline mark styled_mark(const scanner& s, bool comma) { return style_mark(s.punct_style, comma); }

// What a control sequence does with what follows its name.
enum class command_role : unsigned char {
  verbatim,  // \verb and the like (keep_verbatim): a delimited argument copied unchanged
  begin,     // \begin and \end: the environment's name may switch math on or off
  end,
  delimiter,   // \left, \bigl and the like: the delimiter after them is theirs
  definition,  // \def and \let: what they define, copied whole
  name_only,   // a text command, or any command in math: what follows is the scanner's again
  groups,      // its argument groups are copied unchanged
};
inline constexpr int argument_groups_all = -1;
// (Small enough to be returned in registers: one is made for every control sequence.)
struct command_kind {
  const char* keyword = nullptr;  // its name, where what it does after needs it
  command_role role = command_role::name_only;
  signed char copied_braces = argument_groups_all;  // groups: a brace group after these is text
  bool coordinates = false;                         // groups: (x,y) is one too
  bool declares_verbatim = false;  // its first group declares verbatim material (thorough)
};
command_kind kind_of(const scanner& s, std::string_view name);
bool is_math_environment(std::string_view name);
bool has_coordinates(std::string_view environment);  // picture

// The length of the character at `bytes` (one byte, a Shift-JIS pair, a well-formed UTF-8
// sequence), `size` of them at hand; 0 when more must be seen to tell, unless `ended` says that
// no more follow.
std::size_t character_length(text_encoding encoding, const unsigned char* bytes, std::size_t size,
                             bool ended);

// The handlers: each takes the construct that begins at the cursor.
void handle_control_sequence(text_run& r);  // at a backslash
// The fast loop's way for the most common case: the control sequence at `bytes` (its
// backslash), when its bytes are all among the `size` given and what it does needs no more of
// the input. Returns its length, with its effect on the scanner taken, or 0 (nothing taken).
std::size_t control_sequence_at_hand(scanner& s, const unsigned char* bytes, std::size_t size);
void copy_inline_math(text_run& r);  // at a dollar sign
// The same for math between dollar signs that ends among the bytes at hand on its first line.
std::size_t inline_math_at_hand(scanner& s, const unsigned char* bytes, std::size_t size);
void handle_blank_run(text_run& r);      // at a space
void handle_ascii_mark(text_run& r);     // at an ASCII comma or full stop in text
void take_character(text_run& r);        // at a multi-byte character the fast loop left
void begin_comment(text_run& r);         // at a percent sign in running text
void end_comment(text_run& r);           // at the line feed that ends it
void copy_math_comment(text_run& r);     // at a percent sign in math
void handle_math_line_end(text_run& r);  // at a line feed in math

// Writes the mark of the style in place of `as_read` (taken already) and drops the blanks after
// it.
void emit_mark(text_run& r, mark as_read);

// The rules of the marks, on the bytes they ask for, for the handlers and the fast loop alike.
// The mark that the `size` bytes at `bytes` begin with, which decides whether a blank run before
// it is dropped: a mark, -1 for none, or UNDECIDED_MARK when more bytes must be seen (unless
// `ended` says there are no more).
inline constexpr int UNDECIDED_MARK = -2;
inline int mark_beginning(const scanner& s, const unsigned char* bytes, std::size_t size,
                          bool ended) {
  if (size == 0) return ended ? -1 : UNDECIDED_MARK;
  if (bytes[0] == ',') return static_cast<int>(mark::ascii_comma);
  if (bytes[0] == '.') {
    if (!s.keep_ellipsis) return static_cast<int>(mark::ascii_full_stop);
    if (size < 2) return ended ? static_cast<int>(mark::ascii_full_stop) : UNDECIDED_MARK;
    return bytes[1] == '.' ? -1 : static_cast<int>(mark::ascii_full_stop);
  }
  if (!may_begin_mark(s.encoding, bytes[0])) return -1;
  const std::size_t mark_size = mark_bytes(s.encoding, mark::ideographic_comma).size;
  if (size < mark_size) return ended ? -1 : UNDECIDED_MARK;
  return find_mark(s.encoding, bytes, mark_size);
}
// What follows an ASCII comma or full stop, as far as its fate asks.
struct after_ascii_mark {
  unsigned char next[2] = {};       // the bytes right after it
  std::size_t got = 0;              // how many (fewer only at the end of the input)
  bool alnum_after_blanks = false;  // after_word only: an ASCII letter or digit follows blanks
};
enum class ascii_fate {
  ellipsis,         // keep_ellipsis: a run of full stops, copied
  keep,             // part of a number or a word
  keep_in_english,  // part of English (or of a word of letters)
  convert,          // a sentence mark
};
ascii_fate fate_of_ascii_mark(const scanner& s, unsigned char c, const after_ascii_mark& after);
// What a kept ASCII comma or full stop does to the state.
void take_fate(scanner& s, ascii_fate fate);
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

// Verbatim material (keep_verbatim): the environment `name` is one (from the table or declared
// in the document), or empty.
std::string_view verbatim_environment(const scanner& s, std::string_view name);
// After a command that declares verbatim material, with its first brace group: a verbatim
// environment (\lstnewenvironment{NAME}, \newminted{LANG} for LANGcode), or a character that
// delimits verbatim text (\MakeShortVerb{\|}, undone by \DeleteShortVerb{\|}).
void declare_verbatim(scanner& s, std::string_view command, std::string_view first_group);
void copy_short_verbatim(text_run& r);  // at such a character in running text
void copy_verbatim_body(text_run& r, std::string_view environment);
void copy_verbatim_argument(text_run& r, std::string_view command);

// Converts the bytes at hand: each run of bytes that needs no decision is copied by the fast
// loop, each construct taken by its handler (which may read on past them).
void scan_bytes_at_hand(text_run& r);

// One step: the bytes at hand, each run of them that needs no decision copied at once and each
// construct taken by its handler. Returns 0 when the input was already at its end.
int scan_step(scanner& s, input_stream& in, output_stream& out);

}  // namespace tenmaru
