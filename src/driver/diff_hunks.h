// The pieces of --diff: finding the hunks of a file against its converted text, and printing
// them as a unified diff.
//
// A conversion never adds or removes a line feed, so line i of the file pairs with line i of the
// converted text, and no general alignment of lines is needed. Neither piece holds a line: the
// finder compares the converted text with the file byte by byte as both stream past, and the
// printer, told the hunks ahead, copies each line from the file or the conversion as it passes.
// A hunk is held as the lengths of its runs of unchanged and changed lines, so that even a hunk
// of a whole file (every line end rewritten) takes a few bytes.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdio>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "stream/input_stream.h"
#include "stream/output_stream.h"

namespace tenmaru {

// Lines of unchanged text shown before and after each change.
inline constexpr long long DIFF_CONTEXT_LINES = 3;

struct hunk {
  long long first = 0;          // its first line, counted from 1 (the same in both texts)
  long long old_lines = 0;      // how many lines of the file it shows
  long long new_lines = 0;      // and of the converted text
  std::vector<long long> runs;  // lines unchanged, changed, unchanged, ... (the first may be 0)
};

// The hunks, from the finder to the printer, which may run on different threads. The finder
// waits while `capacity` hunks are queued, so that it runs at most that far ahead.
class hunk_queue {
 public:
  static constexpr std::size_t DEFAULT_CAPACITY = 64;
  explicit hunk_queue(std::size_t capacity = DEFAULT_CAPACITY) : capacity_(capacity) {}

  void push(hunk h);
  // The next hunk; false when there are no more.
  bool pop(hunk& h);
  // No more hunks will come.
  void close();
  // The printer wants no more hunks: push() drops them from now on instead of waiting.
  void abandon();
  // The finder runs to its end before the printer starts, so nothing may wait.
  void unbound() { capacity_ = static_cast<std::size_t>(-1); }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<hunk> hunks_;
  std::size_t capacity_;
  bool closed_ = false;
  bool abandoned_ = false;
};

// The raw bytes of the file, as stored, a line at a time.
class line_source {
 public:
  explicit line_source(byte_source& source) : source_(source), block_(BLOCK_SIZE) {}
  // The next byte, or END_OF_INPUT.
  int get() {
    if (next_ == end_ && !fill()) return END_OF_INPUT;
    return block_[next_++];
  }
  bool at_end() { return next_ == end_ && !fill(); }
  // Hands the rest of the line, up to and including its line feed, to `to` (if any); true when
  // it ended in a line feed rather than at the end of the file.
  bool pass_line(std::FILE* to = nullptr);
  bool failed() const { return failed_; }

 private:
  static constexpr std::size_t BLOCK_SIZE = 64 * 1024;
  bool fill();

  byte_source& source_;
  std::vector<unsigned char> block_;
  std::size_t next_ = 0;
  std::size_t end_ = 0;
  bool failed_ = false;
};

// Gathers changed lines into hunks with their context; told of each line in turn.
class hunk_finder {
 public:
  explicit hunk_finder(hunk_queue& queue) : queue_(queue) {}
  void line(bool changed);
  // After the last line: the two texts had these many lines.
  void finish(long long old_total, long long new_total);

 private:
  void close(long long last, long long old_total, long long new_total);
  void add_to_runs(bool changed);

  hunk_queue& queue_;
  long long line_ = 0;
  long long last_changed_ = 0;
  bool open_ = false;
  hunk hunk_;
};

// Takes the converted text and compares it, line by line, with the file read alongside.
class line_comparer final : public byte_sink {
 public:
  line_comparer(line_source& original, hunk_finder& hunks) : original_(original), hunks_(hunks) {}
  bool write(const unsigned char* bytes, std::size_t size) override;
  // After the conversion: the last line, and the file's lines past the converted text.
  void finish();

 private:
  void start_line();
  void end_line();

  line_source& original_;
  hunk_finder& hunks_;
  bool in_line_ = false;        // a converted line has begun and not ended
  bool has_original_ = false;   // the file has a line here
  bool original_over_ = false;  // the file's line has ended (or the file has)
  bool differs_ = false;
  long long old_lines_ = 0;
  long long new_lines_ = 0;
};

// Takes the converted text again and prints the hunks, taking each line from the file (read
// alongside) or from the conversion as it passes. Names the file in its headers.
class hunk_printer final : public byte_sink {
 public:
  hunk_printer(hunk_queue& hunks, line_source& original, std::FILE* to, std::string name)
      : hunks_(hunks), original_(original), to_(to), name_(std::move(name)) {}
  bool write(const unsigned char* bytes, std::size_t size) override;
  // After the conversion: the file's lines past the converted text.
  void finish();
  // Whether any hunk was printed.
  bool printed() const { return printed_; }

 private:
  enum class role { outside, context, changed };
  role role_of_next_line();
  void start_line();
  void print_original_line();
  void no_newline();
  void print_headers(const hunk& h);

  hunk_queue& hunks_;
  line_source& original_;
  std::FILE* to_;
  std::string name_;
  hunk hunk_;
  bool have_hunk_ = false;
  bool no_more_hunks_ = false;
  std::size_t run_ = 0;         // the run of the hunk the line is in
  long long left_in_run_ = 0;   // lines of it after the line
  long long left_in_hunk_ = 0;  // lines of the hunk after the line
  long long line_ = 0;          // the line being printed (or the last one)
  bool in_line_ = false;        // a converted line has begun and not ended
  bool showing_line_ = false;   // its bytes are printed
  bool printed_ = false;
};

}  // namespace tenmaru
