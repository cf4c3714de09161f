// The detection of the encoding from all of an input's bytes: UTF-8, Shift-JIS, or a file that
// is neither throughout (with the first line that does not fit), and NUL bytes; the same verdict
// whatever the pieces the bytes come in.
#include "driver/encoding_detection.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "support/sjis.h"

namespace tenmaru {
namespace {

using test::readable;
using test::sjis;

constexpr std::size_t PIECE_SIZES[] = {1, 2, 3, 7, 8, 9, 10, 4096, 65536, 1 << 20};

encoding_verdict survey(const std::string& bytes, std::size_t piece) {
  encoding_survey s;
  const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
  for (std::size_t at = 0; at < bytes.size(); at += piece) {
    s.feed(data + at, std::min(piece, bytes.size() - at));
  }
  return s.finish();
}

constexpr auto UTF8 = text_encoding::utf8;
constexpr auto SJIS = text_encoding::shift_jis;

struct detection_case {
  const char* what;
  std::string bytes;
  text_encoding encoding;
  long long misfit_line;  // 0: it fits
};

std::string lines(const std::string& line, int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text += line;
  return text;
}

TEST(EncodingDetection, ReadsTheEncodingFromAllTheBytes) {
  const std::string japanese = "これは、テスト。\n";
  const std::string long_text = std::string(100000, 'a') + japanese;
  const std::string utf8_lines = lines("本文、です。\n", 5000);  // far more than a block
  const std::string sjis_lines = lines(sjis("本文、です。\n"), 5000);
  const std::string long_sjis = lines(sjis("るるる る÷÷ a\n"), 30);
  const detection_case cases[] = {
      {"nothing", "", SJIS, 0},
      {"ASCII alone is Shift-JIS", "plain ASCII, no more.\n", SJIS, 0},
      {"UTF-8", japanese, UTF8, 0},
      {"the byte-order mark and ASCII",
       "\xEF\xBB\xBF"
       "abc",
       UTF8, 0},
      {"Shift-JIS", sjis(japanese), SJIS, 0},
      {"half-width katakana", sjis("ｶﾅ、ｶﾀｶﾅ。\n"), SJIS, 0},
      {"two bytes of the byte-order mark", "\xEF\xBB", SJIS, 0},
      {"an overlong form", "\xC0\xAF", SJIS, 0},
      // 縺 (E3 81) and 0x82 are the UTF-8 bytes of あ; テ (0x83 0x65) then rules UTF-8 out.
      {"well-formed UTF-8 for a while", "\xE3\x81\x82" + sjis("テスト"), SJIS, 0},
      // ﾅｶ (C5 B6) is well-formed UTF-8 (U+0176); one line like it does not make a file UTF-8.
      {"a Shift-JIS line that is UTF-8 by chance", sjis("ﾅｶ\n本文。\n"), SJIS, 0},
      {"two UTF-8 characters among Shift-JIS", sjis("本文") + "これ" + sjis("です\n"), SJIS, 0},
      {"CR LF lines", sjis("一、\r\n二。\r\n"), SJIS, 0},
      // 表, 能 and ソ end in 0x5C, a backslash.
      {"second bytes that are ASCII", sjis("\\section{序論}表~\\ref{t}、能力、ソフト。\n"), SJIS,
       0},
      {"the same in UTF-8", "\\section{序論}表~\\ref{t}、能力、ソフト。\n", UTF8, 0},
      {"UTF-8, many lines", utf8_lines, UTF8, 0},
      {"Shift-JIS, many lines", sjis_lines, SJIS, 0},
      // Well-formed UTF-8 except for some lines.
      {"the byte-order mark, then Shift-JIS",
       "\xEF\xBB\xBF"
       "\x82\xA0",
       UTF8, 1},
      {"a Shift-JIS comment in UTF-8",
       "一行目、\n二行目。\n% " + sjis("注釈、です") + "\n四行目。\n", UTF8, 3},
      {"Shift-JIS in the last line only", "一行目、\n二行目。\n" + sjis("三行目"), UTF8, 3},
      {"a Shift-JIS line far down", utf8_lines + sjis("終わり\n") + "後。\n", UTF8, 5001},
      {"cut off at the end", japanese + japanese + "\xE3\x80", UTF8, 3},
      {"mostly UTF-8, a Latin-1 byte", "caf\xC3\xA9\n\xE2\x80\x99x\nna\xEFve\n", UTF8, 3},
      // Japanese text pasted in UTF-8 into Shift-JIS.
      {"a pasted UTF-8 line", sjis("一、\n二。\n") + "三、です\n" + sjis("四。\n"), SJIS, 3},
      {"pasted amid a Shift-JIS line", sjis("x\n本文") + "これは" + sjis("です\n"), SJIS, 2},
      // The lead byte before the run takes its first byte for a second byte.
      {"pasted after a lone lead byte",
       "a\x82"
       "これはテスト\n",
       SJIS, 1},
      {"pasted far down", sjis_lines + "ここは、UTF-8\n", SJIS, 5001},
      // A run looked for a block of 64 bytes at a time, its bytes in the next block too.
      {"pasted from the 58th byte on", std::string(57, 'a') + "\nこれは\n" + long_sjis, SJIS, 2},
      {"pasted from the 64th byte on", std::string(63, 'a') + "\nこれは\n" + long_sjis, SJIS, 2},
      {"pasted from the 65th byte on", std::string(64, 'a') + "\nこれは\n" + long_sjis, SJIS, 2},
      {"UTF-8 first, a longer Shift-JIS part", long_text + sjis("終わり、です。\n終わり。"), SJIS,
       1},
      // Bytes that are no Shift-JIS.
      {"a lead byte at the end", sjis("あ").substr(0, 1), SJIS, 1},
      {"a lead byte before a line feed", "a\n\x82\nb\n", SJIS, 2},
      {"0x80 alone", "a\nb\x80\n", SJIS, 2},
      {"0xFD", "\xFD", SJIS, 1},
      {"a surrogate", "\xED\xA0\x80", SJIS, 1},
      // Where the bytes are walked a block of 64 at a time: which byte begins a character
      // follows from runs of bytes that may (る is 0x82 0xE9, ÷ 0x81 0x80).
      {"a character across the 64th byte", std::string(63, 'a') + sjis("る、\n") + long_sjis, SJIS,
       0},
      {"a lead byte at the 64th byte, then a line feed",
       std::string(63, 'a') + "\x82\n" + long_sjis, SJIS, 1},
      {"a lead byte before a line feed, far along a line",
       std::string(100, 'a') + "\x82\n" + long_sjis, SJIS, 1},
      {"runs of bytes that may begin a character", long_sjis, SJIS, 0},
      {"such a run one byte too long", long_sjis + "\x82" + sjis("るる \n") + long_sjis, SJIS, 31},
      {"0x80 alone, far down", long_sjis + "b\x80\n" + long_sjis, SJIS, 31},
      {"above U+10FFFF", "\xF4\x90\x80\x80", SJIS, 1},
  };
  for (const auto& c : cases) {
    for (const std::size_t piece : PIECE_SIZES) {
      const encoding_verdict v = survey(c.bytes, piece);
      const std::string what = std::string(c.what) + ", pieces of " + std::to_string(piece);
      EXPECT_EQ(v.encoding, c.encoding) << what << ": " << readable(c.bytes.substr(0, 80));
      EXPECT_EQ(v.fits, c.misfit_line == 0) << what;
      if (c.misfit_line != 0) {
        EXPECT_EQ(v.misfit_line, c.misfit_line) << what;
      }
      EXPECT_FALSE(v.has_nul) << what;
    }
  }
}

TEST(EncodingDetection, FindsTheByteOrderMarkAndNulBytes) {
  const std::string bom = "\xEF\xBB\xBF";
  struct mark_case {
    std::string bytes;
    bool byte_order_mark;
    bool has_nul;
  };
  const mark_case cases[] = {
      {bom, true, false},
      {bom + "a", true, false},
      {"a" + bom, false, false},
      {std::string("a\0b", 3), false, true},
      {std::string(200000, 'a') + '\0', false, true},
      {std::string("\0", 1) + bom, false, true},
  };
  for (const auto& c : cases) {
    for (const std::size_t piece : PIECE_SIZES) {
      const encoding_verdict v = survey(c.bytes, piece);
      EXPECT_EQ(v.byte_order_mark, c.byte_order_mark) << readable(c.bytes.substr(0, 8));
      EXPECT_EQ(v.has_nul, c.has_nul) << readable(c.bytes.substr(0, 8));
    }
  }
}

}  // namespace
}  // namespace tenmaru
