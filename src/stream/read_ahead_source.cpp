#include "stream/read_ahead_source.h"

#include <algorithm>
#include <cstring>
#include <system_error>
#include <utility>

namespace tenmaru {

read_ahead_source::read_ahead_source(byte_source& behind, std::size_t block_size)
    : behind_(behind), reading_(std::max<std::size_t>(block_size, 1)), filled_(reading_.size()) {
  try {
    worker_ = std::thread([this] { work(); });
  } catch (const std::system_error&) {
    // No thread: read() reads the source behind in the caller's thread.
  }
}

read_ahead_source::~read_ahead_source() {
  if (!worker_.joinable()) return;
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  worker_.join();
}

void read_ahead_source::work() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    changed_.wait(lock, [this] { return stopping_ || (!full_ && !paused_ && !at_end_); });
    if (stopping_) return;
    const stream_pos released = std::exchange(released_, -1);
    busy_ = true;
    // The source is read with the lock released: the caller reads the other buffer.
    lock.unlock();
    if (released >= 0) behind_.release(released);
    const std::ptrdiff_t got = behind_.read(filled_.data(), filled_.size());
    lock.lock();
    busy_ = false;
    if (!paused_) {  // else a seek drops it: it was read from where the source was before
      filled_size_ = got;
      full_ = true;
      at_end_ = got <= 0;
    }
    changed_.notify_all();
  }
}

// Makes the next block the caller's, waiting for the thread to fill it; false at the end of the
// source or after a read error.
bool read_ahead_source::take_next_block(std::unique_lock<std::mutex>& lock) {
  changed_.wait(lock, [this] { return full_; });
  reading_.swap(filled_);
  const std::ptrdiff_t got = filled_size_;
  full_ = false;
  changed_.notify_all();
  read_from_ = 0;
  read_size_ = got > 0 ? static_cast<std::size_t>(got) : 0;
  end_result_ = got;
  return got > 0;
}

std::ptrdiff_t read_ahead_source::read(unsigned char* into, std::size_t size) {
  if (read_from_ == read_size_) {
    if (ended_) return end_result_;
    bool more = false;
    if (worker_.joinable()) {
      std::unique_lock<std::mutex> lock(mutex_);
      more = take_next_block(lock);
    } else {
      const std::ptrdiff_t got = behind_.read(reading_.data(), reading_.size());
      read_from_ = 0;
      read_size_ = got > 0 ? static_cast<std::size_t>(got) : 0;
      end_result_ = got;
      more = got > 0;
    }
    if (!more) {
      ended_ = true;
      return end_result_;
    }
  }
  const std::size_t n = std::min(size, read_size_ - read_from_);
  std::memcpy(into, reading_.data() + read_from_, n);
  read_from_ += n;
  return static_cast<std::ptrdiff_t>(n);
}

bool read_ahead_source::seek(stream_pos offset) {
  read_from_ = read_size_ = 0;
  ended_ = false;
  if (!worker_.joinable()) return behind_.seek(offset);
  // The thread is put to rest: the source behind is then the caller's until paused_ is cleared.
  std::unique_lock<std::mutex> lock(mutex_);
  paused_ = true;
  changed_.wait(lock, [this] { return !busy_; });
  const stream_pos released = std::exchange(released_, -1);
  if (released >= 0) behind_.release(released);
  const bool sought = behind_.seek(offset);
  full_ = false;
  at_end_ = !sought;  // nothing more is read after a failed seek
  paused_ = false;
  lock.unlock();
  changed_.notify_all();
  return sought;
}

void read_ahead_source::release(stream_pos offset) {
  if (!worker_.joinable()) {
    behind_.release(offset);
    return;
  }
  const std::lock_guard<std::mutex> lock(mutex_);
  released_ = offset;
}

}  // namespace tenmaru
