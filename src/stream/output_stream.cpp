/*
 * Gathers bytes in one block and passes each full block to the sink through write_buffer(), which
 * may swap in another block of the same size. Every path that writes a line feed goes through
 * store_line_feed(), so the mode applies alike to put(), write() and lent storage.
 */
#include "stream/output_stream.h"

#include <algorithm>
#include <cstring>

namespace tenmaru {

output_stream::output_stream(byte_sink& sink, line_end_mode mode, std::size_t block_size)
    : sink_(sink), mode_(mode), buffer_(std::max<std::size_t>(block_size, 2)) {}

void output_stream::put_line_feed() {
  // A line feed can take 2 bytes, and the block is written out first when fewer are free.
  if (buffer_.size() - used_ < 2) write_block();
  stored_up_to(store_line_feed(buffer_.data() + used_));
}

unsigned char* output_stream::store_many(unsigned char* o, const unsigned char* bytes,
                                         std::size_t size) const {
  while (size > 0) {
    const auto* lf = static_cast<const unsigned char*>(std::memchr(bytes, LINE_FEED, size));
    const std::size_t n = lf == nullptr ? size : static_cast<std::size_t>(lf - bytes);
    std::memcpy(o, bytes, n);
    o += n;
    if (lf == nullptr) break;
    o = store_line_feed(o);
    bytes += n + 1;
    size -= n + 1;
  }
  return o;
}

void output_stream::append(const unsigned char* bytes, std::size_t size) {
  while (size > 0) {
    const std::size_t n = std::min(size, buffer_.size() - used_);
    std::memcpy(buffer_.data() + used_, bytes, n);
    used_ += n;
    bytes += n;
    size -= n;
    if (used_ == buffer_.size()) write_block();
  }
}

// Copies the bytes between line feeds in pieces.
void output_stream::write_many(const unsigned char* bytes, std::size_t size) {
  while (size > 0) {
    const auto* lf = static_cast<const unsigned char*>(std::memchr(bytes, LINE_FEED, size));
    const std::size_t n = lf == nullptr ? size : static_cast<std::size_t>(lf - bytes);
    append(bytes, n);
    if (lf == nullptr) return;
    put_line_feed();
    bytes += n + 1;
    size -= n + 1;
  }
}

void output_stream::write_block() {
  if (used_ == 0) return;
  // Recorded before the sink may swap the buffer: a line feed stored at offset 0 reads it through
  // byte_before(). If a block ends in CR, in crlf_unless_after_cr the next LF is written alone.
  last_written_ = buffer_[used_ - 1];
  // After a failure the rest is dropped: the run is lost anyway, and the error is reported once.
  if (!failed_ && !sink_.write_buffer(buffer_, used_)) failed_ = true;
  used_ = 0;
}

bool output_stream::flush() {
  write_block();
  // failed_ stays set, so one failed write makes every later flush() return false.
  if (!failed_ && !sink_.flush()) failed_ = true;
  return !failed_;
}

}  // namespace tenmaru
