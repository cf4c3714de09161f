// Long options are the program's own: one it does not know, or one given a value it does not
// take or none where it needs one, ends the run before any file is read or written, so that a
// typo can neither turn an input into an output nor let a check pass unnoticed. `--` alone and
// the single-dash options behave as they always did.
#include <string>
#include <vector>

#include "cli/cli_support.h"
#include "support/sjis.h"

namespace tenmaru::test {
namespace {

const std::string CHAPTER_1 = sjis("第一章、始め．\n");
const std::string CHAPTER_2 = sjis("第二章、続き．\n");

struct option_case {
  std::vector<std::string> args;
  int status;
  std::string err;
  std::string out;  // only a run that goes on writes here
};

using LongOptions = cli_test;

TEST_F(LongOptions, AnOptionThatIsNotRightEndsTheRunBeforeAnyFileIsTouched) {
  const option_case cases[] = {
      // Typos and near misses: the option meant is named.
      {{"-3", "--inplace", "ch1.tex", "ch2.tex"},
       1,
       "unknown option --inplace (did you mean --in-place?)\n",
       ""},
      {{"--chek", "ch1.tex"}, 1, "unknown option --chek (did you mean --check?)\n", ""},
      {{"ch1.tex", "--Check"}, 1, "unknown option --Check (did you mean --check?)\n", ""},
      {{"--in-plcae", "ch1.tex"}, 1, "unknown option --in-plcae (did you mean --in-place?)\n", ""},
      {{"---in-place", "ch1.tex"},
       1,
       "unknown option ---in-place (did you mean --in-place?)\n",
       ""},
      {{"--keep-line-end", "ch1.tex"},
       1,
       "unknown option --keep-line-end (did you mean --keep-line-ends?)\n",
       ""},
      {{"--encodng=utf8", "ch1.tex"},
       1,
       "unknown option --encodng=utf8 (did you mean --encoding?)\n",
       ""},
      {{"--text-commands=emph", "ch1.tex"},
       1,
       "unknown option --text-commands=emph (did you mean --text-command?)\n",
       ""},
      // The start of one or of several.
      {{"--ver"}, 1, "unknown option --ver (did you mean --version?)\n", ""},
      {{"--keep", "ch1.tex"},
       1,
       "unknown option --keep (did you mean --keep-line-ends, --keep-verbatim or "
       "--keep-ellipsis?)\n",
       ""},
      // Nothing close.
      {{"--foo", "ch1.tex", "ch2.tex"}, 1, "unknown option --foo\n", ""},
      {{"--x", "ch1.tex"}, 1, "unknown option --x\n", ""},
      {{"--hepl-me-please", "ch1.tex"}, 1, "unknown option --hepl-me-please\n", ""},
      // Found after the names and the options that are right, it still comes first.
      {{"--in-place", "ch1.tex", "-2", "ch2.tex", "--chekc"},
       1,
       "unknown option --chekc (did you mean --check?)\n",
       ""},
      // A value where none is taken.
      {{"--check=x", "ch1.tex"}, 1, "--check=x: --check takes no value.\n", ""},
      {{"--in-place=", "ch1.tex"}, 1, "--in-place=: --in-place takes no value.\n", ""},
      {{"--keep-verbatim=yes", "ch1.tex", "ch2.tex"},
       1,
       "--keep-verbatim=yes: --keep-verbatim takes no value.\n",
       ""},
      {{"--help=all"}, 1, "--help=all: --help takes no value.\n", ""},
      // None where one is needed.
      {{"--encoding", "utf8", "ch1.tex"},
       1,
       "--encoding needs a value: --encoding=auto|sjis|utf8.\n",
       ""},
      {{"--in-place", "--text-command", "ch1.tex"},
       1,
       "--text-command needs a value: --text-command=NAME[,NAME...].\n",
       ""},
      // `--` alone and the single-dash options are as they were: reported, ignored, and the
      // run goes on.
      {{"--", "ch1.tex"}, 0, "unknown option --input from ch1.tex\n", sjis("第一章，始め。\r\n")},
      {{"-inplace", "ch1.tex"},
       0,
       "unknown option -iinput from ch1.tex\n",
       sjis("第一章，始め。\r\n")},
      {{"-", "--", "ch1.tex", "-3"},
       0,
       sjis("unspecified option!unknown option --input from ch1.tex\nuse 、 and 。\n"),
       sjis("第一章、始め。\r\n")},
  };
  for (const auto& c : cases) {
    write_file("ch1.tex", CHAPTER_1);
    write_file("ch2.tex", CHAPTER_2);
    const run_result r = run(c.args);
    const std::string what = c.args[0] + " " + c.args.back();
    EXPECT_EQ(r.status, c.status) << what;
    EXPECT_EQ(r.err, c.err) << what << ": " << readable(r.err);
    EXPECT_EQ(r.out, c.out) << what << ": " << readable(r.out);
    EXPECT_EQ(read_file("ch1.tex"), CHAPTER_1) << what;
    EXPECT_EQ(read_file("ch2.tex"), CHAPTER_2) << what;
    EXPECT_EQ(folder_listing(path("")), (std::vector<std::string>{"ch1.tex", "ch2.tex"})) << what;
  }
}

}  // namespace
}  // namespace tenmaru::test
