// Japanese text in Shift-JIS sixteen bytes at a time, where the processor has SSE2 (every x86-64
// one has): most of a document is runs of two-byte characters, and the fast loop hands each run
// here first, to be copied eight characters at once with its marks written in the style. The
// fast loop takes what is left a character at a time, by the same rule (and, without SSE2, all).
#pragma once

#include <bit>
#include <cstddef>

#include "scanner/encoding.h"

#if !defined(TENMARU_PORTABLE_WORDS) && (defined(__SSE2__) || defined(_M_X64))
#define TENMARU_SSE2_PAIRS 1
#include <emmintrin.h>
#endif

namespace tenmaru {

class whole_pairs {
 public:
  // `written[second]`: what the second byte of a character that begins with the marks' first
  // byte is written as (the style's mark for a mark).
  explicit whole_pairs(const unsigned char* written) {
#ifdef TENMARU_SSE2_PAIRS
    for (int m = 0; m < JAPANESE_MARK_COUNT; ++m) {
      const unsigned char* bytes = SHIFT_JIS_MARKS[m].bytes;
      read_as_[m] = lane(bytes[0], bytes[1]);
      written_as_[m] = lane(bytes[0], written[bytes[1]]);
    }
#else
    (void)written;
#endif
  }

  // Copies the whole characters from `q` on to `o`: each a lead byte (0x81-0x9F, 0xE0-0xFC) and
  // a byte from 0x40 on. Looks at sixteen bytes at a time while that many are left before `end`,
  // and stores sixteen (the room at `o` holds them) however many of them it takes. Returns where
  // it stopped.
  const unsigned char* copy(const unsigned char* q, const unsigned char* end,
                            unsigned char*& o) const {
#ifdef TENMARU_SSE2_PAIRS
    while (end - q >= CHUNK) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(q));
      const int leads =
          _mm_movemask_epi8(_mm_or_si128(between(v, 0x81, 0x9F), between(v, 0xE0, 0xFC)));
      const int seconds = _mm_movemask_epi8(between(v, 0x40, 0xFF));
      // A bit at each even offset where a whole character begins.
      const int whole = leads & (seconds >> 1) & FIRST_BYTES;
      __m128i out = v;
      for (int m = 0; m < JAPANESE_MARK_COUNT; ++m) {
        const __m128i is_mark = _mm_cmpeq_epi16(v, read_as_[m]);
        out = _mm_or_si128(_mm_andnot_si128(is_mark, out), _mm_and_si128(is_mark, written_as_[m]));
      }
      _mm_storeu_si128(reinterpret_cast<__m128i*>(o), out);
      if (whole != FIRST_BYTES) {  // the bytes of the characters before the first that is not
        const auto taken = static_cast<std::ptrdiff_t>(
            std::countr_zero(static_cast<unsigned>(~whole & FIRST_BYTES)));
        o += taken;
        return q + taken;
      }
      o += CHUNK;
      q += CHUNK;
    }
#else
    (void)end;
    (void)o;
#endif
    return q;
  }

 private:
#ifdef TENMARU_SSE2_PAIRS
  static constexpr std::ptrdiff_t CHUNK = 16;
  static constexpr int FIRST_BYTES = 0x5555;  // the bits of the bytes at even offsets

  // A character as a 16-bit lane: its first byte low, its second high.
  static __m128i lane(unsigned first, unsigned second) {
    return _mm_set1_epi16(static_cast<short>(first | second << 8));
  }
  // The bytes from `low` to `high`: c - low, as a byte, is at most high - low (as signed bytes).
  static __m128i between(__m128i v, unsigned char low, unsigned char high) {
    const __m128i from_low = _mm_sub_epi8(v, _mm_set1_epi8(static_cast<char>(low + 0x80)));
    return _mm_cmplt_epi8(from_low, _mm_set1_epi8(static_cast<char>(high - low - 0x7F)));
  }

  __m128i read_as_[JAPANESE_MARK_COUNT];
  __m128i written_as_[JAPANESE_MARK_COUNT];
#endif
};

}  // namespace tenmaru
