#include "stream/text_mode_source.h"

#include <algorithm>
#include <cstring>

namespace tenmaru {

namespace {

constexpr unsigned char CARRIAGE_RETURN = 0x0D;
constexpr unsigned char LINE_FEED = 0x0A;
constexpr unsigned char CTRL_Z = 0x1A;

// The first byte of `bytes` that text mode may translate, or their end.
const unsigned char* first_special(const unsigned char* bytes, std::size_t size) {
  const void* cr = std::memchr(bytes, CARRIAGE_RETURN, size);
  const std::size_t before = cr == nullptr ? size : static_cast<const unsigned char*>(cr) - bytes;
  const void* z = std::memchr(bytes, CTRL_Z, before);
  return z != nullptr ? static_cast<const unsigned char*>(z) : bytes + before;
}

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
    const std::size_t limit = std::min(avail, size - n);
    const std::size_t plain = static_cast<std::size_t>(first_special(p, limit) - p);
    std::memcpy(into + n, p, plain);
    n += plain;
    stored_.skip(plain);
    if (plain < limit) {
      if (p[plain] == CARRIAGE_RETURN && plain + 1 < avail && p[plain + 1] == LINE_FEED) {
        into[n++] = LINE_FEED;  // the common case, whole at hand
        stored_.skip(2);
        continue;
      }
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
