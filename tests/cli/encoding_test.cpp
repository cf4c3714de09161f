// The encoding is never guessed wrong in silence: a file that is neither well-formed UTF-8 nor
// plausible Shift-JIS throughout is refused before anything is written, in every kind of run,
// also when its misfit lies far down a long file; a given encoding converts it as before. A file
// with a NUL byte is no text to --check and --in-place. A pipe is surveyed in bounded memory.
#include <filesystem>
#include <string>
#include <vector>

#include "cli/cli_support.h"
#include "support/convert.h"
#include "support/sjis.h"

namespace tenmaru::test {
namespace {

std::string repeated(const std::string& line, int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text += line;
  return text;
}

// Far longer than the block the program looks at first, so that the rest is surveyed while the
// conversion goes on.
constexpr int MANY_LINES = 20000;

std::string not_utf8(int line) {
  return "in.tex: line " + std::to_string(line) +
         " is not UTF-8 like the rest of the file; name its encoding with --encoding=utf8 or "
         "--encoding=sjis.\n";
}

std::string not_shift_jis(int line) {
  return "in.tex: line " + std::to_string(line) +
         " is not Shift-JIS like the rest of the file; name its encoding with --encoding=sjis "
         "or --encoding=utf8.\n";
}

struct mixed_case {
  const char* what;
  std::string bytes;
  std::string message;
};

std::vector<mixed_case> mixed_files() {
  const std::string utf8_text = repeated("本文、です。\n", MANY_LINES);
  const std::string sjis_text = repeated(sjis("本文、です。\n"), MANY_LINES);
  return {
      {"UTF-8 with a Shift-JIS comment", "一、\n二。\n% " + sjis("注釈、です") + "\n四。\n",
       not_utf8(3)},
      {"UTF-8 invalid only in its last line", "一、\n二。\n" + sjis("三、終わり"), not_utf8(3)},
      {"UTF-8 cut off in its last character", "一、\n二。\n三\xE3\x80", not_utf8(3)},
      {"the byte-order mark, then Shift-JIS", "\xEF\xBB\xBF" + sjis("一、\n"), not_utf8(1)},
      {"Shift-JIS with a pasted UTF-8 line", sjis("一、\n二。\n") + "三、です\n" + sjis("四。\n"),
       not_shift_jis(3)},
      {"Shift-JIS with UTF-8 amid a line", sjis("一、") + "二、です" + sjis("三。\n"),
       not_shift_jis(1)},
      {"Shift-JIS with a lone lead byte", sjis("一、\n") + "\x82\n", not_shift_jis(2)},
      {"long UTF-8, Shift-JIS in the last line", utf8_text + sjis("終わり。"),
       not_utf8(MANY_LINES + 1)},
      {"long Shift-JIS, UTF-8 in the last line", sjis_text + "終わり、です。\n",
       not_shift_jis(MANY_LINES + 1)},
  };
}

using Encodings = cli_test;

TEST_F(Encodings, AFileThatIsNeitherIsRefusedBeforeAnythingIsWritten) {
  for (const auto& c : mixed_files()) {
    std::filesystem::remove(path("out.tex"));
    write_file("in.tex", c.bytes);
    run_result r = run({"in.tex", "out.tex"});
    EXPECT_EQ(r.status, 1) << c.what;
    EXPECT_EQ(r.err, "input from in.tex\noutput to out.tex\n" + c.message) << c.what;
    EXPECT_EQ(folder_listing(path("")), std::vector<std::string>{"in.tex"}) << c.what;

    write_file("out.tex", "old");
    r = run({"in.tex", "out.tex"});
    EXPECT_EQ(r.status, 1) << c.what;
    EXPECT_EQ(read_file("out.tex"), "old") << c.what;
    EXPECT_EQ(folder_listing(path("")), (std::vector<std::string>{"in.tex", "out.tex"})) << c.what;

    r = run({"in.tex"});
    EXPECT_EQ(r.status, 1) << c.what;
    EXPECT_EQ(r.out, "") << c.what;
    EXPECT_EQ(r.err, "input from in.tex\n" + c.message) << c.what;

    r = run({"--check", "in.tex"});
    EXPECT_EQ(r.status, 1) << c.what;
    EXPECT_EQ(r.out, "") << c.what;
    EXPECT_EQ(r.err, "input from in.tex\n" + c.message) << c.what;

    r = run({"--in-place", "in.tex"});
    EXPECT_EQ(r.status, 1) << c.what;
    EXPECT_EQ(r.err, "input from in.tex\n" + c.message) << c.what;
    EXPECT_EQ(read_file("in.tex"), c.bytes) << c.what;
    EXPECT_EQ(folder_listing(path("")), (std::vector<std::string>{"in.tex", "out.tex"})) << c.what;
  }
}

TEST_F(Encodings, AGivenEncodingConvertsAMixedFileAsBefore) {
  for (const auto& c : mixed_files()) {
    write_file("in.tex", c.bytes);
    for (const text_encoding encoding : {text_encoding::shift_jis, text_encoding::utf8}) {
      const bool utf8 = encoding == text_encoding::utf8;
      conversion how;
      how.encoding = encoding;
      how.line_ends = line_end_mode::crlf_unless_after_cr;
      const run_result r = run({utf8 ? "--encoding=utf8" : "--encoding=sjis", "in.tex", "out.tex"});
      EXPECT_EQ(r.status, 0) << c.what;
      EXPECT_EQ(r.err, "input from in.tex\noutput to out.tex\n") << c.what;
      EXPECT_TRUE(read_file("out.tex") == convert_bytes(c.bytes, how)) << c.what;
    }
  }
}

TEST_F(Encodings, ALongFileIsConvertedAgainWhenItsStartMisleads) {
  // Its first block is ASCII alone, which reads as Shift-JIS; its end is Japanese in UTF-8. In
  // text mode too, where the survey sees the bytes as stored while they are converted as read.
  for (const std::string line_end : {"\n", "\r\n"}) {
    const bool crlf = line_end == "\r\n";
    const std::string text =
        repeated("plain ASCII text, line after line." + line_end, 5000) + "本文、です．" + line_end;
    conversion utf8;
    utf8.encoding = text_encoding::utf8;
    utf8.mode = crlf ? read_mode::text : read_mode::binary;
    write_file("in.tex", text);
    run_result r = run({"in.tex", "out.tex"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "input from in.tex\noutput to out.tex\ninput is UTF-8\n");
    utf8.line_ends = crlf ? line_end_mode::crlf : line_end_mode::crlf_unless_after_cr;
    EXPECT_TRUE(read_file("out.tex") == convert_bytes(text, utf8)) << crlf;

    r = run({"--in-place", "in.tex"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "input from in.tex\ninput is UTF-8\nin.tex: converted with 3 changes\n");
    utf8.line_ends = crlf ? line_end_mode::crlf : line_end_mode::as_is;
    EXPECT_TRUE(read_file("in.tex") == convert_bytes(text, utf8)) << crlf;
    EXPECT_EQ(folder_listing(path("")), (std::vector<std::string>{"in.tex", "out.tex"}));
  }
}

TEST_F(Encodings, AFileWithANulByteIsNoTextToCheckAndInPlace) {
  const std::string good = sjis("一、\n");
  const std::string nul = sjis("二、") + std::string(1, '\0') + "\n";
  const std::string long_nul = repeated(sjis("三、です。\n"), MANY_LINES) + '\0';
  write_file("a.tex", good);
  write_file("binary.tex", nul);  // not nul.tex: Windows takes NUL.* for its null device
  write_file("long.tex", long_nul);
  write_file("b.tex", good);
  for (const std::string given : {"", "--encoding=sjis"}) {
    std::vector<std::string> args = {"--check", "a.tex", "binary.tex", "long.tex", "b.tex"};
    if (!given.empty()) args.push_back(given);
    run_result r = run(args);
    EXPECT_EQ(r.status, 1) << given;
    EXPECT_EQ(r.out, sjis("a.tex:1:2: 、 -> ，\nb.tex:1:2: 、 -> ，\n")) << given;
    EXPECT_EQ(r.err,
              "input from a.tex\ninput from binary.tex\ninput from long.tex\ninput from b.tex\n"
              "binary.tex: not a text file, left as it is\n"
              "long.tex: not a text file, left as it is\n")
        << given;

    args[0] = "--in-place";
    r = run(args);
    EXPECT_EQ(r.status, 1) << given;
    EXPECT_EQ(r.err,
              "input from a.tex\ninput from binary.tex\ninput from long.tex\ninput from b.tex\n"
              "a.tex: converted with 1 change\n"
              "binary.tex: not a text file, left as it is\n"
              "long.tex: not a text file, left as it is\n"
              "b.tex: converted with 1 change\n")
        << given;
    EXPECT_EQ(read_file("a.tex"), sjis("一，\n")) << given;
    EXPECT_EQ(read_file("binary.tex"), nul) << given;
    EXPECT_EQ(read_file("long.tex"), long_nul) << given;
    EXPECT_EQ(read_file("b.tex"), sjis("一，\n")) << given;
    EXPECT_EQ(folder_listing(path("")),
              (std::vector<std::string>{"a.tex", "b.tex", "binary.tex", "long.tex"}));
    write_file("a.tex", good);
    write_file("b.tex", good);
  }
  // Converting one named file is as it was: NUL bytes are copied through.
  const run_result r = run({"binary.tex"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, sjis("二，") + std::string(1, '\0') + "\r\n");
}

TEST_F(Encodings, APipeIsSurveyedInATemporaryFileBeyondAMebibyte) {
  // Wine opens files in its server process, where /dev/stdin is the server's own.
  if (emulated()) GTEST_SKIP() << "pipes by name (/dev/stdin) are a feature of the host";
  const std::string small = repeated("本文、です。\n", 1000);                   // 19 KB
  const std::string large = repeated("本文、です。\n", 200000) + "終わり。\n";  // 3.8 MB
  conversion utf8;
  utf8.encoding = text_encoding::utf8;
  utf8.line_ends = line_end_mode::crlf_unless_after_cr;
  write_file("small.tex", small);
  write_file("large.tex", large);
  write_file("mixed.tex", large + sjis("注釈\n"));
  std::filesystem::create_directory(path("tmp"));

  // The temporary file is made in TMPDIR and gone at the end.
  run_result r = run_shell("cat large.tex | TMPDIR=tmp $TENMARU /dev/stdin out.tex");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "input from /dev/stdin\noutput to out.tex\ninput is UTF-8\n");
  EXPECT_TRUE(read_file("out.tex") == convert_bytes(large, utf8));
  EXPECT_TRUE(folder_listing(path("tmp")).empty());

  r = run_shell("cat mixed.tex | TMPDIR=tmp $TENMARU /dev/stdin new.tex");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err,
            "input from /dev/stdin\noutput to new.tex\n/dev/stdin: line 200002 is not "
            "UTF-8 like the rest of the file; name its encoding with --encoding=utf8 or "
            "--encoding=sjis.\n");
  EXPECT_FALSE(exists("new.tex"));
  EXPECT_TRUE(folder_listing(path("tmp")).empty());

  // Where no temporary file can be made, a pipe of up to a mebibyte is still surveyed, and a
  // given encoding needs no survey.
  r = run_shell("cat small.tex | TMPDIR=nowhere $TENMARU /dev/stdin");
  EXPECT_EQ(r.status, 0);
  EXPECT_TRUE(r.out == convert_bytes(small, utf8));
  r = run_shell("cat large.tex | TMPDIR=nowhere $TENMARU /dev/stdin new.tex");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err,
            "input from /dev/stdin\noutput to new.tex\ncannot write a temporary file in "
            "nowhere to hold /dev/stdin.\n");
  EXPECT_FALSE(exists("new.tex"));
  r = run_shell("cat large.tex | TMPDIR=nowhere $TENMARU --encoding=utf8 /dev/stdin new.tex");
  EXPECT_EQ(r.status, 0);
  EXPECT_TRUE(read_file("new.tex") == convert_bytes(large, utf8));
}

}  // namespace
}  // namespace tenmaru::test
