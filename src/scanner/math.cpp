// Math: between dollar signs, copied unchanged, and the line ends of math, where an empty line
// ends it.
#include "scanner/rules.h"

namespace tenmaru {

namespace {

// After the opening dollar sign: up to and including the next dollar sign, and for display math
// the character after it (in well-formed input the second closing dollar sign), copied without a
// look. Only the dollar sign is looked at: it is never the second byte of a Shift-JIS
// character, and a backslash does not escape it. The machine stops before each line feed, where
// an empty line may end the math.
class inline_math {
 public:
  explicit inline_math(text_encoding encoding) : chars_(encoding) {}
  std::size_t feed(const unsigned char* bytes, std::size_t size) {
    for (std::size_t k = 0; k < size; ++k) {
      switch (state_) {
        case state::first:
          if (bytes[k] == LINE_FEED) return line_end(k);
          display_ = bytes[k] == '$';
          state_ = state::body;
          break;
        case state::body:
          // The bytes of a formula up to the next dollar sign or line feed, at once.
          while (k < size && bytes[k] != '$' && bytes[k] != LINE_FEED) ++k;
          if (k == size) return size;
          if (bytes[k] == LINE_FEED) return line_end(k);
          if (!display_) return finish(k);
          state_ = state::after;
          break;
        case state::after:
          chars_.second_byte(bytes[k]);
          if (!chars_.within()) return finish(k);
          state_ = state::second;
          break;
        case state::second: return finish(k);
      }
    }
    return size;
  }
  bool done() const { return done_ || at_line_end_; }
  // Stopped before a line feed that no empty line follows: takes it and goes on.
  bool at_line_end() const { return at_line_end_; }
  void go_on() {
    at_line_end_ = false;
    if (state_ == state::first) state_ = state::body;
  }

 private:
  enum class state { first, body, after, second };
  std::size_t finish(std::size_t k) {
    done_ = true;
    return k + 1;
  }
  std::size_t line_end(std::size_t k) {
    at_line_end_ = true;
    return k;
  }

  whole_characters chars_;
  state state_ = state::first;
  bool display_ = false;
  bool at_line_end_ = false;
  bool done_ = false;
};

// After a line feed: whether the line that follows holds only blanks (spaces, tabs, carriage
// returns) up to its own line feed, which makes it an empty line.
struct empty_line_ahead {
  int feed(const unsigned char* bytes, std::size_t size) {
    for (std::size_t k = 0; k < size; ++k) {
      const unsigned char c = bytes[k];
      if (c == LINE_FEED) return 1;
      if (c != SPACE && c != TAB && c != '\r') return 0;
    }
    return UNDECIDED;
  }
  int at_end() { return 0; }
};

// With the cursor at a line feed: whether an empty line begins there. TeX stops with an error
// at an empty line in math, so a document that compiles has none: math that seems to run on
// past one was never opened, and is taken to end there.
bool empty_line_at_cursor(text_run& r) {
  empty_line_ahead ahead;
  return r.look(ahead, 1) == 1;
}

}  // namespace

void copy_inline_math(text_run& r) {
  r.s.after_construct();
  r.put('$');
  ++r.i;
  inline_math math(r.s.encoding);
  while (r.take_copied(math) && math.at_line_end() && !empty_line_at_cursor(r)) {
    r.copy(r.here(), 1);
    ++r.i;
    math.go_on();
  }
}

std::size_t inline_math_at_hand(scanner& s, const unsigned char* bytes, std::size_t size) {
  inline_math math(s.encoding);
  const std::size_t length = math.feed(bytes + 1, size - 1);
  if (!math.done() || math.at_line_end()) return 0;
  s.after_construct();
  return 1 + length;
}

void handle_math_line_end(text_run& r) {
  if (empty_line_at_cursor(r)) r.s.in_math = false;
  r.copy(r.here(), 1);
  ++r.i;
}

}  // namespace tenmaru
