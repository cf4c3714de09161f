#include "stream/text_mode_source.h"

#include <algorithm>
#include <cstring>

namespace tenmaru {

namespace {

constexpr unsigned char CARRIAGE_RETURN = 0x0D;
constexpr unsigned char LINE_FEED = 0x0A;
constexpr unsigned char CTRL_Z = 0x1A;

}  // namespace

text_mode_source::text_mode_source(input_stream& stored) : stored_(stored) {
  checkpoints_.push_back({0, stored_.tell()});
}

std::ptrdiff_t text_mode_source::read(unsigned char* into, std::size_t size) {
  if (checkpoints_.back().delivered != delivered_) {
    checkpoints_.push_back({delivered_, stored_.tell()});
  }
  std::size_t n = 0;
  while (n < size && (end_ < 0 || stored_.tell() < end_)) {
    std::size_t avail = 0;
    const unsigned char* p = stored_.peek(avail);
    if (avail == 0) break;
    // The stored bytes are delivered as they are up to the next CR or Ctrl-Z; a CR LF pair at
    // hand is the common case, taken here; anything else goes the slow way.
    const std::size_t limit = std::min(avail, size - n);
    const auto* z = static_cast<const unsigned char*>(std::memchr(p, CTRL_Z, limit));
    const std::size_t plain_end = z == nullptr ? limit : static_cast<std::size_t>(z - p);
    std::size_t k = 0;
    for (;;) {
      const std::size_t room_end = std::min(plain_end, k + (size - n));
      if (k >= room_end) break;
      const auto* cr =
          static_cast<const unsigned char*>(std::memchr(p + k, CARRIAGE_RETURN, room_end - k));
      const std::size_t stop = cr == nullptr ? room_end : static_cast<std::size_t>(cr - p);
      std::memcpy(into + n, p + k, stop - k);
      n += stop - k;
      k = stop;
      if (cr == nullptr || k + 1 >= avail || p[k + 1] != LINE_FEED || n == size) break;
      into[n++] = LINE_FEED;
      k += 2;
    }
    stored_.skip(k);
    if (n < size && k < avail && (p[k] == CARRIAGE_RETURN || p[k] == CTRL_Z)) {
      const int c = translate_special();
      if (c == END_OF_INPUT) break;
      into[n++] = static_cast<unsigned char>(c);
    }
  }
  if (stored_.failed()) return -1;
  delivered_ += static_cast<stream_pos>(n);
  return static_cast<std::ptrdiff_t>(n);
}

// At a CR or a Ctrl-Z: what it delivers, with the bytes it takes passed over.
int text_mode_source::translate_special() {
  const stream_pos at = stored_.tell();
  const int c = stored_.read();
  if (c == CARRIAGE_RETURN) {
    if (stored_.read() == LINE_FEED) return LINE_FEED;
    stored_.seek(at + 1);  // a lone CR
    return c;
  }
  if (at >= ordinary_ctrl_z_until_ && ctrl_z_run_reaches_end()) {
    end_ = at;
    return END_OF_INPUT;
  }
  stored_.seek(at + 1);
  return c;
}

// After the first Ctrl-Z of a run: whether nothing but Ctrl-Z follows to the end. The answer for
// a run with text after it is kept, so that a long run is looked at once.
bool text_mode_source::ctrl_z_run_reaches_end() {
  int c = 0;
  do {
    c = stored_.read();
  } while (c == CTRL_Z);
  if (c == END_OF_INPUT) return !stored_.failed();
  ordinary_ctrl_z_until_ = stored_.tell() - 1;
  return false;
}

bool text_mode_source::seek(stream_pos offset) {
  auto after = std::upper_bound(
      checkpoints_.begin(), checkpoints_.end(), offset,
      [](stream_pos pos, const checkpoint& point) { return pos < point.delivered; });
  if (after == checkpoints_.begin()) return false;  // released already
  const checkpoint start = *(after - 1);
  stored_.seek(start.stored);
  delivered_ = start.delivered;
  unsigned char scratch[4096];
  while (delivered_ < offset) {
    const auto want = static_cast<std::size_t>(
        std::min<stream_pos>(offset - delivered_, static_cast<stream_pos>(sizeof scratch)));
    if (read(scratch, want) <= 0) return false;
  }
  return true;
}

void text_mode_source::release(stream_pos offset) {
  // Where everything delivered is released, where the stored bytes are now is such a point.
  if (offset == delivered_) checkpoints_.push_back({delivered_, stored_.tell()});
  auto after = std::upper_bound(
      checkpoints_.begin(), checkpoints_.end(), offset,
      [](stream_pos pos, const checkpoint& point) { return pos < point.delivered; });
  if (after - checkpoints_.begin() < 2) return;
  checkpoints_.erase(checkpoints_.begin(), after - 1);
  stored_.release_before(checkpoints_.front().stored);
}

}  // namespace tenmaru
