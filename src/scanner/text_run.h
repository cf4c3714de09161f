// The conversion at work on the bytes the reader has at hand, and the two ways a construct is
// read from there: taken (copied or dropped), or looked at and left. Each construct is a small
// machine fed the bytes that follow, which says how many of them belong to it (take) or what
// they decide (look); text_run::take() and text_run::look() run a machine over the bytes at hand
// and on across the reader's refills, so that a construct of any length streams through in
// bounded memory, and the rule itself is written once, in its machine.
#pragma once

#include <cstddef>

#include "scanner/scanner.h"

namespace tenmaru {

inline constexpr unsigned char SPACE = 0x20;
inline constexpr unsigned char TAB = 0x09;
inline constexpr unsigned char LINE_FEED = 0x0A;

// Spaces and tabs: what stands before and between argument groups, and what goes with a mark
// that is written in the style (a line feed ends them).
constexpr bool is_blank(unsigned char c) { return c == SPACE || c == TAB; }
constexpr bool is_blank_after_mark(unsigned char c) { return is_blank(c); }

// What a machine that is looked at returns before the bytes it was fed decide anything.
inline constexpr int UNDECIDED = -1;

// The conversion at work on the bytes the reader has at hand: the fast loop and the handlers take
// bytes from p[i] on and store what they write at `o`, in the free part of the writer's buffer.
class text_run {
 public:
  // Room enough for what a handler stores before it looks at the room again.
  static constexpr std::size_t UNIT_ROOM = 64;

  text_run(scanner& scanner_state, input_stream& input, output_stream& output)
      : s(scanner_state), in(input), out(output) {
    open_input();
    open_output();
  }

  scanner& s;
  input_stream& in;
  output_stream& out;

  const unsigned char* p = nullptr;  // the bytes at hand
  std::size_t i = 0;                 // the next one to take
  std::size_t size = 0;
  unsigned char* o = nullptr;  // where the next byte written is stored
  unsigned char* o_end = nullptr;

  std::size_t left() const { return size - i; }
  const unsigned char* here() const { return p + i; }
  std::size_t room() const { return static_cast<std::size_t>(o_end - o); }

  // The next byte, taken; END_OF_INPUT at the end.
  int take_byte() {
    if (left() == 0 && !refill()) return END_OF_INPUT;
    return p[i++];
  }

  // Writing. A byte that is no line feed, a mark, spaces, or bytes as they stand (line feeds
  // written as the writer writes them).
  void put(unsigned char c) {
    if (room() < UNIT_ROOM) renew_room();
    *o++ = c;
  }
  void put_mark(mark m) {
    if (room() < UNIT_ROOM) renew_room();
    const encoded_mark& bytes = mark_bytes(s.encoding, m);
    for (std::size_t k = 0; k < bytes.size; ++k) *o++ = bytes.bytes[k];
  }
  void put_spaces(long long count);
  void copy(const unsigned char* bytes, std::size_t count) {
    if (2 * count <= room()) {
      o = out.store(o, bytes, count);
      return;
    }
    copy_many(bytes, count);
  }
  void renew_room() {
    out.stored_up_to(o);
    open_output();
  }

  // Tells the listener, with the writer up to date as it expects.
  template <class Tell>
  void tell(Tell told) {
    out.stored_up_to(o);
    told(*s.changes, out);
    open_output();
  }

  // Runs `m` over the bytes from the cursor on and takes those it accepts, handing each stretch
  // to `taken`, reading on where the bytes at hand end. A machine may leave the last few bytes
  // it was fed undecided (the start of a character whose end is not at hand): they are fed
  // again with the bytes after them, or, at the end of the input, after its end_of_input().
  // False when the input ends first.
  template <class Machine, class Taken>
  bool take(Machine& m, Taken taken) {
    for (;;) {
      const std::size_t n = m.feed(here(), left());
      taken(here(), n);
      i += n;
      if (m.done()) return true;
      if (!more(left())) {
        if constexpr (requires { m.end_of_input(); }) {
          if (left() == 0) return false;
          m.end_of_input();
          const std::size_t last = m.feed(here(), left());
          taken(here(), last);
          i += last;
          return m.done();
        }
        return false;
      }
    }
  }
  template <class Machine>
  bool take_copied(Machine& m) {
    return take(m, [this](const unsigned char* bytes, std::size_t n) { copy(bytes, n); });
  }

  // Runs `m` over the bytes from the cursor on (or from `ahead` of them on, which are at hand)
  // until it decides, and leaves them where they are: what it reads past the bytes at hand is
  // read again later.
  template <class Machine>
  int look(Machine& m, std::size_t ahead = 0) {
    const int decided = m.feed(here() + ahead, left() - ahead);
    return decided != UNDECIDED ? decided : look_further(m);
  }

  // Up to `count` (at most 4) bytes from the cursor on, left where they are; fewer only at the
  // end of the input. They are at hand, or gathered in `scratch`.
  const unsigned char* ahead(std::size_t count, unsigned char* scratch, std::size_t& got) {
    if (left() >= count) {
      got = count;
      return here();
    }
    got = gather_ahead(scratch, count);
    return scratch;
  }

  // The bytes at hand are all taken: hands over what is written and reads on. False at the end
  // of the input.
  bool refill() { return more(0); }
  // The bytes at hand are taken but for the last `keep` of them: reads on, and is false when no
  // byte follows those.
  bool more(std::size_t keep) {
    i = size - keep;
    close();
    in.release();
    p = in.peek(size, keep + 1);
    i = 0;
    return size > keep;
  }
  // Hands the reader and the writer what was taken and written.
  void close() {
    out.stored_up_to(o);
    in.skip(i);
    i = 0;
    size = 0;
    open_output();
  }

 private:
  void copy_many(const unsigned char* bytes, std::size_t count);
  std::size_t gather_ahead(unsigned char* into, std::size_t count);

  void open_input() {
    p = in.peek(size);
    i = 0;
  }
  void open_output() {
    std::size_t free = 0;
    o = out.lend(free);
    o_end = o + free;
  }

  template <class Machine>
  int look_further(Machine& m) {
    in.skip(i);
    const stream_pos back = in.tell();
    in.skip(left());
    int decided = UNDECIDED;
    for (;;) {
      std::size_t n = 0;
      const unsigned char* bytes = in.peek(n);
      if (n == 0) {
        decided = m.at_end();
        break;
      }
      decided = m.feed(bytes, n);
      if (decided != UNDECIDED) break;
      in.skip(n);
    }
    in.seek(back);
    open_input();
    return decided;
  }
};

}  // namespace tenmaru
