// The out-of-line parts of the conversion at work on the bytes at hand.
#include "scanner/text_run.h"

#include <algorithm>

namespace tenmaru {

// A run shorter than UNIT_ROOM fits after one room check; a longer one is filled in chunks of the
// room, renewing it whenever less than UNIT_ROOM is left.
void text_run::put_spaces(long long count) {
  if (count < static_cast<long long>(UNIT_ROOM)) {
    if (room() < UNIT_ROOM) renew_room();
    for (; count > 0; --count) *o++ = SPACE;
    return;
  }
  while (count > 0) {
    if (room() < UNIT_ROOM) renew_room();
    const auto n = static_cast<std::size_t>(std::min<long long>(count, room()));
    std::fill(o, o + n, SPACE);
    o += n;
    count -= static_cast<long long>(n);
  }
}

// Hands over what is stored, writes the bytes through the writer itself, then borrows fresh room,
// so the old `o` and `o_end` no longer hold.
void text_run::copy_many(const unsigned char* bytes, std::size_t count) {
  out.stored_up_to(o);
  out.write(bytes, count);
  open_output();
}

namespace {

// Collects up to a number of bytes.
struct collector {
  unsigned char* into;
  std::size_t wanted;
  std::size_t got = 0;
  // UNDECIDED until `wanted` bytes are in, so look() reads on across refills; at_end() then yields
  // the shorter count.
  int feed(const unsigned char* bytes, std::size_t size) {
    while (got < wanted && size > 0) {
      into[got++] = *bytes++;
      --size;
    }
    return got == wanted ? static_cast<int>(got) : UNDECIDED;
  }
  int at_end() { return static_cast<int>(got); }
};

}  // namespace

std::size_t text_run::gather_ahead(unsigned char* into, std::size_t count) {
  collector bytes{into, count};
  return static_cast<std::size_t>(look(bytes));
}

}  // namespace tenmaru
