// A block of 64 bytes as the 64 bits of a word, one for each byte: what the byte is of. For the
// survey of the encoding, which looks at every byte of the input. The bits are made 16 bytes at a
// time with SSE2 where the processor has it (every x86-64 one), and otherwise eight at a time in
// a word, without a branch; both ways give the same bits (the tests build the second way too).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#if !defined(TENMARU_PORTABLE_WORDS) && (defined(__SSE2__) || defined(_M_X64))
#define TENMARU_SSE2_WORDS 1
#include <emmintrin.h>
#endif

namespace tenmaru::byte_words {

constexpr std::size_t BLOCK = 64;  // bytes, one for each bit of a word
constexpr std::uint64_t ONES = 0x0101010101010101u;
constexpr std::uint64_t HIGH_BITS = 0x8080808080808080u;
constexpr std::uint64_t LOW_BITS = 0x7F7F7F7F7F7F7F7Fu;

inline std::uint64_t word_at(const unsigned char* bytes) {
  std::uint64_t word = 0;
  std::memcpy(&word, bytes, sizeof word);
  return word;
}

// Each function below gives 0x80 in each byte that is of its kind, 0 in the others. A byte's
// low seven bits plus (0x80 - n) carry into its high bit when they are n or more, and never into
// the next byte.
constexpr std::uint64_t low_seven_at_least(std::uint64_t word, unsigned n) {
  return ((word & LOW_BITS) + (0x80u - n) * ONES) & HIGH_BITS;
}
constexpr std::uint64_t bytes_equal(std::uint64_t word, unsigned char value) {
  const std::uint64_t x = word ^ (value * ONES);
  return ~(((x & LOW_BITS) + LOW_BITS) | x | LOW_BITS);
}
// 0x81-0x9F and 0xE0-0xFC: the bytes that may begin a two-byte character.
constexpr std::uint64_t lead_bytes(std::uint64_t word) {
  const std::uint64_t low = (low_seven_at_least(word, 0x01) & ~low_seven_at_least(word, 0x20)) |
                            (low_seven_at_least(word, 0x60) & ~low_seven_at_least(word, 0x7D));
  return word & HIGH_BITS & low;
}
constexpr std::uint64_t bytes_from_fd(std::uint64_t word) {
  return word & low_seven_at_least(word, 0x7D);
}
// 0x00-0x3F, 0x7F and 0xFD-0xFF: the bytes that cannot end one.
constexpr std::uint64_t amiss_second_bytes(std::uint64_t word) {
  return (~word & ~low_seven_at_least(word, 0x40) & HIGH_BITS) | bytes_equal(word, 0x7F) |
         bytes_from_fd(word);
}
// 0x80, 0xA0 and 0xFD-0xFF: the bytes that are no character of their own.
constexpr std::uint64_t amiss_alone_bytes(std::uint64_t word) {
  return bytes_equal(word, 0x80) | bytes_equal(word, 0xA0) | bytes_from_fd(word);
}
// The high bits of eight bytes as the eight bits of a byte, the first byte lowest.
constexpr std::uint64_t gathered(std::uint64_t high_bits) {
  return ((high_bits >> 7) * 0x0102040810204080u) >> 56;
}

// 0xE0-0xEF: the bytes that begin a UTF-8 character of three bytes.
constexpr std::uint64_t three_byte_leads(std::uint64_t word) {
  return bytes_equal(word & (0xF0 * ONES), 0xE0);
}

struct block_bits {
  // As Shift-JIS: a bit for each byte that may begin a character,
  std::uint64_t lead = 0;
  std::uint64_t amiss_second = 0;  // ... that cannot end one,
  std::uint64_t amiss_alone = 0;   // ... that is no character of its own.
  // As UTF-8: a bit for each byte that begins a character of three bytes.
  std::uint64_t three_byte_lead = 0;
};

// Whether any of the BLOCK bytes is above 0x7F.
inline bool has_non_ascii(const unsigned char* bytes) {
  std::uint64_t ored = 0;
  for (std::size_t k = 0; k < BLOCK / 8; ++k) ored |= word_at(bytes + 8 * k);
  return (ored & HIGH_BITS) != 0;
}

#ifdef TENMARU_SSE2_WORDS

// A mask of the bytes from `low` to `high`: c - low, as a byte, is at most high - low.
inline __m128i bytes_between(__m128i v, unsigned char low, unsigned char high) {
  const __m128i from_low = _mm_sub_epi8(v, _mm_set1_epi8(static_cast<char>(low + 0x80)));
  return _mm_cmplt_epi8(from_low, _mm_set1_epi8(static_cast<char>(high - low - 0x7F)));
}
inline __m128i bytes_equal_to(__m128i v, unsigned char value) {
  return _mm_cmpeq_epi8(v, _mm_set1_epi8(static_cast<char>(value)));
}
inline std::uint64_t bits_of(__m128i mask, std::size_t at) {
  return static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(mask))) << at;
}

inline block_bits bits_of_block(const unsigned char* bytes) {
  block_bits bits;
  for (std::size_t k = 0; k < BLOCK; k += 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + k));
    const __m128i above_fc = bytes_between(v, 0xFD, 0xFF);
    bits.lead |=
        bits_of(_mm_or_si128(bytes_between(v, 0x81, 0x9F), bytes_between(v, 0xE0, 0xFC)), k);
    bits.amiss_second |=
        bits_of(_mm_or_si128(bytes_between(v, 0x40, 0x7E), bytes_between(v, 0x80, 0xFC)), k) ^
        (std::uint64_t{0xFFFF} << k);
    bits.amiss_alone |= bits_of(
        _mm_or_si128(_mm_or_si128(bytes_equal_to(v, 0x80), bytes_equal_to(v, 0xA0)), above_fc), k);
    bits.three_byte_lead |= bits_of(bytes_between(v, 0xE0, 0xEF), k);
  }
  return bits;
}

#else

inline block_bits bits_of_block(const unsigned char* bytes) {
  block_bits bits;
  for (std::size_t k = 0; k < BLOCK / 8; ++k) {
    const std::uint64_t word = word_at(bytes + 8 * k);
    bits.lead |= gathered(lead_bytes(word)) << (8 * k);
    bits.amiss_second |= gathered(amiss_second_bytes(word)) << (8 * k);
    bits.amiss_alone |= gathered(amiss_alone_bytes(word)) << (8 * k);
    bits.three_byte_lead |= gathered(three_byte_leads(word)) << (8 * k);
  }
  return bits;
}

#endif

constexpr std::uint64_t EVEN_BITS = 0x5555555555555555u;

// Which of a block's lead bytes begin a character. In a run of bytes that may begin one, the
// first begins one (the byte before the run cannot begin one, so it ended a character), the
// second ends it, and so on: a run begun at an even bit has its first bytes at even bits, one
// begun at an odd bit at odd bits. With `after_first`, the block's first byte ends the character
// begun by the last byte before it.
constexpr std::uint64_t first_bytes(std::uint64_t lead, bool after_first) {
  if (after_first) lead &= ~std::uint64_t{1};
  const std::uint64_t starts = lead & ~(lead << 1);
  // Adding a run's lowest bit carries through the run and clears it.
  const std::uint64_t begun_even = lead & ~(lead + (starts & EVEN_BITS));
  const std::uint64_t begun_odd = lead & ~begun_even;
  return (begun_even & EVEN_BITS) | (begun_odd & ~EVEN_BITS);
}

}  // namespace tenmaru::byte_words
