#include "driver/encoding_detection.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

#include "driver/byte_words.h"

namespace tenmaru {

using namespace byte_words;

namespace {

constexpr std::size_t STAGE_SIZE = 64 * 1024;
constexpr unsigned char UTF8_BYTE_ORDER_MARK[] = {0xEF, 0xBB, 0xBF};
constexpr unsigned char LINE_FEED = 0x0A;

// The high bit of each of eight bytes that is a line feed or above 0x7F. Above the first such
// byte a line feed may be marked where there is none, but the lowest mark is always right.
std::uint64_t line_feeds_and_non_ascii(std::uint64_t word) {
  const std::uint64_t x = word ^ (LINE_FEED * ONES);
  return ((x - ONES) & ~x & HIGH_BITS) | (word & HIGH_BITS);
}

// The position of the first line feed or byte above 0x7F from `i`, or `end`.
std::size_t next_line_feed_or_non_ascii(const unsigned char* s, std::size_t i, std::size_t end) {
  for (; i + sizeof(std::uint64_t) <= end; i += sizeof(std::uint64_t)) {
    const std::uint64_t marks = line_feeds_and_non_ascii(word_at(s + i));
    if (marks != 0) return i + static_cast<std::size_t>(std::countr_zero(marks)) / 8;
  }
  while (i < end && s[i] != LINE_FEED && s[i] < 0x80) ++i;
  return i;
}

// What a byte may not be in Shift-JIS. AMISS_ALONE >> 1 is AMISS_SECOND, so that whether the
// byte before began a character (1 or 0) picks the bit to look at.
enum : unsigned char {
  LEAD = 1,          // it is the first byte of a two-byte character (when it is not the second)
  AMISS_SECOND = 2,  // it cannot be the second byte of one (0x00-0x3F, 0x7F, 0xFD-0xFF)
  AMISS_ALONE = 4,   // it is no character of its own (0x80, 0xA0, 0xFD-0xFF)
};

struct byte_classes {
  unsigned char of[256];
};

constexpr byte_classes make_shift_jis_classes() {
  byte_classes classes{};
  for (int c = 0; c < 256; ++c) {
    unsigned char k = 0;
    if (is_lead_byte(c)) k |= LEAD;
    if (!((c >= 0x40 && c <= 0x7E) || (c >= 0x80 && c <= 0xFC))) k |= AMISS_SECOND;
    if (c == 0x80 || c == 0xA0 || c >= 0xFD) k |= AMISS_ALONE;
    classes.of[c] = k;
  }
  return classes;
}

constexpr byte_classes SHIFT_JIS_CLASSES = make_shift_jis_classes();

// Whether two bytes are a two-byte character: most of Japanese text, taken a pair at a time by
// one look-up.
struct pair_table {
  bool of[256 * 256];
};

constexpr pair_table make_whole_pairs() {
  pair_table table{};
  for (int first = 0; first < 256; ++first) {
    for (int second = 0; second < 256; ++second) {
      table.of[first << 8 | second] = (SHIFT_JIS_CLASSES.of[first] & LEAD) != 0 &&
                                      (SHIFT_JIS_CLASSES.of[second] & AMISS_SECOND) == 0;
    }
  }
  return table;
}

constexpr pair_table WHOLE_PAIRS = make_whole_pairs();

// Three well-formed UTF-8 characters of three bytes each, one after the other: Japanese text in
// UTF-8. Reads up to eight bytes past `bytes`.
bool begins_utf8_run(const unsigned char* bytes) {
  constexpr std::size_t RUN = 3;
  constexpr std::size_t LENGTH = 3;
  for (std::size_t k = 0; k < RUN; ++k) {
    if (utf8_sequence_length(bytes + k * LENGTH) != LENGTH) return false;
  }
  return true;
}

// The bits of a block's bytes at which such a run may begin: bytes 0xE0-0xEF three apart, from
// the bits of those in the block. (Rare in Shift-JIS text, so that begins_utf8_run() is seldom
// asked.) Of the bytes after the block nothing is known here: a run that reaches them may begin.
std::uint64_t may_begin_utf8_runs(std::uint64_t three_byte_leads) {
  const std::uint64_t reach_past_3 = ~std::uint64_t{0} << (BLOCK - 3);
  const std::uint64_t reach_past_6 = ~std::uint64_t{0} << (BLOCK - 6);
  return three_byte_leads & (three_byte_leads >> 3 | reach_past_3) &
         (three_byte_leads >> 6 | reach_past_6);
}

}  // namespace

encoding_survey::encoding_survey() : staged_(STAGE_SIZE + LOOKAHEAD) {}

void encoding_survey::feed(const unsigned char* bytes, std::size_t size) {
  if (!has_nul_ && size > 0 && std::memchr(bytes, 0, size) != nullptr) has_nul_ = true;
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
  if (sjis_fits_ && sjis_in_character_ != 0) {
    // The input ends after the first byte of a character.
    sjis_fits_ = false;
    sjis_misfit_offset_ = base_ + static_cast<long long>(size_) - 1;
  }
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
    // The line walk below finds the line of a misfit.
    const long long misfit = walk_shift_jis(end);
    if (misfit >= 0) {
      sjis_fits_ = false;
      sjis_misfit_offset_ = misfit;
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
    i = next_line_feed_or_non_ascii(s, i, end);
    if (i >= end) break;
    if (s[i] == LINE_FEED) {
      end_line(i++);
    } else if (const std::size_t length = utf8_sequence_length(s + i); length > 0) {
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

// Character by character as Shift-JIS: a lead byte must be followed by a second byte, no other
// byte may be one of those that are no character of their own, and no run of UTF-8 characters
// may begin anywhere (each of its bytes 0xE0-0xEF is the first or the second byte of a two-byte
// character as Shift-JIS, whatever the bytes before it, so a run is a misfit wherever it
// begins). Blocks of BLOCK bytes are taken at once, as bits of a word (which byte begins a
// character follows from the runs of bytes that may); the bytes after the last whole block one
// at a time. The offset of the first misfit, or -1.
long long encoding_survey::walk_shift_jis(std::size_t end) {
  const unsigned char* s = staged_.data();
  std::size_t i = sjis_pos_;
  for (; i + BLOCK <= end; i += BLOCK) {
    const bool after_first = sjis_in_character_ != 0;
    // Blocks of ASCII, most of them in many documents, are plain whatever they hold.
    if (!after_first && !has_non_ascii(s + i)) continue;
    const block_bits bits = bits_of_block(s + i);
    const std::uint64_t first = first_bytes(bits.lead, after_first);
    const std::uint64_t second = first << 1 | (after_first ? 1 : 0);
    const std::uint64_t bad_second = second & bits.amiss_second;
    const std::uint64_t bad_alone = ~second & bits.amiss_alone;
    // The character that does not fit: the one a bad second byte ends, or a bad byte alone.
    const long long at_second =
        bad_second != 0 ? std::countr_zero(bad_second) - 1 : static_cast<long long>(BLOCK);
    const long long alone =
        bad_alone != 0 ? std::countr_zero(bad_alone) : static_cast<long long>(BLOCK);
    long long misfit = std::min(at_second, alone);
    // A run is read past the block: there are LOOKAHEAD bytes after `end`.
    for (std::uint64_t may = may_begin_utf8_runs(bits.three_byte_lead); may != 0; may &= may - 1) {
      const auto at = static_cast<long long>(std::countr_zero(may));
      if (at >= misfit) break;
      if (begins_utf8_run(s + i + static_cast<std::size_t>(at))) misfit = at;
    }
    if (misfit < static_cast<long long>(BLOCK)) {
      sjis_pos_ = i;
      return base_ + static_cast<long long>(i) + misfit;
    }
    sjis_in_character_ = (first >> (BLOCK - 1)) & 1;
  }
  sjis_pos_ = i;
  const long long run = first_utf8_run(end);
  const long long character = walk_shift_jis_exactly(end);
  return character < 0 ? run : run < 0 ? character : std::min(character, run);
}

// The bytes from sjis_pos_ to `end` one at a time: runs of ASCII eight bytes at a time, and
// two-byte characters a pair at a time.
long long encoding_survey::walk_shift_jis_exactly(std::size_t end) {
  const unsigned char* s = staged_.data();
  const unsigned char* classes = SHIFT_JIS_CLASSES.of;
  std::size_t i = sjis_pos_;
  if (sjis_in_character_ != 0 && i < end) {  // the second byte of a character begun before
    if ((classes[s[i]] & AMISS_SECOND) != 0) return base_ + static_cast<long long>(i) - 1;
    ++i;
    sjis_in_character_ = 0;
  }
  while (i < end) {
    while (i + sizeof(std::uint64_t) <= end && (word_at(s + i) & HIGH_BITS) == 0) {
      i += sizeof(std::uint64_t);
    }
    while (i + 1 < end && WHOLE_PAIRS.of[s[i] << 8 | s[i + 1]]) i += 2;
    if (i >= end) break;
    const unsigned k = classes[s[i]];
    if ((k & LEAD) != 0) {
      if (i + 1 < end) return base_ + static_cast<long long>(i);  // its second byte is amiss
      sjis_in_character_ = 1;  // its second byte comes with the next bytes
      ++i;
      break;
    }
    if ((k & AMISS_ALONE) != 0) return base_ + static_cast<long long>(i);
    ++i;
  }
  sjis_pos_ = i;
  return -1;
}

// The offset of the first run of UTF-8 characters from sjis_pos_ to `end`, or -1.
long long encoding_survey::first_utf8_run(std::size_t end) const {
  for (std::size_t i = sjis_pos_; i < end; ++i) {
    if (begins_utf8_run(staged_.data() + i)) return base_ + static_cast<long long>(i);
  }
  return -1;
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
  if (sjis_fits_) from = std::min(from, sjis_pos_);
  from = std::min(from, size_);
  std::memmove(staged_.data(), staged_.data() + from, size_ - from);
  size_ -= from;
  base_ += static_cast<long long>(from);
  line_pos_ -= from;
  if (sjis_fits_) sjis_pos_ -= from;
}

}  // namespace tenmaru
