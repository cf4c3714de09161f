// The input side of the byte streams: a reader that delivers the bytes of a source one at a time
// or a block at a time, tells positions and seeks back to them, in bounded memory. Text-mode
// reading is a source of its own (text_mode_source.h) that this reader reads from.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace tenmaru {

// Returned by a read at the end of the input; distinct from every byte value.
inline constexpr int END_OF_INPUT = -1;

// A position told by input_stream::tell(): the offset of the next byte to be delivered.
using stream_pos = std::int64_t;

// Where the bytes come from. A source is read from front to back; a seekable one (a regular file,
// a buffer in memory) can also be put back to an earlier offset, so that the reader need not hold
// every byte a long lookahead passed over: it reads them again instead.
class byte_source {
 public:
  virtual ~byte_source() = default;
  // Reads up to `size` bytes into `into`; returns how many (0 at the end), or -1 on a read error.
  virtual std::ptrdiff_t read(unsigned char* into, std::size_t size) = 0;
  virtual bool seekable() const = 0;
  // Puts a seekable source at `offset` bytes from its start; false on failure.
  virtual bool seek(stream_pos offset) = 0;
  // Promises that no seek will go back before `offset`.
  virtual void release(stream_pos /*offset*/) {}
};

class input_stream {
 public:
  static constexpr std::size_t DEFAULT_BLOCK_SIZE = 64 * 1024;

  explicit input_stream(byte_source& source, std::size_t block_size = DEFAULT_BLOCK_SIZE);

  input_stream(const input_stream&) = delete;
  input_stream& operator=(const input_stream&) = delete;

  // The next byte, or END_OF_INPUT.
  int read() {
    if (cursor_ == end_ && !fill()) return END_OF_INPUT;
    return buffer_[cursor_++];
  }

  stream_pos tell() const { return base_ + static_cast<stream_pos>(cursor_); }

  // Goes back (or forward) to a position told earlier; the next read delivers the same byte
  // that followed it then.
  void seek(stream_pos pos) {
    if (pos >= base_ && pos <= base_ + static_cast<stream_pos>(end_)) {
      cursor_ = static_cast<std::size_t>(pos - base_);
      return;
    }
    seek_outside(pos);
  }

  // Promises that no seek will go back before the current position (or before `pos`, which is
  // not after it), so that the bytes before it need not be kept.
  void release() { anchor_ = tell(); }
  void release_before(stream_pos pos) { anchor_ = pos; }

  // The bytes buffered from the cursor on, reading a block when none are (or while fewer than
  // `at_least` are); `size` is 0 at the end of the input.
  const unsigned char* peek(std::size_t& size, std::size_t at_least = 1) {
    while (end_ - cursor_ < at_least && fill()) {
    }
    size = end_ - cursor_;
    return buffer_.data() + cursor_;
  }
  // Passes over `size` bytes of what peek() gave.
  void skip(std::size_t size) { cursor_ += size; }

  // True after the source reported a read error; reading then ends as at the end of the input.
  bool failed() const { return failed_; }

  // Bytes held in memory now (for tests of the memory bound).
  std::size_t buffered_capacity() const { return buffer_.capacity(); }

 private:
  // A seekable source lets the reader drop what lies this far behind the cursor; it reads the
  // bytes again if a seek goes back there (reading a block again costs less than holding
  // megabytes for a rare long lookahead). A source that cannot seek keeps all from the anchor.
  static constexpr stream_pos MAX_LOOKBEHIND = 64 * 1024;

  void seek_outside(stream_pos pos);
  bool fill();
  void make_room();

  byte_source& source_;
  std::size_t block_size_;

  std::vector<unsigned char> buffer_;  // bytes [base_, base_ + end_) of the source
  stream_pos base_ = 0;
  std::size_t cursor_ = 0;
  std::size_t end_ = 0;
  stream_pos anchor_ = 0;

  stream_pos source_pos_ = 0;   // where the source reads next
  stream_pos source_end_ = -1;  // the size of the source, once its end has been met
  bool failed_ = false;
};

}  // namespace tenmaru
