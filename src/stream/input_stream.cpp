#include "stream/input_stream.h"

#include <algorithm>
#include <cassert>
#include <cstring>

namespace tenmaru {

input_stream::input_stream(byte_source& source, std::size_t block_size)
    : source_(source), block_size_(std::max<std::size_t>(block_size, 1)) {
  buffer_.resize(2 * block_size_);
}

void input_stream::seek_outside(stream_pos pos) {
  // The bytes there were dropped. A seekable source reads them again; a source that cannot seek
  // kept everything from the anchor, so only a seek before the anchor (a broken promise) gets here.
  assert(source_.seekable());
  if (!source_.seekable()) {
    failed_ = true;
    cursor_ = end_;
    return;
  }
  base_ = pos;
  cursor_ = end_ = 0;
}

// Reads the next block of the source behind the buffered bytes; false at the end of the source
// or after a read error.
bool input_stream::fill() {
  if (failed_) return false;
  const stream_pos wanted = base_ + static_cast<stream_pos>(end_);
  if (source_end_ >= 0 && wanted >= source_end_) return false;
  make_room();
  if (source_pos_ != wanted) {
    if (!source_.seekable() || !source_.seek(wanted)) {
      failed_ = true;
      return false;
    }
    source_pos_ = wanted;
  }
  const std::ptrdiff_t got = source_.read(buffer_.data() + end_, block_size_);
  if (got < 0) {
    failed_ = true;
    return false;
  }
  if (got == 0) {
    source_end_ = wanted;
    return false;
  }
  end_ += static_cast<std::size_t>(got);
  source_pos_ += got;
  return true;
}

// Makes space for one more block. Bytes before the anchor (and before the cursor) are dropped
// when that frees at least as much as it moves, so that the moving costs amortised constant time
// per byte; otherwise the buffer grows. A seekable source never keeps more than MAX_LOOKBEHIND
// behind the cursor: what a seek needs from further back is read again.
void input_stream::make_room() {
  if (buffer_.size() - end_ >= block_size_) return;
  const stream_pos here = tell();
  stream_pos keep = std::max(std::min(anchor_, here), base_);
  source_.release(std::min(anchor_, here));
  if (source_.seekable() && here - keep > MAX_LOOKBEHIND) keep = here;
  const auto drop = static_cast<std::size_t>(keep - base_);
  const std::size_t kept = end_ - drop;
  if (drop > 0 && drop >= kept) {
    std::memmove(buffer_.data(), buffer_.data() + drop, kept);
    base_ = keep;
    cursor_ -= drop;
    end_ = kept;
  }
  if (buffer_.size() - end_ < block_size_) {
    buffer_.resize(std::max(2 * buffer_.size(), end_ + block_size_));
  }
}

}  // namespace tenmaru
