/*
 * Reads a source to its end once, passing each block to `look` and keeping the bytes. They stay in
 * memory until MEMORY_LIMIT would be passed, then move to a temporary file. After spool() returns
 * done, read() and seek() serve the kept bytes from offset 0. size_ bounds seeks, and next_ tracks
 * the read position.
 */
#include "stream/spooled_source.h"

#include <algorithm>
#include <cstring>

#include "platform/platform.h"

namespace tenmaru {

spooled_source::~spooled_source() {
  if (file_ != nullptr) std::fclose(file_);
}

spooled_source::outcome spooled_source::spool(
    byte_source& from, const std::function<void(const unsigned char*, std::size_t)>& look) {
  std::vector<unsigned char> block(BLOCK_SIZE);
  for (;;) {
    const std::ptrdiff_t got = from.read(block.data(), block.size());
    // A read error ends spooling at once; the bytes kept so far stay.
    if (got < 0) return outcome::read_error;
    if (got == 0) break;
    const auto size = static_cast<std::size_t>(got);
    look(block.data(), size);
    if (!keep(block.data(), size)) return outcome::temporary_file_error;
  }
  // Flushed and rewound so that read() starts from the first byte.
  if (file_ != nullptr && (std::fflush(file_) != 0 || !platform::seek_file(file_, 0))) {
    return outcome::temporary_file_error;
  }
  next_ = 0;
  return outcome::done;
}

bool spooled_source::keep(const unsigned char* bytes, std::size_t size) {
  // The switch comes before the block that would pass the limit, so memory never holds more than
  // MEMORY_LIMIT.
  if (file_ == nullptr && memory_.size() + size > MEMORY_LIMIT && !move_to_temporary_file()) {
    return false;
  }
  size_ += static_cast<stream_pos>(size);
  if (file_ == nullptr) {
    memory_.insert(memory_.end(), bytes, bytes + size);
    return true;
  }
  return std::fwrite(bytes, 1, size, file_) == size;
}

bool spooled_source::move_to_temporary_file() {
  file_ = platform::create_temporary_file();
  if (file_ == nullptr) return false;
  const bool written = std::fwrite(memory_.data(), 1, memory_.size(), file_) == memory_.size();
  // Swapping with an empty vector frees the memory, which clear() would keep.
  std::vector<unsigned char>().swap(memory_);
  return written;
}

std::ptrdiff_t spooled_source::read(unsigned char* into, std::size_t size) {
  if (file_ != nullptr) {
    const std::size_t got = std::fread(into, 1, size, file_);
    // A short read without an error is the end of the file and returns 0.
    if (got == 0 && std::ferror(file_)) return -1;
    next_ += static_cast<stream_pos>(got);
    return static_cast<std::ptrdiff_t>(got);
  }
  const std::size_t n = std::min(size, memory_.size() - static_cast<std::size_t>(next_));
  if (n > 0) std::memcpy(into, memory_.data() + next_, n);
  next_ += static_cast<stream_pos>(n);
  return static_cast<std::ptrdiff_t>(n);
}

bool spooled_source::seek(stream_pos offset) {
  // An offset equal to size_ is allowed; reads then return 0.
  if (offset < 0 || offset > size_) return false;
  if (file_ != nullptr && !platform::seek_file(file_, offset)) return false;
  next_ = offset;
  return true;
}

}  // namespace tenmaru
