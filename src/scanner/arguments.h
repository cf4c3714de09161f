// The parts of a control sequence after its name, each a machine fed the bytes that follow: the
// argument groups of a command, the environment part of \begin and \end, the delimiter of \left
// and its kind, and the definition of \def and \let.
#pragma once

#include <cstring>
#include <string_view>

#include "scanner/rules.h"

namespace tenmaru {

constexpr std::size_t ENVIRONMENT_NAME_SIZE = 256;

template <std::size_t SIZE>
class kept_name {
 public:
  void append(const unsigned char* bytes, std::size_t size) {
    if (length_ + size <= SIZE) std::memcpy(bytes_ + length_, bytes, size);
    length_ += size;
  }
  bool empty() const { return length_ == 0; }
  // The name; a name that did not fit (with room for a terminating NUL) compares as nothing.
  std::string_view view() const { return length_ < SIZE ? std::string_view(bytes_, length_) : ""; }

 private:
  char bytes_[SIZE];
  std::size_t length_ = 0;
};

// The bytes that change nothing inside a group, in each encoding: printable ASCII but the
// brackets, the tab, and the bytes from 0x80 on that begin no two-byte character (in UTF-8 all
// of them: no byte of a multi-byte character is ASCII). A Shift-JIS lead byte is passed over
// with its second byte, which may look like a bracket but is none.
enum : unsigned char { CHANGES = 0, PASSED = 1, PAIR = 2 };
struct group_bytes {
  unsigned char of[256];
};
constexpr group_bytes make_group_bytes(text_encoding encoding) {
  group_bytes table{};
  for (int c = 0; c < 256; ++c) {
    const bool bracket = c == '[' || c == ']' || c == '{' || c == '}' || c == '(' || c == ')';
    unsigned char k = (c >= 0x20 && c < 0x7F && !bracket) || c == TAB ? PASSED : CHANGES;
    if (c >= 0x80) k = encoding == text_encoding::shift_jis && is_lead_byte(c) ? PAIR : PASSED;
    table.of[c] = k;
  }
  return table;
}
constexpr group_bytes GROUP_BYTES[2] = {make_group_bytes(text_encoding::shift_jis),
                                        make_group_bytes(text_encoding::utf8)};

// The blanks and argument groups after a command: spaces and tabs before and between groups (a
// line end ends them), a group counts only its own kind of bracket (a backslash escapes
// nothing), and a lead byte takes its second byte along. With `coordinates`, (x,y) is a group.
// With a `brace_limit`, a brace group after that many is no longer one of them: it is text.
// With `declaring`, what the first brace group holds is kept (as much of it as a name may be
// long), and a * right after the name belongs to them (\MakeShortVerb*{|}).
class argument_groups {
 public:
  static constexpr int NO_LIMIT = -1;

  explicit argument_groups(text_encoding encoding)
      : chars_(encoding), passed_(&GROUP_BYTES[encoding == text_encoding::utf8]) {}
  argument_groups(text_encoding encoding, bool coordinates) : argument_groups(encoding) {
    configure(coordinates, NO_LIMIT, false);
  }
  void configure(bool coordinates, int brace_limit, bool declaring) {
    coordinates_ = coordinates;
    brace_limit_ = brace_limit;
    star_ = keeps_first_ = declaring;
  }

  std::size_t feed(const unsigned char* bytes, std::size_t size) {
    for (std::size_t k = 0; k < size; ++k) {
      if (!step(bytes[k])) {
        done_ = true;
        return k;
      }
      if (close_ != 0 && !chars_.within()) {
        // Inside a group, the bytes that change nothing, and the group's own brackets but the
        // one that closes it, taken at once.
        const std::size_t from = k + 1;
        while (k + 1 < size) {
          const unsigned char next = bytes[k + 1];
          const unsigned char kind = passed_->of[next];
          if (kind == PASSED) {
            ++k;
          } else if (kind == PAIR) {
            if (k + 2 >= size) break;
            k += 2;
          } else if (next == open_) {
            ++depth_;
            ++k;
          } else if (next == close_ && depth_ > 1) {
            --depth_;
            ++k;
          } else {
            break;
          }
        }
        if (in_first_brace()) first_brace_.append(bytes + from, k + 1 - from);
      }
    }
    return size;
  }
  bool done() const { return done_; }

  // Whether a group opens with `c`.
  bool opens(unsigned char c) const { return c == '[' || c == '{' || (coordinates_ && c == '('); }
  std::string_view first_brace_group() const { return first_brace_.view(); }

 private:
  bool in_first_brace() const { return keeps_first_ && open_ == '{' && braces_ == 0; }

  bool step(unsigned char c) {
    if (close_ == 0) {  // between groups
      const bool star = star_ && c == '*';
      star_ = false;
      if (star || is_blank(c)) return true;
      if (!opens(c) || (c == '{' && braces_ == brace_limit_)) return false;
      open_ = c;
      close_ = c == '[' ? ']' : c == '{' ? '}' : ')';
      depth_ = 1;
      return true;
    }
    if (!chars_.second_byte(c)) {
      if (c == open_) {
        ++depth_;
      } else if (c == close_ && --depth_ == 0) {
        if (open_ == '{') ++braces_;
        close_ = 0;
        return true;
      }
    }
    if (in_first_brace()) first_brace_.append(&c, 1);
    return true;
  }

  whole_characters chars_;
  const group_bytes* passed_;
  bool coordinates_ = false;
  int brace_limit_ = NO_LIMIT;
  bool star_ = false;
  bool keeps_first_ = false;
  unsigned char open_ = 0;
  unsigned char close_ = 0;  // the closing byte of the open group; 0 between groups
  int depth_ = 0;
  int braces_ = 0;  // brace groups closed
  kept_name<ENVIRONMENT_NAME_SIZE> first_brace_;
  bool done_ = false;
};

// After \begin or \end: whatever stands before the brace (spaces, an optional argument) is copied
// along, and what stands between the braces is the environment's name.
class environment_part {
 public:
  explicit environment_part(text_encoding encoding) : chars_(encoding) {}
  std::size_t feed(const unsigned char* bytes, std::size_t size) {
    for (std::size_t k = 0; k < size; ++k) {
      const unsigned char c = bytes[k];
      const bool own = !chars_.second_byte(c);
      if (own && c == (in_name_ ? '}' : '{')) {
        if (in_name_) {
          done_ = true;
          return k + 1;
        }
        in_name_ = true;
      } else if (in_name_) {
        name_.append(&c, 1);
      }
    }
    return size;
  }
  bool done() const { return done_; }
  std::string_view name() const { return name_.view(); }

 private:
  whole_characters chars_;
  kept_name<ENVIRONMENT_NAME_SIZE> name_;
  bool in_name_ = false;
  bool done_ = false;
};

// After \left, \bigl and the like: blanks, then the delimiter, one printable ASCII character
// that is no letter, digit, backslash or brace (\left. \right) \bigl[).
class delimiter {
 public:
  std::size_t feed(const unsigned char* bytes, std::size_t size) {
    std::size_t k = 0;
    while (k < size && is_blank(bytes[k])) ++k;
    if (k == size) return k;
    done_ = true;
    const unsigned char c = bytes[k];
    const bool taken =
        c > 0x20 && c < 0x7F && !is_ascii_alnum(c) && c != '\\' && c != '{' && c != '}';
    return taken ? k + 1 : k;
  }
  bool done() const { return done_; }

 private:
  bool done_ = false;
};

// After \def and its kind: the control sequence defined, its parameter text and its body, copied
// whole (a , or . in the parameter text delimits an argument and must stay). After \let: the
// control sequence, an optional = (and one space), and the token it is made equal to.
class definition {
 public:
  definition(text_encoding encoding, bool let) : pairs_(encoding == text_encoding::shift_jis) {
    after_token_ = let ? part::equals : part::parameters;
  }
  std::size_t feed(const unsigned char* bytes, std::size_t size) {
    for (std::size_t k = 0; k < size; ++k) {
      step result = take(bytes[k]);
      while (result == step::again) result = take(bytes[k]);
      if (result == step::not_mine) {
        done_ = true;
        return k;
      }
      if (done_) return k + 1;
    }
    return size;
  }
  bool done() const { return done_; }

 private:
  enum class part { blanks, token, control, letters, second_byte, parameters, body, equals };
  enum class step { taken, not_mine, again };

  step take(unsigned char c) {
    if (second_) {  // the second byte of a character, in the parameters or the body
      second_ = false;
      if (part_ == part::second_byte) end_token();
      return step::taken;
    }
    const bool lead = pairs_ && is_lead_byte(c);
    switch (part_) {
      case part::blanks:
        if (is_blank(c)) return step::taken;
        part_ = part::token;
        return step::again;
      case part::token:  // a control sequence, or a character of its own
        if (c == '\\') {
          part_ = part::control;
          return step::taken;
        }
        return take_character(lead);
      case part::control:  // after the backslash: a letter begins a name
        if (is_ascii_letter(c)) {
          part_ = part::letters;
          return step::taken;
        }
        return take_character(lead);
      case part::letters:
        if (is_ascii_letter(c)) return step::taken;
        end_token();
        return done_ ? step::not_mine : step::again;
      case part::second_byte: return step::taken;  // not reached: second_ is set
      case part::parameters:
        second_ = lead;
        if (c == '{') {
          part_ = part::body;
          depth_ = 1;
        }
        return step::taken;
      case part::body:
        second_ = lead;
        if (c == '{') ++depth_;
        if (c == '}' && --depth_ == 0) done_ = true;
        return step::taken;
      case part::equals:  // \let: blanks, then = and one space, or the token itself
        if (is_blank(c) && !equals_seen_) return step::taken;
        if (c == '=' && !equals_seen_) {
          equals_seen_ = true;
          return step::taken;
        }
        if (c == SPACE && equals_seen_ && !space_seen_) {
          space_seen_ = true;
          return step::taken;
        }
        after_token_ = part::blanks;  // the second token ends the definition
        second_token_ = true;
        part_ = part::token;
        return step::again;
    }
    return step::not_mine;
  }

  step take_character(bool lead) {
    if (lead) {
      second_ = true;
      part_ = part::second_byte;
      return step::taken;
    }
    end_token();
    return step::taken;
  }

  void end_token() {
    if (second_token_) {
      done_ = true;
      return;
    }
    part_ = after_token_;
  }

  bool pairs_;
  part part_ = part::blanks;
  part after_token_;
  bool second_ = false;
  bool second_token_ = false;
  bool equals_seen_ = false;
  bool space_seen_ = false;
  int depth_ = 0;
  bool done_ = false;
};

}  // namespace tenmaru
