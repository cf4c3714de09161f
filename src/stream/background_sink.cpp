/*
 * Writes to a byte_sink on a worker thread using two buffers of equal size. The caller fills
 * filling_ through write() or write_buffer(). hand_over() waits until the worker is idle, swaps
 * the buffers and sets busy_, and work() then writes writing_ to the sink with the mutex released.
 * busy_, failed_ and stopping_ are shared under mutex_ and signalled through changed_. flush()
 * hands over any partly filled buffer and waits for the worker before flushing the sink behind;
 * where no thread started, hand_over() writes in the caller's thread.
 */
#include "stream/background_sink.h"

#include <algorithm>
#include <cstring>
#include <system_error>

namespace tenmaru {

background_sink::background_sink(byte_sink& sink, std::size_t handoff_size)
    : sink_(sink), filling_(std::max<std::size_t>(handoff_size, 1)), writing_(filling_.size()) {
  try {
    worker_ = std::thread([this] { work(); });
  } catch (const std::system_error&) {
    // No thread: hand_over() writes in the caller's thread.
  }
}

background_sink::~background_sink() {
  if (!worker_.joinable()) return;
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  worker_.join();
}

void background_sink::work() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    // busy_ is tested before stopping_, so a buffer handed over just before destruction is still
    // written before the thread returns.
    changed_.wait(lock, [this] { return busy_ || stopping_; });
    if (!busy_) return;  // stopping, with nothing left to write
    // The bytes are written with the lock released: the caller fills the other buffer.
    const bool skip = failed_;
    lock.unlock();
    const bool ok = skip || sink_.write(writing_.data(), to_write_);
    lock.lock();
    if (!ok) failed_ = true;
    busy_ = false;
    changed_.notify_all();
  }
}

void background_sink::wait_until_idle(std::unique_lock<std::mutex>& lock) {
  changed_.wait(lock, [this] { return !busy_; });
}

// Gives the filled buffer to the thread once it has written the one before.
void background_sink::hand_over() {
  if (!worker_.joinable()) {
    if (!failed_ && !sink_.write(filling_.data(), filled_)) failed_ = true;
    filled_ = 0;
    return;
  }
  {
    std::unique_lock<std::mutex> lock(mutex_);
    // Swapping before the worker is idle would hand the caller the buffer the thread is still
    // writing from.
    wait_until_idle(lock);
    filling_.swap(writing_);
    to_write_ = filled_;
    busy_ = true;
  }
  changed_.notify_all();
  filled_ = 0;
}

bool background_sink::write(const unsigned char* bytes, std::size_t size) {
  while (size > 0) {
    const std::size_t n = std::min(size, filling_.size() - filled_);
    std::memcpy(filling_.data() + filled_, bytes, n);
    filled_ += n;
    bytes += n;
    size -= n;
    if (filled_ == filling_.size()) hand_over();
  }
  // failed_ is set by the worker, so it is read under the lock.
  const std::lock_guard<std::mutex> lock(mutex_);
  return !failed_;
}

bool background_sink::write_buffer(std::vector<unsigned char>& buffer, std::size_t size) {
  // Swapping needs no partly filled buffer ahead of it (the order of bytes would break), equal
  // sizes (both buffers stay handoff size) and a thread to take it.
  if (filled_ != 0 || buffer.size() != filling_.size() || !worker_.joinable()) {
    return write(buffer.data(), size);
  }
  buffer.swap(filling_);
  filled_ = size;
  hand_over();
  const std::lock_guard<std::mutex> lock(mutex_);
  return !failed_;
}

bool background_sink::flush() {
  if (filled_ > 0) hand_over();
  bool failed = false;
  {
    std::unique_lock<std::mutex> lock(mutex_);
    wait_until_idle(lock);
    failed = failed_;
  }
  return !failed && sink_.flush();
}

}  // namespace tenmaru
