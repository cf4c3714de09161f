#include "driver/diff_hunks.h"

#include <algorithm>
#include <cstring>

namespace tenmaru {

namespace {

constexpr unsigned char LINE_FEED = '\n';

}  // namespace

void hunk_queue::push(hunk h) {
  std::unique_lock<std::mutex> lock(mutex_);
  changed_.wait(lock, [this] { return abandoned_ || hunks_.size() < capacity_; });
  if (abandoned_) return;
  hunks_.push_back(std::move(h));
  changed_.notify_all();
}

bool hunk_queue::pop(hunk& h) {
  std::unique_lock<std::mutex> lock(mutex_);
  changed_.wait(lock, [this] { return !hunks_.empty() || closed_; });
  if (hunks_.empty()) return false;
  h = std::move(hunks_.front());
  hunks_.pop_front();
  changed_.notify_all();
  return true;
}

void hunk_queue::close() {
  const std::lock_guard<std::mutex> lock(mutex_);
  closed_ = true;
  changed_.notify_all();
}

void hunk_queue::abandon() {
  const std::lock_guard<std::mutex> lock(mutex_);
  abandoned_ = true;
  hunks_.clear();
  changed_.notify_all();
}

bool line_source::fill() {
  if (failed_) return false;
  const std::ptrdiff_t n = source_.read(block_.data(), block_.size());
  if (n < 0) failed_ = true;
  next_ = 0;
  end_ = n > 0 ? static_cast<std::size_t>(n) : 0;
  return end_ > 0;
}

bool line_source::pass_line(std::FILE* to) {
  for (;;) {
    if (next_ == end_ && !fill()) return false;
    const unsigned char* start = block_.data() + next_;
    const auto* lf = static_cast<const unsigned char*>(std::memchr(start, LINE_FEED, end_ - next_));
    const std::size_t n = lf != nullptr ? static_cast<std::size_t>(lf - start) + 1 : end_ - next_;
    if (to != nullptr) std::fwrite(start, 1, n, to);
    next_ += n;
    if (lf != nullptr) return true;
  }
}

void hunk_finder::add_to_runs(bool changed) {
  const bool last_run_changed = hunk_.runs.size() % 2 == 0;
  if (last_run_changed == changed)
    ++hunk_.runs.back();
  else
    hunk_.runs.push_back(1);
}

// A change within twice the context of the last one joins its hunk, as their contexts would
// meet; the line after that distance closes the hunk.
void hunk_finder::line(bool changed) {
  ++line_;
  if (changed) {
    if (!open_) {
      hunk_ = hunk{};
      hunk_.first = std::max(1LL, line_ - DIFF_CONTEXT_LINES);
      hunk_.runs.push_back(line_ - hunk_.first);
      open_ = true;
    }
    add_to_runs(true);
    last_changed_ = line_;
  } else if (open_) {
    if (line_ - last_changed_ > 2 * DIFF_CONTEXT_LINES) {
      close(last_changed_ + DIFF_CONTEXT_LINES, line_, line_);  // both texts reach this line
    } else {
      add_to_runs(false);
    }
  }
}

void hunk_finder::close(long long last, long long old_total, long long new_total) {
  const long long trailing = last - last_changed_;
  if (hunk_.runs.size() % 2 == 1)
    hunk_.runs.back() = trailing;
  else if (trailing > 0)
    hunk_.runs.push_back(trailing);
  hunk_.old_lines = std::max(0LL, std::min(last, old_total) - hunk_.first + 1);
  hunk_.new_lines = std::max(0LL, std::min(last, new_total) - hunk_.first + 1);
  queue_.push(std::move(hunk_));
  open_ = false;
}

void hunk_finder::finish(long long old_total, long long new_total) {
  if (open_) close(std::min(line_, last_changed_ + DIFF_CONTEXT_LINES), old_total, new_total);
  queue_.close();
}

void line_comparer::start_line() {
  in_line_ = true;
  has_original_ = !original_.at_end();
  original_over_ = !has_original_;
  differs_ = !has_original_;
}

bool line_comparer::write(const unsigned char* bytes, std::size_t size) {
  for (std::size_t i = 0; i < size; ++i) {
    if (!in_line_) start_line();
    const unsigned char c = bytes[i];
    if (original_over_) {
      differs_ = true;  // the converted line is longer
    } else {
      const int o = original_.get();
      if (o != c) differs_ = true;
      original_over_ = o == LINE_FEED || o == END_OF_INPUT;
    }
    if (c == LINE_FEED) {
      if (!original_over_) {  // the file's line is longer
        differs_ = true;
        original_.pass_line();
      }
      end_line();
    }
  }
  return true;
}

void line_comparer::end_line() {
  if (has_original_) ++old_lines_;
  ++new_lines_;
  hunks_.line(differs_);
  in_line_ = false;
}

void line_comparer::finish() {
  if (in_line_) {  // the converted text ends without a line feed: so must the file's line
    if (!original_over_) {
      const int o = original_.get();
      if (o != END_OF_INPUT) differs_ = true;
      if (o != END_OF_INPUT && o != LINE_FEED) original_.pass_line();
    }
    end_line();
  }
  while (!original_.at_end()) {  // the file's lines past the converted text
    original_.pass_line();
    ++old_lines_;
    hunks_.line(true);
  }
  hunks_.finish(old_lines_, new_lines_);
}

hunk_printer::role hunk_printer::role_of_next_line() {
  ++line_;
  if (!have_hunk_) {
    if (no_more_hunks_ || !hunks_.pop(hunk_)) {
      no_more_hunks_ = true;
      return role::outside;
    }
    have_hunk_ = true;
  }
  if (line_ < hunk_.first) return role::outside;
  if (line_ == hunk_.first) {
    print_headers(hunk_);
    run_ = 0;
    left_in_run_ = hunk_.runs[0];
    left_in_hunk_ = 0;
    for (const long long n : hunk_.runs) left_in_hunk_ += n;
  }
  while (left_in_run_ == 0) left_in_run_ = hunk_.runs[++run_];
  --left_in_run_;
  if (--left_in_hunk_ == 0) have_hunk_ = false;
  return run_ % 2 == 0 ? role::context : role::changed;
}

void hunk_printer::start_line() {
  in_line_ = true;
  switch (role_of_next_line()) {
    case role::outside:
      original_.pass_line();
      showing_line_ = false;
      break;
    case role::context:
      original_.pass_line();
      std::fputc(' ', to_);
      showing_line_ = true;
      break;
    case role::changed:
      print_original_line();
      std::fputc('+', to_);
      showing_line_ = true;
      break;
  }
}

void hunk_printer::print_original_line() {
  if (original_.at_end()) return;  // the converted text has a line the file has not
  std::fputc('-', to_);
  if (!original_.pass_line(to_)) no_newline();
}

void hunk_printer::no_newline() { std::fputs("\n\\ No newline at end of file\n", to_); }

bool hunk_printer::write(const unsigned char* bytes, std::size_t size) {
  std::size_t i = 0;
  while (i < size) {
    if (!in_line_) start_line();
    const unsigned char* start = bytes + i;
    const auto* lf = static_cast<const unsigned char*>(std::memchr(start, LINE_FEED, size - i));
    const std::size_t n = lf != nullptr ? static_cast<std::size_t>(lf - start) + 1 : size - i;
    if (showing_line_) std::fwrite(start, 1, n, to_);
    i += n;
    if (lf != nullptr) in_line_ = false;
  }
  return true;
}

void hunk_printer::finish() {
  if (in_line_ && showing_line_) no_newline();
  in_line_ = false;
  while (!original_.at_end()) {  // the file's lines past the converted text
    if (role_of_next_line() == role::outside)
      original_.pass_line();
    else
      print_original_line();
  }
}

namespace {

// A name as diff headers write it: followed by a tab, which ends it for patch even when it holds
// spaces; in double quotes with C escapes when it holds a quote, a backslash or a control
// character, as patch and git read such names. A leading "./" (given to keep a name that begins
// with '-' from being an option) is dropped: git apply takes no such path.
std::string header_name(std::string name) {
  while (name.rfind("./", 0) == 0) name.erase(0, 2);
  const bool plain = std::none_of(name.begin(), name.end(), [](char c) {
    return c == '"' || c == '\\' || static_cast<unsigned char>(c) < 0x20;
  });
  if (plain) return name + "\t";
  std::string quoted = "\"";
  for (const char c : name) {
    switch (c) {
      case '"': quoted += "\\\""; break;
      case '\\': quoted += "\\\\"; break;
      case '\t': quoted += "\\t"; break;
      case '\n': quoted += "\\n"; break;
      default:
        if (static_cast<unsigned char>(c) < 0x20) {
          char octal[5];
          std::snprintf(octal, sizeof octal, "\\%03o", static_cast<unsigned char>(c));
          quoted += octal;
        } else {
          quoted += c;
        }
    }
  }
  return quoted + "\"";
}

// "start,count", or "start" for one line; an empty range starts at the line before it.
std::string range(long long first, long long count) {
  const long long start = count == 0 ? first - 1 : first;
  return count == 1 ? std::to_string(start) : std::to_string(start) + "," + std::to_string(count);
}

}  // namespace

void hunk_printer::print_headers(const hunk& h) {
  if (!printed_) {
    const std::string name = header_name(name_);
    std::fputs(("--- " + name + "\n+++ " + name + "\n").c_str(), to_);
    printed_ = true;
  }
  const std::string header =
      "@@ -" + range(h.first, h.old_lines) + " +" + range(h.first, h.new_lines) + " @@\n";
  std::fputs(header.c_str(), to_);
}

}  // namespace tenmaru
