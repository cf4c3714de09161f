// A source that cannot seek, kept so that it can be read again: in memory up to a mebibyte, in a
// temporary file beyond, every byte shown once on the way and read back as it was, and the
// failures (a read error, no temporary file) told apart.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "stream/file_streams.h"
#include "stream/spooled_source.h"

namespace tenmaru {
namespace {

constexpr std::size_t PIPE_CHUNK = 4096;  // what one read of a pipe may give

std::string bytes_of(std::size_t size) {
  std::string bytes(size, '\0');
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 7 + i / 251) & 0xFF);
  return bytes;
}

std::string read_back(byte_source& source) {
  input_stream in(source, 1000);
  std::string bytes;
  for (int c = in.read(); c != END_OF_INPUT; c = in.read()) bytes += static_cast<char>(c);
  return bytes;
}

// Sets an environment variable for as long as it lives.
class environment_variable {
 public:
  environment_variable(const char* name, const char* value) : name_(name) {
    const char* old = std::getenv(name);
    had_ = old != nullptr;
    if (had_) old_ = old;
    setenv(name, value, 1);
  }
  ~environment_variable() {
    if (had_)
      setenv(name_, old_.c_str(), 1);
    else
      unsetenv(name_);
  }

 private:
  const char* name_;
  bool had_ = false;
  std::string old_;
};

TEST(Spool, KeepsAPipeInMemoryUpToAMebibyteAndInATemporaryFileBeyond) {
  constexpr std::size_t LIMIT = spooled_source::MEMORY_LIMIT;
  for (const std::size_t size : {std::size_t{0}, std::size_t{1000}, LIMIT, LIMIT + 1, 3 * LIMIT}) {
    const std::string bytes = bytes_of(size);
    memory_source pipe(bytes, false, PIPE_CHUNK);
    spooled_source spool;
    std::string seen;
    std::size_t most_held = 0;
    const auto look = [&](const unsigned char* piece, std::size_t n) {
      seen.append(reinterpret_cast<const char*>(piece), n);
      most_held = std::max(most_held, spool.memory_held());
    };
    ASSERT_EQ(spool.spool(pipe, look), spooled_source::outcome::done) << size;
    most_held = std::max(most_held, spool.memory_held());
    EXPECT_TRUE(seen == bytes) << size;
    EXPECT_LE(most_held, LIMIT) << size;
    EXPECT_EQ(spool.in_temporary_file(), size > LIMIT) << size;
    EXPECT_TRUE(read_back(spool) == bytes) << size;
    // And again, from anywhere.
    if (size > 0) {
      ASSERT_TRUE(spool.seek(static_cast<stream_pos>(size / 2)));
      unsigned char byte = 0;
      ASSERT_EQ(spool.read(&byte, 1), 1);
      EXPECT_EQ(byte, static_cast<unsigned char>(bytes[size / 2])) << size;
    }
    EXPECT_FALSE(spool.seek(static_cast<stream_pos>(size) + 1));
  }
}

TEST(Spool, TellsAReadErrorFromAMissingTemporaryFile) {
  struct failing_source final : byte_source {
    std::ptrdiff_t read(unsigned char*, std::size_t) override { return -1; }
    bool seekable() const override { return false; }
    bool seek(stream_pos) override { return false; }
  } failing;
  spooled_source broken;
  EXPECT_EQ(broken.spool(failing, [](const unsigned char*, std::size_t) {}),
            spooled_source::outcome::read_error);

  const environment_variable nowhere("TMPDIR", "/nonexistent/tenmaru-test");
  const std::string small = bytes_of(spooled_source::MEMORY_LIMIT);
  const std::string large = bytes_of(spooled_source::MEMORY_LIMIT + 1);
  memory_source small_pipe(small, false, PIPE_CHUNK);
  memory_source large_pipe(large, false, PIPE_CHUNK);
  spooled_source in_memory;
  spooled_source too_large;
  const auto ignore = [](const unsigned char*, std::size_t) {};
  EXPECT_EQ(in_memory.spool(small_pipe, ignore), spooled_source::outcome::done);
  EXPECT_TRUE(read_back(in_memory) == small);
  EXPECT_EQ(too_large.spool(large_pipe, ignore), spooled_source::outcome::temporary_file_error);
}

}  // namespace
}  // namespace tenmaru
