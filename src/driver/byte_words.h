// Bytes eight at a time, in a word: what a byte is of, as a bit of the word, without a branch,
// and a block of 64 bytes as the 64 bits of a word. For the survey of the encoding, which looks
// at every byte of the input.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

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

struct block_bits {
  std::uint64_t lead = 0;          // a bit for each byte that may begin a character
  std::uint64_t amiss_second = 0;  // ... that cannot end one
  std::uint64_t amiss_alone = 0;   // ... that is no character of its own
};

inline std::uint64_t ored_words(const unsigned char* bytes) {
  std::uint64_t ored = 0;
  for (std::size_t k = 0; k < BLOCK / 8; ++k) ored |= word_at(bytes + 8 * k);
  return ored;
}

inline block_bits bits_of_block(const unsigned char* bytes) {
  block_bits bits;
  for (std::size_t k = 0; k < BLOCK / 8; ++k) {
    const std::uint64_t word = word_at(bytes + 8 * k);
    bits.lead |= gathered(lead_bytes(word)) << (8 * k);
    bits.amiss_second |= gathered(amiss_second_bytes(word)) << (8 * k);
    bits.amiss_alone |= gathered(amiss_alone_bytes(word)) << (8 * k);
  }
  return bits;
}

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
