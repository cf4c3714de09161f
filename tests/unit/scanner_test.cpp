// The scanner step and the classifier: sentence marks against the commas and full stops inside
// numbers and words, the four styles, the blank skip after a mark, and whole Shift-JIS characters.
#include <gtest/gtest.h>

#include <string>

#include "scanner/rules.h"
#include "stream/file_streams.h"
#include "support/convert.h"
#include "support/sjis.h"

namespace tenmaru {
namespace {

using test::check_table;
using test::convert_bytes;
using test::readable;
using test::sjis;

TEST(Scanner, WritesEveryMarkInTheChosenStyle) {
  check_table({
      {1, "これは、テスト。", "これは，テスト。"},
      {4, "これは、テスト。", "これは、テスト．"},
      {1, "、。，．", "，。，。"},
      {2, "、。，．", "，．，．"},
      {3, "、。，．", "、。、。"},
      {4, "、。，．", "、．、．"},
      {3, ",.", "、。"},  // ASCII marks at the start: no word before them
      {2, "終わり.", "終わり．"},
  });
}

TEST(Scanner, WritesMarksAnywhereInALongRunOfJapanese) {
  // Japanese text is copied sixteen bytes at a time where it can be: a mark at each place of a
  // run longer than that, a run that ASCII breaks at each place, a mark that blanks follow.
  const auto repeated = [](const std::string& text, int count) {
    std::string all;
    for (int k = 0; k < count; ++k) all += text;
    return all;
  };
  std::vector<test::conversion_case> cases;
  for (int at = 0; at < 20; ++at) {
    const std::string a = repeated("あ", at);
    const std::string b = repeated("い", 19 - at);
    cases.push_back({1, a + "、" + b + "．x", a + "，" + b + "。x"});
    cases.push_back({3, a + "，" + b + "。 \ty", a + "、" + b + "。y"});
    cases.push_back({2, a + "x" + b + "、", a + "x" + b + "，"});
  }
  check_table(cases);
}

TEST(Scanner, KeepsCommasAndFullStopsBetweenLettersAndDigits) {
  check_table({
      {1, "pen. This", "pen. This"},
      {1, "pen.\nこれ", "pen。\nこれ"},  // the lookahead skips the line feed, finds a lead byte
      {1, "3.14 と 1,000", "3.14 と 1,000"},
      {1, "3. 14", "3. 14"},
      {1, "3.\n\t 14", "3.\n\t 14"},
      {1, ",a", "，a"},
      {1, "Fig.~3", "Fig。~3"},
      {1, "e.g., 3", "e.g。, 3"},
      {1, "a\t,b", "a\t,b"},  // a tab leaves after_word set
      {1, "a.,b", "a。,b"},   // a rewritten mark leaves after_word set
      {1, "1,2,3", "1,2,3"},  // each comma survives because a digit comes before it again
      {1, "a,,b", "a，,b"},
      {1, "x%テスト、", "x%テスト，"},  // a percent sign starts no comment
      {1, "a表,b", "a表，b"},           // a Shift-JIS character clears after_word
      {1, "a、,b", "a，，b"},           // so does each of the four marks
      {1, "a.", "a。"},                 // nothing after the mark
      {1, "a-,b", "a-，b"},             // other ASCII clears after_word
  });
}

TEST(Scanner, SkipsBlanksAfterAWrittenMark) {
  check_table({
      {1, "テスト、 \tです", "テスト，です"},
      {1, "テスト、\nです", "テスト，\nです"},  // a line feed ends the skip
      {1, "テスト。 \n です", "テスト。\n です"},
      {1, "x.  \t", "x。"},
      {1, "データ、、 \tです", "データ，，です"},  // ー shares its first byte with the marks
      {3, "「テスト」． ", "「テスト」。"},        // blanks up to the end of the input
      {2, "\\[、 \\]です、 ", "\\[、 \\]です，"},  // in math a mark keeps its blanks
  });
}

TEST(Scanner, HandlesOddBytesWhole) {
  test::check_byte_table({
      {1, "\x95", "\x95"},  // a lead byte as the last byte
      {1, "a\x95\\,b",
       "a\x95\\\x81\x43"
       "b"},  // 表: its second byte is not a backslash
      {1, "a\x81", "a\x81"},
      {1, "a\xB1,b",
       "a\xB1\x81\x43"
       "b"},                                       // half-width katakana is one byte, not a word
      {1, "pen.\r\nThis", "pen\x81\x42\r\nThis"},  // binary: the CR is not skipped, it clears
      {1, std::string("a\0,b", 4),
       std::string("a\0\x81\x43"
                   "b",
                   5)},
      {1, std::string("\\a\0b{\0}\0", 8), std::string("\\a\0b{\0}\0", 8)},
      {1, "a\x80,b\xFD,c",
       "a\x80\x81\x43"
       "b\xFD\x81\x43"
       "c"},
  });
  test::conversion text;
  text.mode = read_mode::text;
  test::check_byte_table({{1, "pen.\r\nThis", "pen.\nThis"}}, text);
}

struct line_end_case {
  read_mode mode;
  line_end_mode line_ends;
  std::vector<test::conversion_case> rows;
};

// Every pairing of the reading mode and the writer's line ends: what the reader delivers is
// written with each line feed as the writer writes one, the same in running text, in math and
// in every construct, whatever the reader's blocks.
TEST(Scanner, WritesLineEndsAsTheWriterDoes) {
  using enum line_end_mode;
  const line_end_case cases[] = {
      {read_mode::binary,
       crlf_unless_after_cr,
       {{1, "\ra\n", "\ra\r\n"},
        {1, "a\r\nb\n\n", "a\r\nb\r\n\r\n"},
        {1, "x\r\x95\x5C\n", "x\r\x95\x5C\r\n"},
        // A line feed where the second byte of a character would be is written as every line
        // feed is, in running text and in math alike.
        {1, "\x88\nb\x88\n", "\x88\r\nb\x88\r\n"},
        {1, "\\[\x88\n\\]", "\\[\x88\r\n\\]"},
        {1, "\\foo{a\r\nb}$x\r\n$", "\\foo{a\r\nb}$x\r\n$"}}},
      {read_mode::binary,
       crlf,
       {{1, "ab\r\ncd\r\n", "ab\r\r\ncd\r\r\n"},
        {1, "\\foo{a\r\nb}\n", "\\foo{a\r\r\nb}\r\n"},
        {1, "\x88\n", "\x88\r\n"}}},
      {read_mode::binary,
       as_is,
       {{1, "\ra\n\r\n", "\ra\n\r\n"}, {1, "\\foo{\n}\r\n", "\\foo{\n}\r\n"}}},
      {read_mode::text,
       crlf,
       {{1, "a\r\nb\nc\r\r\n", "a\r\nb\r\nc\r\r\n"},
        {1, "\r\n\r\n  \r\n", "\r\n\r\n  \r\n"},
        {1, "\x81\x41\r\n\x81\x42\n", "\x81\x43\r\n\x81\x42\r\n"},
        {1, "\x88\nb\x88\r\n", "\x88\r\nb\x88\r\n"},
        {1, "$$x\r\ny$$\r\n\x1a", "$$x\r\ny$$\r\n"}}},
      {read_mode::text,
       crlf_unless_after_cr,
       {{1, "ab\r\ncd\r\n", "ab\r\ncd\r\n"}, {1, "a\r\r\nb", "a\r\nb"}}},
      {read_mode::text,
       as_is,
       {{1, "a\r\nb\r", "a\nb\r"}, {1, "ab\r\ncd\r\n\x1a\x1a", "ab\ncd\n"}}},
  };
  for (const auto& c : cases) {
    test::conversion how;
    how.mode = c.mode;
    how.line_ends = c.line_ends;
    test::check_byte_table(c.rows, how);
  }
}

TEST(Scanner, StepsUntilTheEndAndNoFurther) {
  const std::string input = sjis("日,本");
  memory_source source(input);
  input_stream in(source);
  memory_sink sink;
  output_stream out(sink, line_end_mode::as_is);
  scanner s;
  int steps = 0;
  while (scan_step(s, in, out) == 1) ++steps;
  EXPECT_GE(steps, 1);
  EXPECT_LE(steps, 3);  // at most one step per character
  EXPECT_EQ(scan_step(s, in, out), 0);
  out.flush();
  EXPECT_EQ(sink.text, sjis("日，本"));
}

// Skips spaces, tabs and line feeds and decides by the first other byte: as the scanner looks
// whether a letter or digit follows a comma.
struct first_non_blank {
  int feed(const unsigned char* bytes, std::size_t size) {
    for (std::size_t k = 0; k < size; ++k) {
      if (bytes[k] != ' ' && bytes[k] != '\n' && bytes[k] != '\t') return bytes[k];
    }
    return UNDECIDED;
  }
  int at_end() { return 0; }
};

TEST(Scanner, ALookLeavesThePositionAlone) {
  for (std::size_t block : {1, 2, 4096}) {
    memory_source source(" \n\tx!");
    input_stream in(source, block);
    memory_sink sink;
    output_stream out(sink, line_end_mode::as_is);
    scanner s;
    text_run r(s, in, out);
    first_non_blank ahead;
    EXPECT_EQ(r.look(ahead), 'x') << "block " << block;
    EXPECT_EQ(r.take_byte(), ' ');
    for (int k = 0; k < 3; ++k) r.take_byte();
    first_non_blank again;
    EXPECT_EQ(r.look(again), '!');
    EXPECT_EQ(r.take_byte(), '!');
    first_non_blank at_end;
    EXPECT_EQ(r.look(at_end), 0);
    EXPECT_EQ(r.take_byte(), END_OF_INPUT);
  }
}

}  // namespace
}  // namespace tenmaru
