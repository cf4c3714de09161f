// Code kept as code: with keep_verbatim, the bodies of verbatim environments and the delimited
// arguments of \verb, \verb* and \lstinline are copied byte for byte. Characters are read whole,
// so a second byte never ends an argument or starts an \end.
#include <string>
#include <string_view>

#include "scanner/rules.h"

namespace tenmaru {

namespace {

constexpr keyword_table verbatim_environments{{"verbatim", "verbatim*", "Verbatim", "Verbatim*",
                                               "BVerbatim", "LVerbatim", "lstlisting", "minted",
                                               "comment", nullptr}};

// From the end of \begin{NAME} up to and including the exact text \end{NAME}. The text to find
// begins with its only backslash, so a failed partial match can only start again at a backslash.
class verbatim_body {
 public:
  verbatim_body(text_encoding encoding, std::string_view name)
      : chars_(encoding), end_("\\end{" + std::string(name) + "}") {}
  std::size_t feed(const unsigned char* bytes, std::size_t size) {
    for (std::size_t k = 0; k < size; ++k) {
      const unsigned char c = bytes[k];
      if (chars_.second_byte(c) || chars_.within()) {
        matched_ = 0;
      } else if (c == static_cast<unsigned char>(end_[matched_])) {
        if (++matched_ == end_.size()) {
          done_ = true;
          return k + 1;
        }
      } else {
        matched_ = c == '\\' ? 1 : 0;
      }
    }
    return size;
  }
  bool done() const { return done_; }

 private:
  whole_characters chars_;
  std::string end_;
  std::size_t matched_ = 0;
  bool done_ = false;
};

// One character, a byte or a lead byte with its second byte.
struct character {
  unsigned char bytes[2] = {};
  std::size_t size = 0;
  bool is(unsigned char c) const { return size == 1 && bytes[0] == c; }
  bool operator==(const character&) const = default;
};

// After the name of \verb, \verb* or \lstinline: the delimiter (after a '*' for \verb*;
// \lstinline may have an optional [...] group first and also takes {...} as the pair), and the
// argument up to the next delimiter on the same line, or to the end of the line.
class verbatim_argument {
 public:
  verbatim_argument(text_encoding encoding, std::string_view command)
      : pairs_(encoding == text_encoding::shift_jis),
        verb_(command == "verb"),
        lstinline_(command == "lstinline") {}
  std::size_t feed(const unsigned char* bytes, std::size_t size) {
    for (std::size_t k = 0; k < size; ++k) {
      if (!assemble(bytes[k])) continue;
      if (step()) {
        done_ = true;
        return k + 1;
      }
    }
    return size;
  }
  bool done() const { return done_; }

 private:
  enum class state { start, option, open, body };

  // True when `ch_` holds a whole character.
  bool assemble(unsigned char c) {
    if (ch_.size == 1 && pairs_ && is_lead_byte(ch_.bytes[0]) && !whole_) {
      ch_.bytes[1] = c;
      ch_.size = 2;
      whole_ = true;
      return true;
    }
    ch_ = character{{c}, 1};
    whole_ = !(pairs_ && is_lead_byte(c));
    return whole_;
  }

  // Takes the whole character in `ch_`; true when the argument ends with it.
  bool step() {
    switch (state_) {
      case state::start:
        if (verb_ && ch_.is('*')) {
          state_ = state::open;
          return false;
        }
        if (lstinline_ && ch_.is('[')) {
          state_ = state::option;
          depth_ = 1;
          return false;
        }
        [[fallthrough]];
      case state::open:
        if (ch_.is(LINE_FEED)) return true;
        close_ = lstinline_ && ch_.is('{') ? character{{'}'}, 1} : ch_;
        state_ = state::body;
        return false;
      case state::option:
        if (ch_.is('[')) ++depth_;
        if (ch_.is(']') && --depth_ == 0) state_ = state::open;
        return false;
      case state::body: return ch_ == close_ || ch_.is(LINE_FEED);
    }
    return false;
  }

  bool pairs_;
  bool verb_;
  bool lstinline_;
  state state_ = state::start;
  character ch_;
  bool whole_ = true;
  character close_;
  int depth_ = 0;
  bool done_ = false;
};

}  // namespace

std::string_view verbatim_environment(const scanner& s, std::string_view name) {
  if (const char* entry = verbatim_environments.find(name)) return entry;
  for (const auto& declared : s.declared_verbatim) {
    if (name == declared) return declared;
  }
  return {};
}

void declare_verbatim(scanner& s, std::string_view command, std::string_view first_group) {
  if (first_group.empty()) return;
  if (command == "MakeShortVerb" || command == "DeleteShortVerb") {
    if (first_group.front() == '\\') first_group.remove_prefix(1);
    if (first_group.size() == 1) {
      s.short_verbatim[static_cast<unsigned char>(first_group.front())] =
          command == "MakeShortVerb";
    }
    return;
  }
  std::string name(first_group);
  if (command == "newminted") name += "code";
  s.declared_verbatim.push_back(std::move(name));
}

void copy_short_verbatim(text_run& r) { copy_verbatim_argument(r, "verb"); }

void copy_verbatim_body(text_run& r, std::string_view environment) {
  verbatim_body body(r.s.encoding, environment);
  r.take_copied(body);
}

void copy_verbatim_argument(text_run& r, std::string_view command) {
  verbatim_argument argument(r.s.encoding, command);
  r.take_copied(argument);
}

}  // namespace tenmaru
