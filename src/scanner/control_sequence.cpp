// Control sequences and environments: what follows a backslash.
#include <cstring>
#include <string_view>

#include "scanner/rules.h"

namespace tenmaru {

namespace {

// Environments whose body is math: \begin of one switches math on, \end of one switches it off.
constexpr keyword_table math_environments{{"equation", "equation*", "eqnarray", "eqnarray*", "math",
                                           "math*", "displaymath", "displaymath*", "multline",
                                           "multline*", "gather", "gather*", "align", "align*",
                                           "alignat", "alignat*", "flalign", "flalign*", nullptr}};

// Box and font commands whose argument is running text, converted like the text around it.
constexpr keyword_table text_commands{{"mbox", "hbox", "vbox", "pbox", "textmc", "textgt", "textbf",
                                       "textsf", "texttt", "textmd", "textit", "textsl", "textsc",
                                       nullptr}};

// A byte that ends a control-sequence name: a space, a digit or printable ASCII punctuation.
constexpr byte_set make_name_delimiters() {
  byte_set set{};
  for (int c = 0x20; c < 0x7F; ++c) set.has[c] = !is_ascii_letter(c);
  return set;
}
constexpr byte_set name_delimiters = make_name_delimiters();

constexpr bool is_math_opener(int c) { return c == '[' || c == '('; }
constexpr bool is_math_closer(int c) { return c == ']' || c == ')'; }

bool is_math_environment(std::string_view name) { return math_environments.has(name); }

bool is_text_command(const scanner& s, std::string_view name) {
  if (text_commands.has(name)) return true;
  for (const auto& extra : s.extra_text_commands) {
    if (name == extra) return true;
  }
  return false;
}

constexpr std::size_t ENVIRONMENT_NAME_SIZE = 256;

template <std::size_t SIZE>
class kept_name {
 public:
  void append(unsigned char c) {
    if (length_ < SIZE) bytes_[length_] = static_cast<char>(c);
    ++length_;
  }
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

// The name after a backslash: the bytes up to the first delimiter, a lead byte with the byte
// after it.
class control_word {
 public:
  explicit control_word(text_encoding encoding) : chars_(encoding) {}
  std::size_t feed(const unsigned char* bytes, std::size_t size) {
    std::size_t k = 0;
    if (!chars_.within()) {  // most names are ASCII letters, taken at once
      while (k < size && is_ascii_letter(bytes[k])) ++k;
      name_.append(bytes, k);
    }
    for (; k < size; ++k) {
      const unsigned char c = bytes[k];
      if (!chars_.within() && name_delimiters.has[c]) {
        done_ = true;
        return k;
      }
      chars_.second_byte(c);
      name_.append(c);
    }
    return size;
  }
  bool done() const { return done_; }
  bool empty() const { return name_.empty(); }
  std::string_view view() const { return name_.view(); }

 private:
  whole_characters chars_;
  kept_name<COMMAND_BUFFER_SIZE> name_;
  bool done_ = false;
};

// The bytes that change nothing inside a group: printable ASCII but the brackets, and the tab.
constexpr byte_set make_passed_in_group() {
  byte_set set{};
  for (int c = 0x20; c < 0x7F; ++c) set.has[c] = c != '[' && c != ']' && c != '{' && c != '}';
  set.has[TAB] = true;
  return set;
}
constexpr byte_set PASSED_IN_GROUP = make_passed_in_group();

// The spaces and argument groups after a command: only spaces count before and between groups
// (a tab or a line feed ends them), a group counts only its own kind of bracket (a backslash
// escapes nothing), and a lead byte takes its second byte along.
class argument_groups {
 public:
  explicit argument_groups(text_encoding encoding) : chars_(encoding) {}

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

 private:
  bool step(unsigned char c) {
    if (close_ == 0) {  // between groups
      if (c == SPACE) return true;
      if (c != '[' && c != '{') return false;
      open_ = c;
      close_ = c == '[' ? ']' : '}';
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
        name_.append(c);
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

// What a control sequence does with what follows its name.
enum class command_role {
  verbatim,  // \verb and the like (keep_verbatim): a delimited argument copied unchanged
  begin,     // \begin and \end: the environment's name may switch math on or off
  end,
  name_only,  // a text command, or any command in math: what follows is the scanner's again
  groups,     // any other command: its argument groups are copied unchanged
};

command_role role_of(const scanner& s, std::string_view name) {
  if (s.keep_verbatim && is_verbatim_command(name)) return command_role::verbatim;
  if (name == "begin") return command_role::begin;
  if (name == "end") return command_role::end;
  if (s.in_math || is_text_command(s, name)) return command_role::name_only;
  return command_role::groups;
}

// A control sequence from its backslash on: the name, then what the name calls for: the argument
// groups of a command, the environment part of \begin and \end, or nothing more. After a
// backslash that no name follows, the byte after it is the whole of a single-character
// sequence (\\ \, \$ \{ \[ and the like), which the scanner does not see.
class control_sequence {
 public:
  explicit control_sequence(const scanner& s)
      : s_(s), name_(s.encoding), groups_(s.encoding), environment_(s.encoding) {}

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
          if (name_.done()) after_name();
          break;
        case part::character:
          character_ = bytes[k++];
          done_ = true;
          break;
        case part::groups:
          k += groups_.feed(bytes + k, size - k);
          done_ = groups_.done();
          break;
        case part::environment:
          k += environment_.feed(bytes + k, size - k);
          done_ = environment_.done();
          break;
      }
    }
    return k;
  }
  bool done() const { return done_; }

  // Once taken whole:
  command_role role() const { return role_; }
  std::string_view name() const { return name_.view(); }
  int character() const { return character_; }  // of a single-character sequence, or -1
  std::string_view environment() const { return environment_.name(); }

 private:
  enum class part { backslash, name, character, groups, environment };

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
      case command_role::verbatim:
      case command_role::name_only: done_ = true; break;
    }
  }

  const scanner& s_;
  control_word name_;
  argument_groups groups_;
  environment_part environment_;
  part part_ = part::backslash;
  command_role role_ = command_role::name_only;
  int character_ = -1;
  bool done_ = false;
};

}  // namespace

void handle_control_sequence(text_run& r) {
  control_sequence cs(r.s);
  if (!r.take_copied(cs)) return;  // the input ended inside it
  if (cs.character() >= 0) {
    if (is_math_opener(cs.character())) r.s.in_math = true;
    if (is_math_closer(cs.character())) r.s.in_math = false;
    return;
  }
  switch (cs.role()) {
    case command_role::verbatim: copy_verbatim_argument(r, cs.name()); break;
    case command_role::begin:
    case command_role::end: {
      const bool begin = cs.role() == command_role::begin;
      if (is_math_environment(cs.environment())) r.s.in_math = begin;
      if (!begin || !r.s.keep_verbatim) break;
      if (const char* verbatim = verbatim_environment(cs.environment())) {
        copy_verbatim_body(r, verbatim);
      }
      break;
    }
    case command_role::name_only:
    case command_role::groups: break;
  }
}

}  // namespace tenmaru
