// A sink that writes on a thread of its own, so that the conversion goes on while the system
// takes the bytes of the last block. Two buffers take turns: one is filled by the caller while
// the thread writes the other to the sink behind.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <thread>
#include <vector>

#include "stream/output_stream.h"

namespace tenmaru {

class background_sink final : public byte_sink {
 public:
  // Large enough that handing a buffer over costs little against writing it.
  static constexpr std::size_t DEFAULT_HANDOFF_SIZE = 256 * 1024;

  // Where no thread can be started, the bytes are written by the caller instead.
  explicit background_sink(byte_sink& sink, std::size_t handoff_size = DEFAULT_HANDOFF_SIZE);
  // Waits for the write under way; bytes not flushed are dropped.
  ~background_sink() override;

  background_sink(const background_sink&) = delete;
  background_sink& operator=(const background_sink&) = delete;

  // False once a write to the sink behind has failed (it may have been an earlier one); the
  // bytes after a failure are dropped.
  bool write(const unsigned char* bytes, std::size_t size) override;
  // A buffer of the size handed over, given when none is being filled, changes places with the
  // one the thread is done with instead of being copied.
  bool write_buffer(std::vector<unsigned char>& buffer, std::size_t size) override;
  // Writes what is gathered, waits for it, and flushes the sink behind.
  bool flush() override;

 private:
  void hand_over();
  void wait_until_idle(std::unique_lock<std::mutex>& lock);
  void work();

  byte_sink& sink_;
  std::vector<unsigned char> filling_;  // the caller's
  std::vector<unsigned char> writing_;  // the thread's while busy_
  std::size_t filled_ = 0;
  std::size_t to_write_ = 0;

  std::mutex mutex_;
  std::condition_variable changed_;
  bool busy_ = false;      // writing_ holds to_write_ bytes not yet written
  bool stopping_ = false;  // the thread is to end
  bool failed_ = false;    // a write to the sink failed

  std::thread worker_;  // last: it starts when all the rest is ready
};

}  // namespace tenmaru
