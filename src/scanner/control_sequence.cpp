// Control sequences and environments: what follows a backslash.
#include <cstring>
#include <string_view>

#include "scanner/rules.h"

namespace tenmaru {

namespace {

constexpr bool is_math_opener(int c) { return c == '[' || c == '('; }
constexpr bool is_math_closer(int c) { return c == ']' || c == ')'; }
constexpr bool is_blank(unsigned char c) { return c == SPACE || c == TAB; }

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

// Whether the character of `length` bytes at `bytes` is a letter, as pTeX and upTeX read it.
bool is_letter(text_encoding encoding, const unsigned char* bytes, std::size_t length) {
  if (length == 1) return is_ascii_letter(bytes[0]);
  if (encoding == text_encoding::shift_jis) return is_shift_jis_letter(bytes[0], bytes[1]);
  return is_unicode_letter(utf8_code_point(bytes, length));
}

// The name after a backslash: letters only, as pTeX reads it. Every other character ends it.
class control_word {
 public:
  explicit control_word(text_encoding encoding) : encoding_(encoding) {}
  std::size_t feed(const unsigned char* bytes, std::size_t size) {
    std::size_t k = 0;
    for (;;) {
      const std::size_t letters = k;
      while (k < size && is_ascii_letter(bytes[k])) ++k;  // most names, at once
      name_.append(bytes + letters, k - letters);
      if (k == size) return k;
      const std::size_t length = character_length(encoding_, bytes + k, size - k, ended_);
      if (length == 0) return k;  // a character whose end is not at hand yet
      if (!is_letter(encoding_, bytes + k, length)) {
        done_ = true;
        return k;
      }
      name_.append(bytes + k, length);
      k += length;
    }
  }
  void end_of_input() { ended_ = true; }
  bool done() const { return done_; }
  bool empty() const { return name_.empty(); }
  std::string_view view() const { return name_.view(); }

 private:
  text_encoding encoding_;
  kept_name<COMMAND_BUFFER_SIZE> name_;
  bool ended_ = false;
  bool done_ = false;
};

// The bytes that change nothing inside a group: printable ASCII but the brackets, and the tab.
constexpr byte_set make_passed_in_group() {
  byte_set set{};
  for (int c = 0x20; c < 0x7F; ++c) {
    set.has[c] = c != '[' && c != ']' && c != '{' && c != '}' && c != '(' && c != ')';
  }
  set.has[TAB] = true;
  return set;
}
constexpr byte_set PASSED_IN_GROUP = make_passed_in_group();

// The blanks and argument groups after a command: spaces and tabs before and between groups (a
// line end ends them), a group counts only its own kind of bracket (a backslash escapes
// nothing), and a lead byte takes its second byte along. With `coordinates`, (x,y) is a group.
class argument_groups {
 public:
  argument_groups(text_encoding encoding, bool coordinates)
      : chars_(encoding), coordinates_(coordinates) {}

  std::size_t feed(const unsigned char* bytes, std::size_t size) {
    for (std::size_t k = 0; k < size; ++k) {
      if (!step(bytes[k])) {
        done_ = true;
        return k;
      }
      if (close_ != 0 && !chars_.within()) {
        while (k + 1 < size && PASSED_IN_GROUP.has[bytes[k + 1]]) ++k;
      }
    }
    return size;
  }
  bool done() const { return done_; }

  // Whether a group opens with `c`.
  bool opens(unsigned char c) const { return c == '[' || c == '{' || (coordinates_ && c == '('); }

 private:
  bool step(unsigned char c) {
    if (close_ == 0) {  // between groups
      if (is_blank(c)) return true;
      if (!opens(c)) return false;
      open_ = c;
      close_ = c == '[' ? ']' : c == '{' ? '}' : ')';
      depth_ = 1;
      return true;
    }
    if (chars_.second_byte(c)) return true;
    if (c == open_) {
      ++depth_;
    } else if (c == close_ && --depth_ == 0) {
      close_ = 0;
    }
    return true;
  }

  whole_characters chars_;
  bool coordinates_;
  unsigned char open_ = 0;
  unsigned char close_ = 0;  // the closing byte of the open group; 0 between groups
  int depth_ = 0;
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

// A control sequence from its backslash on: the name, then what the name calls for. After a
// backslash that no letter follows, the character after it is the whole of a single-character
// sequence (\\ \, \$ \{ \[ \、, a backslash before a line end), which the scanner does not see.
class control_sequence {
 public:
  explicit control_sequence(const scanner& s)
      : s_(s), name_(s.encoding), groups_(s.encoding, false), environment_(s.encoding) {}

  std::size_t feed(const unsigned char* bytes, std::size_t size) {
    std::size_t k = 0;
    while (k < size && !done_) {
      switch (part_) {
        case part::backslash:
          ++k;
          part_ = part::name;
          break;
        case part::name:
          k += name_.feed(bytes + k, size - k);
          if (!name_.done()) return k;
          after_name();
          break;
        case part::character: {
          const std::size_t length = character_length(s_.encoding, bytes + k, size - k, ended_);
          if (length == 0) return k;
          character_ = bytes[k];
          k += length;
          done_ = true;
          break;
        }
        case part::groups: k += part_done(groups_, bytes + k, size - k); break;
        case part::environment: k += part_done(environment_, bytes + k, size - k); break;
        case part::delimiter: k += part_done(delimiter_, bytes + k, size - k); break;
      }
    }
    return k;
  }
  void end_of_input() {
    ended_ = true;
    name_.end_of_input();
  }
  bool done() const { return done_; }

  // Once taken whole:
  command_role role() const { return role_; }
  std::string_view name() const { return name_.view(); }
  int character() const { return character_; }  // the first byte of a single character, or -1
  std::string_view environment() const { return environment_.name(); }

 private:
  enum class part { backslash, name, character, groups, environment, delimiter };

  template <class Part>
  std::size_t part_done(Part& p, const unsigned char* bytes, std::size_t size) {
    const std::size_t n = p.feed(bytes, size);
    done_ = p.done();
    return n;
  }

  void after_name() {
    if (name_.empty()) {
      part_ = part::character;
      return;
    }
    role_ = role_of(s_, name_.view());
    switch (role_) {
      case command_role::begin:
      case command_role::end: part_ = part::environment; break;
      case command_role::groups: part_ = part::groups; break;
      case command_role::coordinates:
        groups_ = argument_groups(s_.encoding, true);
        part_ = part::groups;
        break;
      case command_role::delimiter: part_ = part::delimiter; break;
      case command_role::verbatim:
      case command_role::name_only: done_ = true; break;
    }
  }

  const scanner& s_;
  control_word name_;
  argument_groups groups_;
  environment_part environment_;
  delimiter delimiter_;
  part part_ = part::backslash;
  command_role role_ = command_role::name_only;
  int character_ = -1;
  bool ended_ = false;
  bool done_ = false;
};

// Looks past blanks: whether an argument group opens after them.
struct group_ahead {
  const argument_groups& groups;
  int feed(const unsigned char* bytes, std::size_t size) {
    for (std::size_t k = 0; k < size; ++k) {
      if (!is_blank(bytes[k])) return groups.opens(bytes[k]) ? 1 : 0;
    }
    return UNDECIDED;
  }
  int at_end() { return 0; }
};

// After \begin{NAME}: the math switch, a verbatim body, or the environment's own arguments on
// the same line (\begin{minipage}[t]{.3\linewidth}), copied like a command's.
void begin_environment(text_run& r, std::string_view name) {
  if (is_math_environment(name)) {
    r.s.in_math = true;
    return;
  }
  if (r.s.keep_verbatim) {
    if (const char* verbatim = verbatim_environment(name)) {
      copy_verbatim_body(r, verbatim);
      return;
    }
  }
  argument_groups groups(r.s.encoding, has_coordinates(name));
  group_ahead ahead{groups};
  if (r.look(ahead) == 1) r.take_copied(groups);
}

}  // namespace

std::size_t character_length(text_encoding encoding, const unsigned char* bytes, std::size_t size,
                             bool ended) {
  const unsigned char c = bytes[0];
  if (c < 0x80) return 1;
  const std::size_t wanted = encoding == text_encoding::shift_jis
                                 ? (is_lead_byte(c) ? 2 : 1)
                                 : 1 + static_cast<std::size_t>(utf8_lead_of(c).continuation);
  if (size < wanted) return ended ? 1 : 0;
  if (encoding == text_encoding::utf8 && wanted > 1 && utf8_sequence_length(bytes) != wanted) {
    return 1;  // a byte that begins no well-formed sequence is a byte of its own
  }
  return wanted;
}

void handle_control_sequence(text_run& r) {
  r.s.after_construct();
  control_sequence cs(r.s);
  if (!r.take_copied(cs)) return;  // the input ended inside it
  if (cs.character() >= 0) {
    if (is_math_opener(cs.character())) r.s.in_math = true;
    if (is_math_closer(cs.character())) r.s.in_math = false;
    return;
  }
  switch (cs.role()) {
    case command_role::verbatim: copy_verbatim_argument(r, cs.name()); break;
    case command_role::begin: begin_environment(r, cs.environment()); break;
    case command_role::end:
      if (is_math_environment(cs.environment())) r.s.in_math = false;
      break;
    default: break;
  }
}

}  // namespace tenmaru
