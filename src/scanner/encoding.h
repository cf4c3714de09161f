// The two encodings a source may be in, the four marks in each, and what well-formed UTF-8 is.
#pragma once

#include <cstddef>

#include "stream/input_stream.h"

namespace tenmaru {

enum class text_encoding { shift_jis, utf8 };

// A comma or full stop as it stands in a text: one of the four Japanese marks, or an ASCII one.
// The first four are the marks a style writes.
enum class mark : unsigned char {
  ideographic_comma,      // 、
  ideographic_full_stop,  // 。
  fullwidth_comma,        // ，
  fullwidth_full_stop,    // ．
  ascii_comma,            // ,
  ascii_full_stop,        // .
};

inline constexpr int JAPANESE_MARK_COUNT = 4;
inline constexpr int MARK_COUNT = 6;

constexpr bool is_comma(mark m) {
  return m == mark::ideographic_comma || m == mark::fullwidth_comma || m == mark::ascii_comma;
}

struct encoded_mark {
  std::size_t size;
  unsigned char bytes[3];
};

inline constexpr encoded_mark SHIFT_JIS_MARKS[MARK_COUNT] = {
    {2, {0x81, 0x41}},  // 、
    {2, {0x81, 0x42}},  // 。
    {2, {0x81, 0x43}},  // ，
    {2, {0x81, 0x44}},  // ．
    {1, {','}},        {1, {'.'}},
};

inline constexpr encoded_mark UTF8_MARKS[MARK_COUNT] = {
    {3, {0xE3, 0x80, 0x81}},  // 、 U+3001
    {3, {0xE3, 0x80, 0x82}},  // 。 U+3002
    {3, {0xEF, 0xBC, 0x8C}},  // ， U+FF0C
    {3, {0xEF, 0xBC, 0x8E}},  // ． U+FF0E
    {1, {','}},
    {1, {'.'}},
};

constexpr const encoded_mark& mark_bytes(text_encoding encoding, mark m) {
  const auto index = static_cast<std::size_t>(m);
  return encoding == text_encoding::utf8 ? UTF8_MARKS[index] : SHIFT_JIS_MARKS[index];
}

// Whether a character that begins with `first` may be one of the four Japanese marks: 0x81 in
// Shift-JIS, 0xE3 or 0xEF in UTF-8. Most characters are ruled out by it.
constexpr bool may_begin_mark(text_encoding encoding, unsigned char first) {
  return encoding == text_encoding::utf8 ? (first == 0xE3 || first == 0xEF) : first == 0x81;
}

// The Shift-JIS marks share their first byte, so the second tells which one a character is:
// a table from the second byte to the mark, or -1.
struct second_byte_table {
  signed char kind[256];
};

constexpr second_byte_table make_shift_jis_second_bytes() {
  second_byte_table table{};
  for (auto& k : table.kind) k = -1;
  for (int m = 0; m < JAPANESE_MARK_COUNT; ++m) {
    table.kind[SHIFT_JIS_MARKS[m].bytes[1]] = static_cast<signed char>(m);
  }
  return table;
}

inline constexpr second_byte_table SHIFT_JIS_SECOND_BYTES = make_shift_jis_second_bytes();
inline constexpr unsigned char SHIFT_JIS_MARK_FIRST_BYTE = 0x81;

constexpr bool shift_jis_marks_share_first_byte() {
  for (int m = 0; m < JAPANESE_MARK_COUNT; ++m) {
    const encoded_mark& bytes = SHIFT_JIS_MARKS[m];
    if (bytes.size != 2 || bytes.bytes[0] != SHIFT_JIS_MARK_FIRST_BYTE) return false;
  }
  return true;
}
static_assert(shift_jis_marks_share_first_byte());

// Which of the four Japanese marks `bytes` are exactly, or -1.
constexpr int find_mark(text_encoding encoding, const unsigned char* bytes, std::size_t size) {
  if (size == 0 || !may_begin_mark(encoding, bytes[0])) return -1;
  if (encoding == text_encoding::shift_jis) {
    return size == 2 ? SHIFT_JIS_SECOND_BYTES.kind[bytes[1]] : -1;
  }
  for (int m = 0; m < JAPANESE_MARK_COUNT; ++m) {
    const encoded_mark& mark_of = UTF8_MARKS[m];
    if (mark_of.size != size) continue;
    std::size_t i = 0;
    while (i < size && bytes[i] == mark_of.bytes[i]) ++i;
    if (i == size) return m;
  }
  return -1;
}

// A Shift-JIS lead byte begins a two-byte character; its second byte is never read as ASCII.
constexpr bool is_lead_byte(int c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }

// A UTF-8 lead byte: how many continuation bytes follow it, and the range of the first of them
// (the later ones are always 0x80 to 0xBF). The narrower first ranges rule out overlong forms,
// surrogates and code points above U+10FFFF. `continuation` is 0 for a byte that begins no
// multi-byte sequence.
struct utf8_lead {
  int continuation;
  unsigned char first_low;
  unsigned char first_high;
};

constexpr utf8_lead utf8_lead_of(int c) {
  if (c >= 0xC2 && c <= 0xDF) return {1, 0x80, 0xBF};
  if (c == 0xE0) return {2, 0xA0, 0xBF};
  if (c == 0xED) return {2, 0x80, 0x9F};
  if (c >= 0xE1 && c <= 0xEF) return {2, 0x80, 0xBF};
  if (c == 0xF0) return {3, 0x90, 0xBF};
  if (c >= 0xF1 && c <= 0xF3) return {3, 0x80, 0xBF};
  if (c == 0xF4) return {3, 0x80, 0x8F};
  return {0, 0, 0};
}

constexpr bool is_utf8_continuation(int c) { return c >= 0x80 && c <= 0xBF; }

// The length of the well-formed UTF-8 sequence that `bytes` begin with, or 0 (also for a byte
// below 0x80). All the continuation bytes that its lead byte announces must be at hand.
constexpr std::size_t utf8_sequence_length(const unsigned char* bytes) {
  const utf8_lead lead = utf8_lead_of(bytes[0]);
  if (lead.continuation == 0) return 0;
  if (bytes[1] < lead.first_low || bytes[1] > lead.first_high) return 0;
  for (int k = 2; k <= lead.continuation; ++k) {
    if (!is_utf8_continuation(bytes[k])) return 0;
  }
  return static_cast<std::size_t>(lead.continuation) + 1;
}

// The code point of the well-formed UTF-8 sequence of `length` bytes at `bytes`.
constexpr char32_t utf8_code_point(const unsigned char* bytes, std::size_t length) {
  constexpr unsigned char LEAD_BITS[] = {0, 0x7F, 0x1F, 0x0F, 0x07};
  char32_t cp = bytes[0] & LEAD_BITS[length];
  for (std::size_t k = 1; k < length; ++k) cp = (cp << 6) | (bytes[k] & 0x3F);
  return cp;
}

// The characters that pTeX (Shift-JIS) and upTeX (UTF-8) read as letters, which a control-word
// name may hold besides the ASCII letters: in JIS X 0208 the rows 3 to 6 (full-width letters
// and digits, hiragana, katakana, Greek) and 16 to 84 (kanji); in Unicode kana, kanji, hangul
// and the full-width letters and digits.
constexpr bool is_shift_jis_letter(unsigned char first, unsigned char second) {
  int row = 0;
  if (first >= 0x81 && first <= 0x9F) {
    row = 2 * (first - 0x81) + 1;
  } else if (first >= 0xE0 && first <= 0xEF) {
    row = 2 * (first - 0xC1) + 1;
  } else {
    return false;
  }
  const bool second_ok = (second >= 0x40 && second <= 0x7E) || (second >= 0x80 && second <= 0xFC);
  if (!second_ok) return false;
  if (second >= 0x9F) ++row;
  return (row >= 3 && row <= 6) || (row >= 16 && row <= 84);
}

constexpr bool is_unicode_letter(char32_t cp) {
  constexpr char32_t RANGES[][2] = {
      {0x3041, 0x30FF}, {0x31F0, 0x31FF}, {0xFF66, 0xFF9D},   {0x3400, 0x4DBF},
      {0x4E00, 0x9FFF}, {0xF900, 0xFAFF}, {0x20000, 0x3FFFF}, {0xAC00, 0xD7AF},
      {0xFF10, 0xFF19}, {0xFF21, 0xFF3A}, {0xFF41, 0xFF5A},
  };
  for (const auto& range : RANGES) {
    if (cp >= range[0] && cp <= range[1]) return true;
  }
  return false;
}

}  // namespace tenmaru
