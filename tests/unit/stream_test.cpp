// The reader and the writer: what each mode delivers, exact positions across block boundaries,
// the Ctrl-Z rule, memory that does not grow with the input, and errors; all of it also with a
// thread that reads ahead.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "stream/background_sink.h"
#include "stream/file_streams.h"
#include "stream/read_ahead_source.h"
#include "stream/text_mode_source.h"
#include "support/sjis.h"

namespace tenmaru {
namespace {

using test::readable;

constexpr std::size_t BLOCK_SIZES[] = {1, 2, 3, 7, input_stream::DEFAULT_BLOCK_SIZE};
// The blocks a thread reads ahead; 0 for none.
constexpr std::size_t AHEAD_BLOCKS[] = {0, 1, 3, 4096};
constexpr std::size_t LARGE_AHEAD_BLOCKS[] = {0, read_ahead_source::DEFAULT_BLOCK_SIZE};

// A reader of a source in one of the two modes, as the driver makes one: with `ahead`, the bytes
// the mode delivers are read that many at a time on a thread of their own.
class reader {
 public:
  reader(byte_source& source, read_mode mode, std::size_t block = input_stream::DEFAULT_BLOCK_SIZE,
         std::size_t ahead = 0)
      : stored_(source, block), text_(stored_) {
    byte_source& delivered = mode == read_mode::text ? text_ : source;
    if (ahead > 0) ahead_ = std::make_unique<read_ahead_source>(delivered, ahead);
    if (mode == read_mode::text || ahead_ != nullptr) {
      delivered_in_ = std::make_unique<input_stream>(
          ahead_ != nullptr ? static_cast<byte_source&>(*ahead_) : delivered, block);
    }
  }
  input_stream& in() { return delivered_in_ != nullptr ? *delivered_in_ : stored_; }
  // The most either reader holds.
  std::size_t memory() const {
    return std::max(stored_.buffered_capacity(),
                    delivered_in_ != nullptr ? delivered_in_->buffered_capacity() : 0);
  }

 private:
  input_stream stored_;
  text_mode_source text_;
  std::unique_ptr<read_ahead_source> ahead_;
  std::unique_ptr<input_stream> delivered_in_;
};

std::string read_all(input_stream& in) {
  std::string bytes;
  for (int c = in.read(); c != END_OF_INPUT; c = in.read()) bytes += static_cast<char>(c);
  return bytes;
}

struct reading_case {
  read_mode mode;
  std::string stored;
  std::string delivered;
};

const reading_case READING_CASES[] = {
    {read_mode::binary, "a\r\nb\rc\x1a\x1a", "a\r\nb\rc\x1a\x1a"},
    {read_mode::text, "a\r\nb", "a\nb"},
    {read_mode::text, "a\rb\r", "a\rb\r"},              // a CR without LF stays a CR
    {read_mode::text, "a\r\r\nb\n\r\n", "a\r\nb\n\n"},  // CR CR LF: the first CR stays
    {read_mode::text, "end\x1a", "end"},                // the old end-of-file mark
    {read_mode::text, "end\x1a\x1a\x1a", "end"},
    {read_mode::text, "\x1a", ""},
    {read_mode::text,
     "a\x1a"
     "b",
     "a\x1a"
     "b"},  // a Ctrl-Z with text after it is a byte
    {read_mode::text, "a\x1a\x1a\r\n\x1a", "a\x1a\x1a\n"},
    {read_mode::text, "", ""},
};

TEST(InputStream, DeliversTheBytesOfEachModeWhateverTheBlockSizeAndSource) {
  for (const auto& c : READING_CASES) {
    for (std::size_t block : BLOCK_SIZES) {
      for (bool seekable : {true, false}) {
        for (std::size_t ahead : AHEAD_BLOCKS) {
          memory_source source(c.stored, seekable, 2);
          reader r(source, c.mode, block, ahead);
          input_stream& in = r.in();
          EXPECT_EQ(read_all(in), c.delivered) << readable(c.stored) << " block " << block
                                               << " seekable " << seekable << " ahead " << ahead;
          EXPECT_EQ(in.read(), END_OF_INPUT);
          EXPECT_FALSE(in.failed());
        }
      }
    }
  }
}

// From every position, read some bytes ahead, seek back and check that the same bytes follow.
void check_every_position_leads_back(const std::string& stored, read_mode mode, std::size_t block,
                                     bool seekable, std::size_t look, std::size_t ahead) {
  memory_source whole(stored);
  reader reference(whole, mode);
  const std::string delivered = read_all(reference.in());

  memory_source source(stored, seekable);
  reader r(source, mode, block, ahead);
  input_stream& in = r.in();
  for (std::size_t i = 0; i < delivered.size(); ++i) {
    in.release();
    const stream_pos p = in.tell();
    std::string first;
    for (std::size_t k = 0; k < look; ++k) first += static_cast<char>(in.read());
    in.seek(p);
    std::string again;
    for (std::size_t k = 0; k < look; ++k) again += static_cast<char>(in.read());
    ASSERT_EQ(first, again) << "at " << i << " block " << block << " ahead " << ahead;
    in.seek(p);
    ASSERT_EQ(in.read(), static_cast<unsigned char>(delivered[i])) << "at " << i;
  }
  EXPECT_EQ(in.read(), END_OF_INPUT);
}

TEST(InputStream, EveryToldPositionLeadsBackToTheSameByte) {
  const std::string stored =
      "ab\r\ncd\r\r\n\x1a"
      "e\rf\n\r\ngh\x1a\x1a";
  for (read_mode mode : {read_mode::binary, read_mode::text}) {
    for (std::size_t block : BLOCK_SIZES) {
      for (bool seekable : {true, false}) {
        for (std::size_t look : {1, 2, 5}) {
          for (std::size_t ahead : AHEAD_BLOCKS) {
            check_every_position_leads_back(stored, mode, block, seekable, look, ahead);
          }
        }
      }
    }
  }
}

TEST(InputStream, SeeksBackFarBehindTheCursor) {
  // A lookahead over more than the reader keeps of a seekable source: it reads the bytes again.
  std::string stored(8 * 1024 * 1024, ' ');
  stored += "\r\nend";
  for (bool seekable : {true, false}) {
    memory_source source(stored, seekable);
    input_stream stored_in(source, 4096);
    text_mode_source text(stored_in);
    read_ahead_source ahead(text, 4096);
    input_stream in(ahead, 4096);
    ASSERT_EQ(in.read(), ' ');
    const stream_pos p = in.tell();
    while (in.read() == ' ') {
    }
    EXPECT_EQ(in.read(), 'e');
    in.seek(p);
    EXPECT_EQ(in.tell(), p);
    EXPECT_EQ(in.read(), ' ');
    if (seekable) {
      EXPECT_LE(in.buffered_capacity(), 512u * 1024);
      EXPECT_LE(stored_in.buffered_capacity(), 512u * 1024);
    }
  }
}

TEST(InputStream, MemoryDoesNotGrowWithTheInput) {
  std::string stored(16 * 1024 * 1024, 'x');
  for (std::size_t i = 80; i < stored.size(); i += 80) stored[i - 1] = '\r', stored[i] = '\n';
  for (read_mode mode : {read_mode::binary, read_mode::text}) {
    for (bool seekable : {true, false}) {
      for (std::size_t ahead : LARGE_AHEAD_BLOCKS) {
        memory_source source(stored, seekable);
        reader r(source, mode, input_stream::DEFAULT_BLOCK_SIZE, ahead);
        input_stream& in = r.in();
        std::size_t count = 0;
        for (;;) {
          in.release();
          if (in.read() == END_OF_INPUT) break;
          ++count;
        }
        EXPECT_EQ(count,
                  mode == read_mode::text ? stored.size() - stored.size() / 80 : stored.size());
        // Of a source that cannot seek, what the thread read ahead is held until it is released.
        EXPECT_LE(r.memory(), 4 * input_stream::DEFAULT_BLOCK_SIZE + (seekable ? 0 : 4 * ahead))
            << (mode == read_mode::text ? "text" : "binary") << " seekable " << seekable
            << " ahead " << ahead;
      }
    }
  }
}

TEST(InputStream, ProbeThenRewindOnAPipe) {
  // The driver reads the first line in binary mode, then starts again from 0 in the chosen mode.
  const std::string stored = "first\r\nsecond\r\n";
  memory_source source(stored, false, 3);
  input_stream in(source, 2);
  while (in.read() != '\r') {
  }
  in.seek(0);
  text_mode_source text(in);
  input_stream text_in(text, 2);
  EXPECT_EQ(read_all(text_in), "first\nsecond\n");
}

class failing_source final : public byte_source {
 public:
  explicit failing_source(std::size_t good) : good_(good) {}
  std::ptrdiff_t read(unsigned char* into, std::size_t size) override {
    if (good_ == 0) return -1;
    const std::size_t n = std::min(size, good_);
    std::fill(into, into + n, 'a');
    good_ -= n;
    return static_cast<std::ptrdiff_t>(n);
  }
  bool seekable() const override { return false; }
  bool seek(stream_pos) override { return false; }

 private:
  std::size_t good_;
};

TEST(InputStream, AReadErrorEndsTheInputAndIsRemembered) {
  for (std::size_t ahead : AHEAD_BLOCKS) {
    failing_source source(5);
    std::unique_ptr<read_ahead_source> thread;
    if (ahead > 0) thread = std::make_unique<read_ahead_source>(source, ahead);
    input_stream in(thread != nullptr ? static_cast<byte_source&>(*thread) : source, 2);
    EXPECT_EQ(read_all(in), "aaaaa") << "ahead " << ahead;
    EXPECT_TRUE(in.failed()) << "ahead " << ahead;
  }
}

struct writing_case {
  line_end_mode mode;
  std::string given;
  std::string written;
};

const writing_case WRITING_CASES[] = {
    {line_end_mode::crlf, "a\nb\n", "a\r\nb\r\n"},
    {line_end_mode::crlf, "a\r\nb\r", "a\r\r\nb\r"},  // text-mode input: CR CR LF stays so
    {line_end_mode::crlf_unless_after_cr, "a\nb\r\nc\r\rd\n", "a\r\nb\r\nc\r\rd\r\n"},
    {line_end_mode::as_is, "a\nb\r\n", "a\nb\r\n"},
};

TEST(OutputStream, TranslatesLineEndsWhateverTheBlockSize) {
  for (const auto& c : WRITING_CASES) {
    for (std::size_t block : {2, 3, 64}) {
      memory_sink sink;
      output_stream out(sink, c.mode, block);
      for (char ch : c.given) out.put(static_cast<unsigned char>(ch));
      EXPECT_TRUE(out.flush());
      EXPECT_EQ(sink.text, c.written) << readable(c.given) << " block " << block;
    }
  }
}

class failing_sink final : public byte_sink {
 public:
  bool write(const unsigned char*, std::size_t) override {
    ++writes;
    return false;
  }
  int writes = 0;
};

TEST(OutputStream, BuffersAndRemembersAWriteError) {
  failing_sink sink;
  output_stream out(sink, line_end_mode::crlf, 16);
  for (int i = 0; i < 10; ++i) out.put('x');
  EXPECT_EQ(sink.writes, 0);  // nothing reaches the sink byte by byte
  for (int i = 0; i < 100; ++i) out.put('x');
  EXPECT_TRUE(out.failed());
  EXPECT_FALSE(out.flush());
  EXPECT_EQ(sink.writes, 1);  // reported once, the rest dropped
}

// Takes `limit` bytes, then fails every write; counts what reaches it.
class limited_sink final : public byte_sink {
 public:
  explicit limited_sink(std::size_t limit, bool flush_fails = false)
      : limit_(limit), flush_fails_(flush_fails) {}
  bool write(const unsigned char* bytes, std::size_t size) override {
    ++writes;
    if (text.size() + size > limit_) return false;
    text.append(reinterpret_cast<const char*>(bytes), size);
    return true;
  }
  bool flush() override {
    ++flushes;
    return !flush_fails_;
  }
  std::string text;
  std::atomic<int> writes = 0;
  int flushes = 0;

 private:
  std::size_t limit_;
  bool flush_fails_;
};

std::string pattern(std::size_t size) {
  std::string bytes(size, '\0');
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 7 + i / 251) & 0xFF);
  return bytes;
}

TEST(BackgroundSink, WritesEveryByteInOrder) {
  const std::string bytes = pattern(40000);
  for (std::size_t handoff :
       {std::size_t{3}, std::size_t{4096}, background_sink::DEFAULT_HANDOFF_SIZE}) {
    limited_sink behind(bytes.size());
    {
      background_sink sink(behind, handoff);
      std::size_t at = 0;
      for (std::size_t piece = 1; at < bytes.size(); piece = piece * 3 % 9001 + 1) {
        const std::size_t n = std::min(piece, bytes.size() - at);
        ASSERT_TRUE(sink.write(reinterpret_cast<const unsigned char*>(bytes.data() + at), n));
        at += n;
      }
      EXPECT_TRUE(sink.flush());
      EXPECT_EQ(behind.flushes, 1);
      EXPECT_TRUE(behind.text == bytes) << "handoff " << handoff;
      EXPECT_TRUE(sink.flush());  // a second flush writes nothing again
      EXPECT_EQ(behind.flushes, 2);
    }
    EXPECT_EQ(behind.text.size(), bytes.size());
  }
}

TEST(BackgroundSink, TakesTheWritersBlocksWithoutCopying) {
  // The writer's blocks are as large as the sink's buffers, so they change places; what the
  // writer lends and what it is given byte by byte arrive in order, also after a failure.
  const std::string bytes = pattern(50000);
  for (const std::size_t limit : {bytes.size(), std::size_t{20000}}) {
    limited_sink behind(limit);
    background_sink sink(behind, 4096);
    output_stream out(sink, line_end_mode::as_is, 4096);
    std::size_t at = 0;
    while (at < bytes.size()) {
      std::size_t room = 0;
      unsigned char* lent = out.lend(room);
      const std::size_t n = std::min({room, bytes.size() - at, std::size_t{3000}});
      std::memcpy(lent, bytes.data() + at, n);
      out.stored_up_to(lent + n);
      at += n;
      for (int k = 0; k < 7 && at < bytes.size(); ++k)
        out.put(static_cast<unsigned char>(bytes[at++]));
    }
    EXPECT_EQ(out.flush(), limit == bytes.size());
    EXPECT_TRUE(behind.text == bytes.substr(0, behind.text.size()));
    if (limit == bytes.size()) {
      EXPECT_EQ(behind.text.size(), bytes.size());
    }
  }
}

TEST(BackgroundSink, ReportsAFailedWriteAndDropsTheRest) {
  const std::string bytes = pattern(100000);
  const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
  limited_sink behind(10000);
  background_sink sink(behind, 4096);
  for (std::size_t at = 0; at < bytes.size(); at += 1000) sink.write(data + at, 1000);
  EXPECT_FALSE(sink.flush());
  EXPECT_FALSE(sink.write(data, 1));              // and every write after it tells of it
  EXPECT_EQ(behind.text, bytes.substr(0, 8192));  // the two whole buffers that fitted
  EXPECT_EQ(behind.writes, 3);                    // nothing is tried after the failure
  EXPECT_EQ(behind.flushes, 0);
}

TEST(BackgroundSink, ReportsAFailedFlush) {
  limited_sink behind(100, true);
  background_sink sink(behind, 16);
  EXPECT_TRUE(sink.write(reinterpret_cast<const unsigned char*>("abc"), 3));
  EXPECT_FALSE(sink.flush());
  EXPECT_EQ(behind.text, "abc");
}

TEST(BackgroundSink, DropsWhatWasNotFlushed) {
  limited_sink behind(1000);
  {
    background_sink sink(behind, 16);
    EXPECT_TRUE(sink.write(reinterpret_cast<const unsigned char*>("0123456789abcdefXYZ"), 19));
  }  // the full buffer was handed over and is written; "XYZ" goes
  EXPECT_EQ(behind.text, "0123456789abcdef");
}

}  // namespace
}  // namespace tenmaru
