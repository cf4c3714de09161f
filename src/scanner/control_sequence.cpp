// Control sequences and environments: what follows a backslash.
#include <string_view>

#include "scanner/scanner.h"

namespace tenmaru {

namespace {

// Environments whose body is math: \begin of one switches math on, \end of one switches it off.
constexpr const char* math_environments[] = {
    "equation",     "equation*", "eqnarray",  "eqnarray*", "math",    "math*", "displaymath",
    "displaymath*", "multline",  "multline*", "gather",    "gather*", "align", "align*",
    "alignat",      "alignat*",  "flalign",   "flalign*",  nullptr,
};

// Box and font commands whose argument is running text, converted like the text around it.
constexpr const char* text_commands[] = {
    "mbox",   "hbox",   "vbox",   "pbox",   "textmc", "textgt", "textbf",
    "textsf", "texttt", "textmd", "textit", "textsl", "textsc", nullptr,
};

// An exact comparison that needs not measure the entry first; a NUL in the name matches no
// entry's end.
bool same_name(const char* entry, std::string_view name) {
  for (std::size_t k = 0; k < name.size(); ++k) {
    if (entry[k] == '\0' || entry[k] != name[k]) return false;
  }
  return entry[name.size()] == '\0';
}

// The first bytes are compared first, which rules most entries out at once.
bool in_table(const char* const* table, std::string_view name) {
  if (name.empty()) return false;
  for (; *table != nullptr; ++table) {
    if ((*table)[0] == name[0] && same_name(*table, name)) return true;
  }
  return false;
}

constexpr std::size_t ENVIRONMENT_NAME_SIZE = 256;

// The name between the braces of \begin{...}, as compared: a name too long for the buffer is
// no math or verbatim environment (none is long), and it is copied whole all the same.
std::string_view comparable_environment_name(std::string_view name) {
  return name.size() < ENVIRONMENT_NAME_SIZE ? name : std::string_view{};
}

// The name between the braces, gathered byte by byte.
class environment_name {
 public:
  void append(int c) {
    if (used_ < ENVIRONMENT_NAME_SIZE - 1) bytes_[used_] = static_cast<char>(c);
    ++used_;
  }
  // (A name that did not fit is as long as the buffer here, and so compares as nothing.)
  std::string_view view() const {
    return comparable_environment_name(std::string_view(bytes_, std::min(used_, sizeof bytes_)));
  }

 private:
  char bytes_[ENVIRONMENT_NAME_SIZE] = {};
  std::size_t used_ = 0;
};

// The spaces and argument groups after a command, taken byte by byte: only spaces count before
// and between groups (a tab or a line feed ends them), a group counts only its own kind of
// bracket (a backslash escapes nothing), and a lead byte takes its second byte along. step()
// says whether a byte belongs to them; the first byte that does not is left alone.
class argument_groups {
 public:
  explicit argument_groups(bool pairs) : pairs_(pairs) {}

  bool between() const { return close_ == 0; }
  // Inside a group, and not before the second byte of a character.
  bool inside() const { return close_ != 0 && !second_byte_; }

  bool step(int c) {
    if (second_byte_) {
      second_byte_ = false;
      return true;
    }
    if (close_ == 0) {  // between groups
      if (c == ' ') return true;
      if (c != '[' && c != '{') return false;
      open_ = c;
      close_ = c == '[' ? ']' : '}';
      depth_ = 1;
      return true;
    }
    if (c == open_) {
      ++depth_;
    } else if (c == close_) {
      if (--depth_ == 0) close_ = 0;
    } else if (pairs_ && is_lead_byte(c)) {
      second_byte_ = true;
    }
    return true;
  }

 private:
  bool pairs_;
  int open_ = 0;
  int close_ = 0;  // the closing byte of the open group; 0 between groups
  int depth_ = 0;
  bool second_byte_ = false;
};

// Appends whole characters to the command text (and to `name`, when given) up to and including
// the byte `stop`; false when the input ends first.
bool gather_until(const scanner& s, input_stream& in, command_text& text, int stop,
                  environment_name* name) {
  for (;;) {
    in.release();
    const int c = in.read();
    if (c == END_OF_INPUT) return false;
    text.append(c);
    if (c == stop) return true;
    if (name != nullptr) name->append(c);
    if (!takes_second_byte(s, c)) continue;
    const int t = in.read();
    if (t == END_OF_INPUT) continue;
    text.append(t);
    if (name != nullptr) name->append(t);
  }
}

}  // namespace

int is_math_environment(std::string_view name) { return in_table(math_environments, name); }

// The first bytes of the box and font commands: most names are ruled out by them at once.
constexpr byte_set first_bytes_of(const char* const* table) {
  byte_set set{};
  for (; *table != nullptr; ++table) set.has[static_cast<unsigned char>((*table)[0])] = true;
  return set;
}

constexpr byte_set text_command_starts = first_bytes_of(text_commands);

int is_text_command(const scanner& s, std::string_view name) {
  if (name.empty()) return 0;
  if (text_command_starts.has[static_cast<unsigned char>(name[0])] &&
      in_table(text_commands, name)) {
    return 1;
  }
  for (const auto& extra : s.extra_text_commands) {
    if (name == extra) return 1;
  }
  return 0;
}

namespace {

// What a control sequence does with what follows its name.
enum class command_role {
  verbatim,  // \verb and the like (keep_verbatim): a delimited argument copied unchanged
  begin,     // \begin and \end: the environment name may switch math on or off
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

// What a control sequence does to in_math: 1 or 0 when it switches math on or off, -1 when it
// leaves it alone. A single-character one does by its character, \[ \( \] \) ...
int math_switch_of_character(int c) { return is_math_opener(c) ? 1 : is_math_closer(c) ? 0 : -1; }
// ... and \begin{NAME} and \end{NAME} do when NAME is a math environment.
int math_switch_of_environment(command_role role, bool math_environment) {
  if (!math_environment) return -1;
  return role == command_role::begin ? 1 : 0;
}

// After the text of a control sequence: math is switched, and with keep_verbatim the body of
// the verbatim environment it begins is copied.
void take_effect(scanner& s, input_stream& in, output_stream& out, int sets_math,
                 const char* verbatim) {
  if (sets_math >= 0) s.in_math = sets_math;
  if (verbatim != nullptr) copy_verbatim_body(s, in, out, verbatim);
}

// The same rules on the bytes at hand. Each function says how many of the `size` bytes at
// `bytes` its part of the construct takes, or -1 when they do not settle it: the input goes on
// past them, or one of the bytes in `stops` comes first (a byte that the reader translates, or
// one that the caller does not take at hand). The reader then takes the construct, one byte at
// a time.

// ASCII letters: no delimiter, lead byte or stop is one of them.
constexpr byte_set make_ascii_letters() {
  byte_set set{};
  for (int c = 0; c < 256; ++c) set.has[c] = is_ascii_alnum(c) && !(c >= '0' && c <= '9');
  return set;
}
constexpr byte_set ASCII_LETTERS = make_ascii_letters();

// The bytes that change nothing inside a group: printable ASCII but the brackets, and the tab.
// No stop is one of them.
constexpr byte_set make_passed_in_group() {
  byte_set set{};
  for (int c = 0x20; c < 0x7F; ++c) set.has[c] = c != '[' && c != ']' && c != '{' && c != '}';
  set.has[0x09] = true;  // the tab
  return set;
}
constexpr byte_set PASSED_IN_GROUP = make_passed_in_group();

// The name after the backslash: the bytes before the first delimiter.
std::ptrdiff_t name_length_at(const scanner& s, const unsigned char* bytes, std::size_t size,
                              const byte_set& stops) {
  const bool pairs = s.encoding == text_encoding::shift_jis;
  std::size_t i = 0;
  while (i < size && ASCII_LETTERS.has[bytes[i]]) ++i;  // most names, at once
  for (; i < size; ++i) {
    const unsigned char c = bytes[i];
    if (stops.has[c]) return -1;
    if (is_name_delimiter(c)) return static_cast<std::ptrdiff_t>(i);
    if (pairs && is_lead_byte(c)) {
      if (i + 1 == size || stops.has[bytes[i + 1]]) return -1;
      ++i;
    }
  }
  return -1;
}

// Whole characters up to and including the byte `stop` (as gather_until takes them).
std::ptrdiff_t length_until_at(const scanner& s, const unsigned char* bytes, std::size_t size,
                               const byte_set& stops, unsigned char stop) {
  for (std::size_t i = 0; i < size; ++i) {
    const unsigned char c = bytes[i];
    if (stops.has[c]) return -1;
    if (c == stop) return static_cast<std::ptrdiff_t>(i + 1);
    if (takes_second_byte(s, c)) {
      if (i + 1 == size || stops.has[bytes[i + 1]]) return -1;
      ++i;
    }
  }
  return -1;
}

// The spaces and argument groups after a command, up to the first byte that is none of them.
std::ptrdiff_t argument_groups_length_at(const scanner& s, const unsigned char* bytes,
                                         std::size_t size, const byte_set& stops) {
  argument_groups groups(s.encoding == text_encoding::shift_jis);
  for (std::size_t i = 0; i < size; ++i) {
    const unsigned char c = bytes[i];
    // Between groups whatever a translated byte stands for ends them (a line feed, a carriage
    // return, a Ctrl-Z or the end of the input), as a line feed does; within a group the reader
    // takes it.
    if (stops.has[c]) return groups.between() ? static_cast<std::ptrdiff_t>(i) : -1;
    if (!groups.step(c)) return static_cast<std::ptrdiff_t>(i);
    if (groups.inside()) {
      while (i + 1 < size && PASSED_IN_GROUP.has[bytes[i + 1]]) ++i;
    }
  }
  return -1;
}

}  // namespace

bool measure_control_sequence(const scanner& s, const unsigned char* bytes, std::size_t size,
                              const byte_set& stops, control_sequence_at_hand& cs) {
  const std::ptrdiff_t name_length = name_length_at(s, bytes, size, stops);
  if (name_length < 0) return false;
  if (name_length == 0) {
    // A single-character control sequence: \\ \, \$ \{ \[ and the like. Its second character
    // is not seen by the scanner.
    cs.length = 1;
    cs.sets_math = math_switch_of_character(bytes[0]);
    cs.verbatim = nullptr;
    return true;
  }
  const auto name_size = static_cast<std::size_t>(name_length);
  const std::string_view name =
      command_text::holds(name_size)
          ? std::string_view(reinterpret_cast<const char*>(bytes), name_size)
          : std::string_view{};
  const command_role role = role_of(s, name);
  std::size_t length = name_size;
  bool math = false;
  const char* verbatim = nullptr;
  switch (role) {
    case command_role::verbatim: return false;
    case command_role::name_only: break;
    case command_role::groups: {
      const std::ptrdiff_t groups =
          argument_groups_length_at(s, bytes + length, size - length, stops);
      if (groups < 0) return false;
      length += static_cast<std::size_t>(groups);
      break;
    }
    case command_role::begin:
    case command_role::end: {
      const std::ptrdiff_t before = length_until_at(s, bytes + length, size - length, stops, '{');
      if (before < 0) return false;
      length += static_cast<std::size_t>(before);
      const std::ptrdiff_t inside = length_until_at(s, bytes + length, size - length, stops, '}');
      if (inside < 0) return false;
      const auto name_start = reinterpret_cast<const char*>(bytes + length);
      length += static_cast<std::size_t>(inside);
      const std::string_view environment = comparable_environment_name(
          std::string_view(name_start, static_cast<std::size_t>(inside) - 1));  // without '}'

      math = is_math_environment(environment) != 0;
      if (role == command_role::begin && s.keep_verbatim)
        verbatim = verbatim_environment(environment);
      break;
    }
  }
  cs.length = length;
  cs.sets_math = math_switch_of_environment(role, math);
  cs.verbatim = verbatim;
  return true;
}

namespace {

// Most control sequences are whole among the bytes at hand: they are copied from there in one
// piece, without a byte going through the reader or the command text. False, with nothing read
// or written, when the bytes at hand do not settle the construct.
bool copy_control_sequence_at_hand(scanner& s, input_stream& in, output_stream& out) {
  std::size_t size = 0;
  const unsigned char* bytes = in.peek_raw(size);
  control_sequence_at_hand cs;
  if (!measure_control_sequence(s, bytes, size, translated_by(in), cs)) return false;
  out.put('\\');
  out.write(bytes, cs.length);
  in.skip_raw(cs.length);
  take_effect(s, in, out, cs.sets_math, cs.verbatim);
  return true;
}

}  // namespace

int handle_control_sequence(scanner& s, input_stream& in, output_stream& out) {
  if (copy_control_sequence_at_hand(s, in, out)) return 0;

  command_text& text = s.command_buffer;
  text.start(out);
  out.put('\\');

  const auto append_to_text = [&text](const unsigned char* bytes, std::size_t size) {
    text.append(bytes, size);
  };
  stream_pos p = 0;
  int c = 0;
  for (;;) {
    take_while(
        s, in, true, [](unsigned char b) { return !is_name_delimiter(b); }, append_to_text);
    in.release();
    p = in.tell();
    c = in.read();
    if (is_name_delimiter(c)) break;
    if (c == END_OF_INPUT) {
      text.write_out();
      return 0;
    }
    text.append(c);
    append_second_byte(s, in, text, c);
  }

  // A single-character control sequence: \\ \, \$ \{ \[ and the like. Its second character is
  // not seen by the scanner.
  if (text.empty()) {
    out.put(c);
    take_effect(s, in, out, math_switch_of_character(c), nullptr);
    return 0;
  }

  in.seek(p);  // the delimiter is read again
  const std::string_view name = text.name();
  const command_role role = role_of(s, name);
  switch (role) {
    case command_role::verbatim: return copy_verbatim_argument(s, in, out, name);
    case command_role::begin:
    case command_role::end: {
      const char* verbatim = nullptr;
      const bool math =
          read_environment(s, in, out, role == command_role::begin ? &verbatim : nullptr) != 0;
      take_effect(s, in, out, math_switch_of_environment(role, math), verbatim);
      return 0;
    }
    case command_role::name_only: text.write_out(); return 0;
    case command_role::groups: break;
  }
  return copy_argument_groups(s, in, out);
}

int read_environment(scanner& s, input_stream& in, output_stream&, const char** verbatim) {
  command_text& text = s.command_buffer;
  // Whatever stands before the brace (spaces, an optional argument) is copied along; only what
  // stands between the braces is the name.
  environment_name name;
  const bool whole =
      gather_until(s, in, text, '{', nullptr) && gather_until(s, in, text, '}', &name);
  text.write_out();
  if (!whole) return 0;
  if (verbatim != nullptr && s.keep_verbatim) *verbatim = verbatim_environment(name.view());
  return is_math_environment(name.view());
}

int copy_argument_groups(scanner& s, input_stream& in, output_stream&) {
  command_text& text = s.command_buffer;
  argument_groups groups(s.encoding == text_encoding::shift_jis);
  const auto append_to_text = [&text](const unsigned char* bytes, std::size_t size) {
    text.append(bytes, size);
  };
  for (;;) {
    // What is buffered goes in stretches; a byte the reader translates, and the end of the
    // input, come through the reader one at a time.
    take_while(
        s, in, false, [&groups](unsigned char b) { return groups.step(b); }, append_to_text);
    in.release();
    const stream_pos p = in.tell();
    const int c = in.read();
    if (c == END_OF_INPUT) break;
    if (!groups.step(c)) {
      in.seek(p);  // the byte after the groups is the scanner's
      break;
    }
    text.append(c);
  }
  text.write_out();
  return 0;
}

}  // namespace tenmaru
