// A source that cannot seek (a pipe), read to its end once and kept, so that it can be read again
// from its start like a file: up to MEMORY_LIMIT bytes in memory, and a longer one all in a
// temporary file (platform::create_temporary_file) that is gone when the source is, also after
// a failure. So reading a pipe of any length holds no more than that in memory.
#pragma once

#include <cstddef>
#include <cstdio>
#include <functional>
#include <vector>

#include "stream/input_stream.h"

namespace tenmaru {

class spooled_source final : public byte_source {
 public:
  static constexpr std::size_t MEMORY_LIMIT = 1024 * 1024;
  static constexpr std::size_t BLOCK_SIZE = 64 * 1024;

  enum class outcome { done, read_error, temporary_file_error };

  spooled_source() = default;
  spooled_source(const spooled_source&) = delete;
  spooled_source& operator=(const spooled_source&) = delete;
  ~spooled_source() override;

  // Reads `from` to its end and keeps it, showing each block read to `look` on the way.
  outcome spool(byte_source& from,
                const std::function<void(const unsigned char*, std::size_t)>& look);

  // What was kept, from its start.
  std::ptrdiff_t read(unsigned char* into, std::size_t size) override;
  bool seekable() const override { return true; }
  bool seek(stream_pos offset) override;

  // Bytes held in memory now (for tests of the memory bound).
  std::size_t memory_held() const { return memory_.capacity(); }
  bool in_temporary_file() const { return file_ != nullptr; }

 private:
  bool keep(const unsigned char* bytes, std::size_t size);
  bool move_to_temporary_file();

  std::vector<unsigned char> memory_;
  std::FILE* file_ = nullptr;  // holds everything once memory would hold too much
  stream_pos size_ = 0;
  stream_pos next_ = 0;
};

}  // namespace tenmaru
