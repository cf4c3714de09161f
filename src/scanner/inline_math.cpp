// Inline and display math between dollar signs, copied unchanged.
#include "scanner/rules.h"

namespace tenmaru {

namespace {

// After the opening dollar sign: up to and including the next dollar sign, and for display math
// the character after it (in well-formed input the second closing dollar sign), copied without a
// look. Only the dollar sign is looked at: it is never the second byte of a Shift-JIS
// character, and a backslash does not escape it.
class inline_math {
 public:
  explicit inline_math(text_encoding encoding) : chars_(encoding) {}
  std::size_t feed(const unsigned char* bytes, std::size_t size) {
    for (std::size_t k = 0; k < size; ++k) {
      const unsigned char c = bytes[k];
      switch (state_) {
        case state::first:
          display_ = c == '$';
          state_ = state::body;
          break;
        case state::body:
          if (c != '$') break;
          if (!display_) return finish(k);
          state_ = state::after;
          break;
        case state::after:
          chars_.second_byte(c);
          if (!chars_.within()) return finish(k);
          state_ = state::second;
          break;
        case state::second: return finish(k);
      }
    }
    return size;
  }
  bool done() const { return done_; }

 private:
  enum class state { first, body, after, second };
  std::size_t finish(std::size_t k) {
    done_ = true;
    return k + 1;
  }

  whole_characters chars_;
  state state_ = state::first;
  bool display_ = false;
  bool done_ = false;
};

}  // namespace

void copy_inline_math(text_run& r) {
  r.put('$');
  ++r.i;
  inline_math math(r.s.encoding);
  r.take_copied(math);
}

}  // namespace tenmaru
