// The everyday workflows: --check with locations, --in-place over many files, --keep-line-ends,
// --text-command, --help and --version, and the combinations that make no sense.
#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "cli/cli_support.h"
#include "support/sjis.h"

namespace tenmaru::test {
namespace {

namespace fs = std::filesystem;

using Workflow = cli_test;

const std::string PAPER = sjis(
    "本稿では、手法を述べる．\n"
    "脚注\\footnote{注、その一}を見よ .\n"
    "1,000 と 3.14 は数.   次\n"
    "ｶﾅ漢字、  です\n");

TEST_F(Workflow, CheckReportsEveryChangeWithItsPlace) {
  write_file("paper.tex", PAPER);
  write_file("clean.tex", sjis("これは，正しい。\n"));
  const run_result r = run({"--check", "--text-command=footnote", "paper.tex", "clean.tex"});
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err, "input from paper.tex\ninput from clean.tex\n");
  EXPECT_EQ(readable(r.out), readable(sjis("paper.tex:1:5: 、 -> ，\n"
                                           "paper.tex:1:12: ． -> 。\n"
                                           "paper.tex:2:14: 、 -> ，\n"
                                           "paper.tex:2:22: removed 1 blank before ASCII .\n"
                                           "paper.tex:2:23: ASCII . -> 。\n"
                                           "paper.tex:3:16: ASCII . -> 。\n"
                                           "paper.tex:3:17: removed 3 blanks after ASCII .\n"
                                           "paper.tex:4:5: 、 -> ，\n"
                                           "paper.tex:4:6: removed 2 blanks after 、\n")));
  // Nothing is written.
  EXPECT_EQ(read_file("paper.tex"), PAPER);
  // Only the two files written above remain, so --check created no file.
  EXPECT_EQ(std::distance(fs::directory_iterator(path("")), fs::directory_iterator()), 2);

  const run_result clean = run({"--check", "clean.tex"});
  EXPECT_EQ(clean.status, 0);
  EXPECT_EQ(clean.out, "");
  // Line ends do not count: an LF file would be written with CR LF, yet nothing changes.
  EXPECT_EQ(run({"-3", "--check", "clean.tex"}).status, 2);
}

TEST_F(Workflow, CheckCountsColumnsInUtf8Characters) {
  write_file("u.tex", "漢字かな、\n\t表 。\n");
  const run_result r = run({"--check", "u.tex"});
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.out,
            "u.tex:1:5: 、 -> ，\n"
            "u.tex:2:3: removed 1 blank before 。\n");
}

// A missing file does not stop the run: good.tex is still reported, the not-found message follows
// the input lines, and status 1 outranks the 2 the found change would give.
TEST_F(Workflow, CheckGoesOnAfterAFailureAndFailsAtTheEnd) {
  write_file("good.tex", sjis("あ、\n"));
  const run_result r = run({"--check", "missing.tex", "good.tex"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "input from missing.tex\ninput from good.tex\nfile missing.tex not found.\n");
  EXPECT_EQ(r.out, sjis("good.tex:1:2: 、 -> ，\n"));
}

// b.tex is already converted and its time is set a day back; the same time afterwards shows it was
// not rewritten. The results follow all the input lines, one per file in argument order, and
// c.tex's two marks count as 2 changes.
TEST_F(Workflow, InPlaceConvertsEveryFileAndLeavesUnchangedOnesUntouched) {
  write_file("a.tex", sjis("一、\r\n"));
  write_file("b.tex", sjis("二，\r\n"));
  write_file("c.tex", sjis("三、四、\r\n"));
  const auto old_time = fs::file_time_type::clock::now() - std::chrono::hours(24);
  fs::last_write_time(path("b.tex"), old_time);
  const run_result r = run({"--in-place", "a.tex", "b.tex", "missing.tex", "c.tex"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err,
            "input from a.tex\ninput from b.tex\ninput from missing.tex\ninput from c.tex\n"
            "a.tex: converted with 1 change\n"
            "b.tex: unchanged\n"
            "file missing.tex not found.\n"
            "c.tex: converted with 2 changes\n");
  EXPECT_EQ(read_file("a.tex"), sjis("一，\r\n"));
  EXPECT_EQ(read_file("b.tex"), sjis("二，\r\n"));
  EXPECT_EQ(read_file("c.tex"), sjis("三，四，\r\n"));
  EXPECT_EQ(fs::last_write_time(path("b.tex")), old_time);
  EXPECT_EQ(std::distance(fs::directory_iterator(path("")), fs::directory_iterator()), 3)
      << "no temporary file may be left";
  EXPECT_EQ(run({"--in-place", "a.tex"}).status, 0);
}

// A stored file, the bytes --in-place must leave in it, and the number of changes, which is also
// the number of lines --check prints.
struct line_end_case {
  const char* what;
  std::string stored;
  std::string written;  // by --in-place
  int changes;          // that --check reports and --in-place counts
};

// Each case is checked both ways: --check's report line count must equal the changes, and
// --in-place must write exactly `written`; a bare LF in a CR LF file is rewritten yet never
// counted.
TEST_F(Workflow, InPlaceKeepsEachFilesLineEndsAndChangesWhatCheckReports) {
  const line_end_case cases[] = {
      {"LF", sjis("一，\n二。\n"), sjis("一，\n二。\n"), 0},
      {"LF with marks to change", sjis("一、\n二．\n"), sjis("一，\n二。\n"), 2},
      {"CR LF", sjis("一，\r\n二。\r\n"), sjis("一，\r\n二。\r\n"), 0},
      {"CR LF with a mark to change", sjis("一、\r\n二\r\n"), sjis("一，\r\n二\r\n"), 1},
      {"LF first, then CR LF: each kept", sjis("一、\n二\r\n三\n"), sjis("一，\n二\r\n三\n"), 1},
      {"no line end at all", sjis("一、"), sjis("一，"), 1},
      // The first line decides, as for reading: a file that begins with CR LF is a CR LF file,
      // and a bare LF in it is written as CR LF (a line end, which --check does not report).
      {"CR LF first, then a bare LF", sjis("一、\r\n二\n"), sjis("一，\r\n二\r\n"), 1},
      {"CR LF first, then a bare LF, no mark", sjis("一\r\n二\n"), sjis("一\r\n二\r\n"), 0},
  };
  for (const auto& c : cases) {
    write_file("doc.tex", c.stored);
    const run_result checked = run({"--check", "doc.tex"});
    EXPECT_EQ(checked.status, c.changes == 0 ? 0 : 2) << c.what;
    EXPECT_EQ(std::count(checked.out.begin(), checked.out.end(), '\n'), c.changes) << c.what;

    const run_result converted = run({"--in-place", "doc.tex"});
    EXPECT_EQ(converted.status, 0) << c.what;
    // Whether the bytes differ, not the change count, picks the message: the last case has 0
    // changes yet gains a CR, so it reads "converted with 0 changes".
    const bool same = c.stored == c.written;
    const std::string n = std::to_string(c.changes);
    EXPECT_EQ(
        converted.err,
        "input from doc.tex\ndoc.tex: " +
            (same ? "unchanged" : "converted with " + n + (n == "1" ? " change" : " changes")) +
            "\n")
        << c.what;
    EXPECT_EQ(read_file("doc.tex"), c.written) << c.what << ": " << readable(read_file("doc.tex"));
    // --keep-line-ends asks for nothing more here.
    write_file("doc.tex", c.stored);
    EXPECT_EQ(run({"--in-place", "--keep-line-ends", "doc.tex"}).status, 0) << c.what;
    EXPECT_EQ(read_file("doc.tex"), c.written) << c.what;
  }
}

// With --keep-line-ends a file whose first line ends in LF keeps each line end as stored, LF or CR
// LF; without it every LF is written as CR LF. A file that begins with CR LF is written with CR LF
// throughout either way.
TEST_F(Workflow, KeepLineEnds) {
  write_file("lf.tex", "a-,\nb.\r\nc\n");
  write_file("crlf.tex", "a\r\nb\n");
  EXPECT_EQ(run({"--keep-line-ends", "lf.tex"}).out, "a-\x81\x43\nb\x81\x42\r\nc\n");
  EXPECT_EQ(run({"lf.tex"}).out, "a-\x81\x43\r\nb\x81\x42\r\nc\r\n");
  EXPECT_EQ(run({"--keep-line-ends", "crlf.tex"}).out, "a\r\nb\r\n");  // read in text mode
}

// Without the option none of these four arguments is converted; the names given add up across
// options and comma lists, \emph's optional [x] is passed over to reach its braced argument, and
// \section, never named, keeps its 、.
TEST_F(Workflow, TextCommandsAddedOnTheCommandLine) {
  write_file("in.tex", sjis("\\footnote{注、}\\caption{図、}\\emph[x]{強調、}\\section{節、}\n"));
  EXPECT_EQ(run({"in.tex"}).out,
            sjis("\\footnote{注、}\\caption{図、}\\emph[x]{強調、}\\section{節、}\r\n"));
  EXPECT_EQ(run({"--text-command=footnote,caption", "--text-command=emph", "in.tex"}).out,
            sjis("\\footnote{注，}\\caption{図，}\\emph[x]{強調，}\\section{節、}\r\n"));
}

struct refusal {
  std::vector<std::string> args;
  std::string err;
};

// Each refusal gives status 1, writes nothing on standard output and leaves a.tex as it was. An
// empty name is refused wherever it falls in the list, and the same-file check comes after the
// input lines and compares the files, not the spellings a.tex and ./a.tex.
TEST_F(Workflow, RefusesWhatMakesNoSenseBeforeTouchingAnyFile) {
  write_file("a.tex", sjis("あ、\n"));
  const refusal cases[] = {
      {{"--check", "--in-place", "a.tex"}, "--check and --in-place do not go together.\n"},
      {{"a.tex", "--text-command="}, "--text-command=: a command name is empty.\n"},
      {{"--text-command=a,,b", "a.tex"}, "--text-command=a,,b: a command name is empty.\n"},
      {{"--text-command=a,", "a.tex"}, "--text-command=a,: a command name is empty.\n"},
      {{"--in-place", "a.tex", "./a.tex"},
       "input from a.tex\ninput from ./a.tex\na.tex and ./a.tex are the same file.\n"},
      {{"--in-place"}, "Filename unspecified.\n"},
  };
  for (const auto& c : cases) {
    const run_result r = run(c.args);
    EXPECT_EQ(r.status, 1) << c.err;
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(read_file("a.tex"), sjis("あ、\n"));
  }
}

// --help wins over every other argument: the missing file is not read, -2 is ignored, and the long
// options follow the usage text on standard output.
TEST_F(Workflow, HelpAndVersionReadNoFile) {
  const std::string usage = usage_text();
  run_result r = run({"--help", "missing.tex", "-2"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  ASSERT_EQ(r.out.substr(0, usage.size()), usage);
  EXPECT_EQ(r.out.substr(usage.size()),
            "--check: report what a conversion would change, write nothing\n"
            "--in-place: convert every named file in place\n"
            "--diff: show what a conversion would change as a unified diff, write nothing\n"
            "--keep-line-ends: keep LF line ends as they are\n"
            "--text-command=NAME[,NAME...]: convert the arguments of these commands too\n"
            "--encoding=auto|sjis|utf8: the encoding of the input (default auto)\n"
            "--keep-verbatim: leave verbatim environments and \\verb arguments unchanged\n"
            "--keep-ellipsis: leave runs of ASCII full stops unchanged\n"
            "--thorough: convert a whole thesis: the arguments of commands too, English and code "
            "left as they are\n"
            "--help: show this message and exit\n"
            "--version: show the version and exit\n");
  // --version wins even after three file names that do not exist.
  r = run({"a", "b", "c", "--version"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "tenmaru 1.0.0\n");
  EXPECT_EQ(r.err, "");
  // -h is as it was: the seven lines on standard error.
  EXPECT_EQ(run({"-h"}).err, usage + "Filename unspecified.\n");
}

}  // namespace
}  // namespace tenmaru::test
