// A source that reads the source behind it on a thread of its own, a block ahead of the caller,
// so that the conversion goes on while the system reads the next block and text mode translates
// it. Two buffers take turns: the caller reads one while the thread fills the other. The source
// behind is touched by the thread alone, but while a seek waits with the thread at rest.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <thread>
#include <vector>

#include "stream/input_stream.h"

namespace tenmaru {

class read_ahead_source final : public byte_source {
 public:
  // Large enough that handing a buffer over costs little against filling it.
  static constexpr std::size_t DEFAULT_BLOCK_SIZE = 256 * 1024;

  // Reads `behind` from its current position on. Where no thread can be started, the caller
  // reads it instead.
  explicit read_ahead_source(byte_source& behind, std::size_t block_size = DEFAULT_BLOCK_SIZE);
  // Stops the thread; what it read ahead is dropped.
  ~read_ahead_source() override;
  read_ahead_source(const read_ahead_source&) = delete;
  read_ahead_source& operator=(const read_ahead_source&) = delete;

  std::ptrdiff_t read(unsigned char* into, std::size_t size) override;
  bool seekable() const override { return behind_.seekable(); }
  // Waits for the thread to rest, drops what it read ahead, and seeks the source behind.
  bool seek(stream_pos offset) override;
  // Passed on to the source behind by the thread, before its next read.
  void release(stream_pos offset) override;

 private:
  void work();
  bool take_next_block(std::unique_lock<std::mutex>& lock);

  byte_source& behind_;
  std::vector<unsigned char> reading_;  // the caller's
  std::size_t read_from_ = 0;
  std::size_t read_size_ = 0;
  std::ptrdiff_t end_result_ = 0;  // what read() returns once ended_: 0, or -1 after an error
  bool ended_ = false;             // the caller met the end of the source, or a read error

  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<unsigned char> filled_;  // the thread's; holds filled_size_ bytes once full_
  std::ptrdiff_t filled_size_ = 0;     // 0 at the end of the source, -1 after a read error
  bool full_ = false;
  bool busy_ = false;         // the thread is reading the source behind
  bool paused_ = false;       // a seek waits for the thread to rest
  bool stopping_ = false;     // the thread is to end
  bool at_end_ = false;       // the thread met the end of the source, or a read error
  stream_pos released_ = -1;  // a release not yet passed on
  std::thread worker_;        // last: it starts when all the rest is ready
};

}  // namespace tenmaru
