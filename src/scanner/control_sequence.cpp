// Control sequences and environments: what follows a backslash.
#include <cstring>
#include <string_view>
#include <variant>

#include "scanner/arguments.h"

namespace tenmaru {

namespace {

constexpr bool is_math_opener(int c) { return c == '[' || c == '('; }
constexpr bool is_math_closer(int c) { return c == ']' || c == ')'; }

// Whether the character of `length` bytes at `bytes` is a letter, as pTeX and upTeX read it.
bool is_letter(text_encoding encoding, const unsigned char* bytes, std::size_t length) {
  if (length == 1) return is_ascii_letter(bytes[0]);
  if (encoding == text_encoding::shift_jis) return is_shift_jis_letter(bytes[0], bytes[1]);
  return is_unicode_letter(utf8_code_point(bytes, length));
}

// The name after a backslash: letters only, as pTeX reads it. Every other character ends it.
// A name that ends among the bytes it began in is seen there; one that runs on past them is
// gathered (as much of it as a keyword can be long).
class control_word {
 public:
  explicit control_word(text_encoding encoding) : encoding_(encoding) {}
  std::size_t feed(const unsigned char* bytes, std::size_t size) {
    std::size_t k = 0;
    for (;;) {
      while (k < size && is_ascii_letter(bytes[k])) ++k;  // most names, at once
      if (k == size) break;
      if (bytes[k] < 0x80) {  // most names end at an ASCII byte
        done_ = true;
        break;
      }
      const std::size_t length = character_length(encoding_, bytes + k, size - k, ended_);
      if (length == 0) break;  // a character whose end is not at hand yet
      if (!is_letter(encoding_, bytes + k, length)) {
        done_ = true;
        break;
      }
      k += length;
    }
    if (done_ && gathered_.empty()) {
      at_hand_ = std::string_view(reinterpret_cast<const char*>(bytes), k);
    } else {
      gathered_.append(bytes, k);
    }
    return k;
  }
  void end_of_input() { ended_ = true; }
  bool done() const { return done_; }
  bool empty() const { return at_hand_.empty() && gathered_.empty(); }
  // Valid while the bytes it was fed last are.
  std::string_view view() const {
    if (!gathered_.empty()) return gathered_.view();
    return at_hand_.size() < COMMAND_BUFFER_SIZE ? at_hand_ : "";
  }

 private:
  text_encoding encoding_;
  std::string_view at_hand_;
  kept_name<COMMAND_BUFFER_SIZE> gathered_;
  bool ended_ = false;
  bool done_ = false;
};

// A control sequence from its backslash on: the name, then what the name calls for. After a
// backslash that no letter follows, the character after it is the whole of a single-character
// sequence (\\ \, \$ \{ \[ \、, a backslash before a line end), which the scanner does not see.
class control_sequence {
 public:
  explicit control_sequence(const scanner& s) : s_(s), name_(s.encoding) {}

  std::size_t feed(const unsigned char* bytes, std::size_t size) {
    std::size_t k = 0;
    if (part_ == part::backslash) {
      if (size == 0) return 0;
      k = 1;
      part_ = part::name;
    }
    if (part_ == part::name) {
      k += name_.feed(bytes + k, size - k);
      if (!name_.done()) return k;
      after_name();
      if (done_ || k == size) return k;
    }
    return k + feed_after_name(bytes + k, size - k);
  }
  void end_of_input() {
    ended_ = true;
    name_.end_of_input();
  }
  bool done() const { return done_; }

  // Once taken whole:
  const command_kind& kind() const { return kind_; }
  std::string_view first_brace_group() const {
    const auto* groups = std::get_if<argument_groups>(&after_name_);
    return groups != nullptr ? groups->first_brace_group() : std::string_view();
  }
  int character() const { return character_; }  // the first byte of a single character, or -1
  std::string_view environment() const {
    const auto* environment = std::get_if<environment_part>(&after_name_);
    return environment != nullptr ? environment->name() : std::string_view();
  }
  // For \begin and \end: whether the environment is one of math.
  bool of_math() const { return math_environment_; }

 private:
  enum class part { backslash, name, character, groups, environment, delimiter, definition };

  // What the name calls for, from where it was fed up to: each part takes what it is fed until it
  // is done.
  std::size_t feed_after_name(const unsigned char* bytes, std::size_t size) {
    switch (part_) {
      case part::character: {
        const std::size_t length = character_length(s_.encoding, bytes, size, ended_);
        if (length == 0) return 0;
        character_ = bytes[0];
        done_ = true;
        return length;
      }
      case part::groups: return part_done<argument_groups>(bytes, size);
      case part::environment: {
        const std::size_t n = part_done<environment_part>(bytes, size);
        if (done_) math_environment_ = is_math_environment(environment());
        return n;
      }
      case part::delimiter: return part_done<delimiter>(bytes, size);
      case part::definition: return part_done<definition>(bytes, size);
      case part::backslash:
      case part::name: break;  // taken by feed()
    }
    return 0;
  }

  template <class Part>
  std::size_t part_done(const unsigned char* bytes, std::size_t size) {
    Part& p = *std::get_if<Part>(&after_name_);
    const std::size_t n = p.feed(bytes, size);
    done_ = p.done();
    return n;
  }

  void after_name() {
    if (name_.empty()) {
      part_ = part::character;
      return;
    }
    kind_ = kind_of(s_, name_.view());
    switch (kind_.role) {
      case command_role::begin:
      case command_role::end:
        after_name_.emplace<environment_part>(s_.encoding);
        part_ = part::environment;
        break;
      case command_role::groups:
        after_name_.emplace<argument_groups>(s_.encoding)
            .configure(kind_.coordinates, kind_.copied_braces, kind_.declares_verbatim);
        part_ = part::groups;
        break;
      case command_role::delimiter:
        after_name_.emplace<delimiter>();
        part_ = part::delimiter;
        break;
      case command_role::definition:
        after_name_.emplace<definition>(s_.encoding, std::string_view(kind_.keyword) == "let");
        part_ = part::definition;
        break;
      case command_role::verbatim:
      case command_role::name_only: done_ = true; break;
    }
  }

  const scanner& s_;
  control_word name_;
  // What the name calls for: made when the name is known.
  std::variant<std::monostate, argument_groups, environment_part, delimiter, definition>
      after_name_;
  part part_ = part::backslash;
  command_kind kind_;
  int character_ = -1;
  bool math_environment_ = false;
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
    const std::string_view verbatim = verbatim_environment(r.s, name);
    if (!verbatim.empty()) {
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

namespace {

// Whether what a control sequence taken whole does needs more of the input: a verbatim argument
// or body, the arguments of an environment, a declaration.
bool needs_input(const control_sequence& cs) {
  if (cs.character() >= 0) return false;
  switch (cs.kind().role) {
    case command_role::verbatim: return true;
    case command_role::begin: return !cs.of_math();
    case command_role::groups: return cs.kind().declares_verbatim;
    default: return false;
  }
}

// What a control sequence taken whole that needs no more input does: it stands between text
// units, and may switch math on or off.
void take_effect(scanner& s, const control_sequence& cs) {
  s.after_construct();
  if (cs.character() >= 0) {
    if (is_math_opener(cs.character())) s.in_math = true;
    if (is_math_closer(cs.character())) s.in_math = false;
    return;
  }
  const command_role role = cs.kind().role;
  if ((role == command_role::begin || role == command_role::end) && cs.of_math()) {
    s.in_math = role == command_role::begin;
  }
}

}  // namespace

void handle_control_sequence(text_run& r) {
  control_sequence cs(r.s);
  if (!r.take_copied(cs)) {  // the input ended inside it
    r.s.after_construct();
    return;
  }
  if (!needs_input(cs)) {
    take_effect(r.s, cs);
    return;
  }
  r.s.after_construct();
  switch (cs.kind().role) {
    case command_role::verbatim: copy_verbatim_argument(r, cs.kind().keyword); break;
    case command_role::begin: begin_environment(r, cs.environment()); break;
    default: declare_verbatim(r.s, cs.kind().keyword, cs.first_brace_group()); break;
  }
}

std::size_t control_sequence_at_hand(scanner& s, const unsigned char* bytes, std::size_t size) {
  control_sequence cs(s);
  const std::size_t length = cs.feed(bytes, size);
  if (!cs.done() || needs_input(cs)) return 0;
  take_effect(s, cs);
  return length;
}

}  // namespace tenmaru
