#include "driver/encoding_detection.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace tenmaru {

namespace {

constexpr std::size_t STAGE_SIZE = 64 * 1024;
constexpr std::size_t RUN_SCAN_BLOCK = 64;
constexpr unsigned char UTF8_BYTE_ORDER_MARK[] = {0xEF, 0xBB, 0xBF};
constexpr unsigned char LINE_FEED = 0x0A;
constexpr std::uint64_t HIGH_BITS = 0x8080808080808080u;
constexpr std::uint64_t ONES = 0x0101010101010101u;

std::uint64_t word_at(const unsigned char* bytes) {
  std::uint64_t word = 0;
  std::memcpy(&word, bytes, sizeof word);
  return word;
}

// Whether any of eight bytes is a line feed.
bool has_line_feed(std::uint64_t word) {
  const std::uint64_t x = word ^ (LINE_FEED * ONES);
  return ((x - ONES) & ~x & HIGH_BITS) != 0;
}

// What a byte may be in Shift-JIS.
enum : unsigned char {
  LEAD = 1,    // the first byte of a two-byte character
  SECOND = 2,  // the second byte of one
  KANA = 4,    // half-width katakana, a character of one byte
};

struct byte_classes {
  unsigned char of[256];
};

constexpr byte_classes make_shift_jis_classes() {
  byte_classes classes{};
  for (int c = 0; c < 256; ++c) {
    unsigned char k = 0;
    if (is_lead_byte(c)) k |= LEAD;
    if ((c >= 0x40 && c <= 0x7E) || (c >= 0x80 && c <= 0xFC)) k |= SECOND;
    if (c >= 0xA1 && c <= 0xDF) k |= KANA;
    classes.of[c] = k;
  }
  return classes;
}

constexpr byte_classes SHIFT_JIS_CLASSES = make_shift_jis_classes();

// utf8_sequence_length() by a table of the lead bytes, for the walk over every character of a
// UTF-8 file.
struct utf8_lead_table {
  utf8_lead of[256];
};

constexpr utf8_lead_table make_utf8_leads() {
  utf8_lead_table table{};
  for (int c = 0; c < 256; ++c) table.of[c] = utf8_lead_of(c);
  return table;
}

constexpr utf8_lead_table UTF8_LEADS = make_utf8_leads();

std::size_t utf8_length(const unsigned char* bytes) {
  const utf8_lead& lead = UTF8_LEADS.of[bytes[0]];
  if (lead.continuation == 0 || bytes[1] < lead.first_low || bytes[1] > lead.first_high) return 0;
  for (int k = 2; k <= lead.continuation; ++k) {
    if (!is_utf8_continuation(bytes[k])) return 0;
  }
  return static_cast<std::size_t>(lead.continuation) + 1;
}

constexpr bool begins_three_byte_utf8(unsigned char c) { return (c & 0xF0) == 0xE0; }
constexpr bool continues_utf8(unsigned char c) { return (c & 0xC0) == 0x80; }

// Whether a run of UTF-8 characters may begin at any of RUN_SCAN_BLOCK positions from `bytes`:
// written without branches, so that the compiler takes many bytes at once. Reads up to six
// bytes past the block.
bool may_begin_utf8_runs(const unsigned char* bytes) {
  unsigned char may = 0;
  for (std::size_t k = 0; k < RUN_SCAN_BLOCK; ++k) {
    may |= static_cast<unsigned char>(
        begins_three_byte_utf8(bytes[k]) & continues_utf8(bytes[k + 1]) &
        begins_three_byte_utf8(bytes[k + 3]) & continues_utf8(bytes[k + 4]) &
        begins_three_byte_utf8(bytes[k + 6]));
  }
  return may != 0;
}

// Three well-formed UTF-8 characters of three bytes each, one after the other: Japanese text in
// UTF-8. Reads up to eight bytes past `bytes`.
bool begins_utf8_run(const unsigned char* bytes) {
  constexpr std::size_t RUN = 3;
  constexpr std::size_t LENGTH = 3;
  if (!begins_three_byte_utf8(bytes[0])) return false;
  for (std::size_t k = 0; k < RUN; ++k) {
    if (utf8_sequence_length(bytes + k * LENGTH) != LENGTH) return false;
  }
  return true;
}

}  // namespace

encoding_survey::encoding_survey() : staged_(STAGE_SIZE + LOOKAHEAD) {}

void encoding_survey::feed(const unsigned char* bytes, std::size_t size) {
  if (!has_nul_ && size > 0 && std::memchr(bytes, 0, size) != nullptr) has_nul_ = true;
  total_ += static_cast<long long>(size);
  while (size > 0) {
    const std::size_t n = std::min(size, STAGE_SIZE - size_);
    std::memcpy(staged_.data() + size_, bytes, n);
    size_ += n;
    bytes += n;
    size -= n;
    if (size_ == STAGE_SIZE) {
      walk(size_ - LOOKAHEAD);
      keep_unwalked();
    }
  }
}

encoding_verdict encoding_survey::finish() {
  // Past the end, bytes that continue nothing: a character cut off by the end does not fit.
  std::fill(staged_.begin() + static_cast<std::ptrdiff_t>(size_), staged_.end(), 0);
  walk(size_);
  end_line(size_);

  encoding_verdict verdict;
  verdict.byte_order_mark = byte_order_mark_;
  verdict.has_nul = has_nul_;
  if (byte_order_mark_ || utf8_lines_ > broken_lines_) {
    verdict.encoding = text_encoding::utf8;
    verdict.fits = broken_lines_ == 0;
    verdict.misfit_line = first_broken_line_;
  } else {
    verdict.encoding = text_encoding::shift_jis;
    verdict.fits = sjis_fits_;
    verdict.misfit_line = sjis_misfit_line_;
  }
  return verdict;
}

void encoding_survey::walk(std::size_t end) {
  if (base_ == 0) {
    byte_order_mark_ =
        size_ >= sizeof UTF8_BYTE_ORDER_MARK &&
        std::memcmp(staged_.data(), UTF8_BYTE_ORDER_MARK, sizeof UTF8_BYTE_ORDER_MARK) == 0;
  }
  if (sjis_fits_) {
    // The first misfit of either kind; the line walk below finds its line.
    const std::size_t bad_character = walk_shift_jis(end);
    const std::size_t utf8_run = find_utf8_run(end);
    const std::size_t misfit = std::min(bad_character, utf8_run);
    if (misfit != NONE) {
      sjis_fits_ = false;
      sjis_misfit_offset_ = base_ + static_cast<long long>(misfit);
    }
  }
  walk_lines(end);
}

// Line by line: whether each line is well-formed UTF-8. A line is given up at its first byte
// that begins no well-formed sequence, and the walk goes on at its end.
void encoding_survey::walk_lines(std::size_t end) {
  const unsigned char* s = staged_.data();
  std::size_t i = line_pos_;
  while (i < end) {
    if (line_is_broken_) {
      const void* lf = std::memchr(s + i, LINE_FEED, end - i);
      if (lf == nullptr) {
        i = end;
        break;
      }
      i = static_cast<std::size_t>(static_cast<const unsigned char*>(lf) - s);
      end_line(i++);
      continue;
    }
    while (i + sizeof(std::uint64_t) <= end) {
      const std::uint64_t word = word_at(s + i);
      if ((word & HIGH_BITS) != 0 || has_line_feed(word)) break;
      i += sizeof word;
    }
    if (i >= end) break;
    const unsigned char c = s[i];
    if (c == LINE_FEED) {
      end_line(i++);
    } else if (c < 0x80) {
      ++i;
    } else if (const std::size_t length = utf8_length(s + i); length > 0) {
      line_has_utf8_ = true;
      i += length;
    } else {
      line_is_broken_ = true;
      if (first_broken_line_ == 0) first_broken_line_ = line_;
      ++i;
    }
  }
  line_pos_ = i;
}

// Character by character as Shift-JIS; the position of the first byte that does not fit, or
// NONE. Most of a Japanese text is runs of two-byte characters: a run is taken at once, and only
// one with a second byte amiss is walked again a character at a time.
std::size_t encoding_survey::walk_shift_jis(std::size_t end) {
  const unsigned char* s = staged_.data();
  const unsigned char* classes = SHIFT_JIS_CLASSES.of;
  std::size_t i = sjis_pos_;
  while (i < end) {
    while (i + sizeof(std::uint64_t) <= end && (word_at(s + i) & HIGH_BITS) == 0) {
      i += sizeof(std::uint64_t);
    }
    while (i < end && s[i] < 0x80) ++i;
    const std::size_t run = i;
    unsigned char second_bytes = SECOND;
    while (i < end && (classes[s[i]] & LEAD) != 0) {
      second_bytes &= classes[s[i + 1]];
      i += 2;
    }
    if (second_bytes == 0) {
      for (i = run; (classes[s[i + 1]] & SECOND) != 0; i += 2) continue;
      return i;
    }
    while (i < end && (classes[s[i]] & KANA) != 0) ++i;
    if (i < end && s[i] >= 0x80 && (classes[s[i]] & (LEAD | KANA)) == 0) return i;
  }
  sjis_pos_ = i;
  return NONE;
}

// The position of the first run of three UTF-8 characters of three bytes, or NONE. Each of its
// bytes 0xE0-0xEF is a byte of a two-byte character in the walk above, whatever the bytes
// before it, so a run is a misfit wherever it begins. A block of positions is first looked over
// at once for the bytes 0xE0-0xEF three apart, and 0x80-0xBF after them, that a run needs.
std::size_t encoding_survey::find_utf8_run(std::size_t end) {
  const unsigned char* s = staged_.data();
  std::size_t i = run_pos_;
  for (; i + RUN_SCAN_BLOCK <= end; i += RUN_SCAN_BLOCK) {
    if (!may_begin_utf8_runs(s + i)) continue;
    for (std::size_t k = i; k < i + RUN_SCAN_BLOCK; ++k) {
      if (begins_utf8_run(s + k)) return k;
    }
  }
  for (; i < end; ++i) {
    if (begins_utf8_run(s + i)) return i;
  }
  run_pos_ = i;
  return NONE;
}

// The line walk tells the Shift-JIS walk the line of its misfit as it passes it.
void encoding_survey::end_line(std::size_t at) {
  if (line_is_broken_) {
    ++broken_lines_;
  } else if (line_has_utf8_) {
    ++utf8_lines_;
  }
  if (sjis_misfit_offset_ >= 0 && sjis_misfit_line_ == 0 &&
      base_ + static_cast<long long>(at) >= sjis_misfit_offset_) {
    sjis_misfit_line_ = line_;
  }
  ++line_;
  line_has_utf8_ = false;
  line_is_broken_ = false;
}

// Moves the bytes that a walk has still to take to the front.
void encoding_survey::keep_unwalked() {
  std::size_t from = line_pos_;
  if (sjis_fits_) from = std::min({from, sjis_pos_, run_pos_});
  from = std::min(from, size_);
  std::memmove(staged_.data(), staged_.data() + from, size_ - from);
  size_ -= from;
  base_ += static_cast<long long>(from);
  line_pos_ -= from;
  if (sjis_fits_) {
    sjis_pos_ -= from;
    run_pos_ -= from;
  }
}

}  // namespace tenmaru
