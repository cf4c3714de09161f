// --diff: the unified diff from a file to what a conversion would write. Each diff is applied
// with patch -p0 and with git apply to a copy of the file, which must then hold exactly what the
// conversion writes; and the exit statuses and refusals are those of --check.
#include <string>
#include <vector>

#include "cli/cli_support.h"
#include "support/sjis.h"

namespace tenmaru::test {
namespace {

class Diff : public cli_test {
 protected:
  // Applies the diff in `diff_file` with `tool` (run in a folder holding a copy of `name`, as the
  // diff names it) and returns what the copy then holds.
  std::string applied(const std::string& tool, const std::string& name,
                      const std::string& diff_file) {
    const std::string folder = "applied-" + tool.substr(0, tool.find(' '));
    write_file(folder + "/" + name, read_file(name));
    const run_result r = run_shell("cd " + shell_quote(folder) + " && " + tool + " <../" +
                                   shell_quote(diff_file) + " && true");
    EXPECT_EQ(r.status, 0) << tool << " failed on " << name << ":\n" << r.out << r.err;
    return read_file(folder + "/" + name);
  }

  // Checks that the diff of `name` with `options`, applied by patch and by git, makes the file
  // what the conversion with those options writes; returns the diff's exit status.
  int check_diff_applies(const std::string& name, const std::vector<std::string>& options,
                         const std::string& what) {
    std::vector<std::string> args = options;
    args.push_back(name);
    const run_result converted = run(args);
    EXPECT_EQ(converted.status, 0) << what;
    args.insert(args.begin(), "--diff");
    const run_result diff = run(args);
    write_file("the.diff", diff.out);
    const std::string original = read_file(name);
    if (diff.status == 0) {
      EXPECT_EQ(diff.out, "") << what;
      EXPECT_EQ(converted.out, original) << what << ": nothing would change";
    } else {
      EXPECT_EQ(diff.status, 2) << what << ": " << diff.err;
      EXPECT_EQ(readable(applied("patch -p0 -s", name, "the.diff")), readable(converted.out))
          << what;
      EXPECT_EQ(readable(applied("git apply -p0 --whitespace=nowarn", name, "the.diff")),
                readable(converted.out))
          << what;
    }
    EXPECT_EQ(read_file(name), original) << what << ": --diff writes nothing";
    return diff.status;
  }
};

TEST_F(Diff, ShowsEachChangeWithThreeLinesOfContext) {
  // Changes on lines 2, 9, 17 and 22: the first two are within six lines and share a hunk; the
  // third is seven lines on and begins another, which the last joins. The last line has no LF.
  write_file("paper.tex", sjis("a\nb、\nc\nd\ne\nf\ng\nh\ni、\nj\nk\nl\nm\nn\no\np\nq、\nr\ns\nt\n"
                               "u\nv、"));
  const run_result r = run({"--diff", "--keep-line-ends", "paper.tex"});
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err, "input from paper.tex\n");
  EXPECT_EQ(readable(r.out), readable(sjis("--- paper.tex\t\n"
                                           "+++ paper.tex\t\n"
                                           "@@ -1,12 +1,12 @@\n"
                                           " a\n-b、\n+b，\n c\n d\n e\n f\n g\n h\n-i、\n+i，\n"
                                           " j\n k\n l\n"
                                           "@@ -14,9 +14,9 @@\n"
                                           " n\n o\n p\n-q、\n+q，\n r\n s\n t\n u\n"
                                           "-v、\n\\ No newline at end of file\n"
                                           "+v，\n\\ No newline at end of file\n")));
}

TEST_F(Diff, AppliesToGiveTheConvertedFile) {
  struct diff_case {
    const char* what;
    std::string bytes;
    std::vector<std::string> options;
    int status;
  };
  std::string long_line(200 * 1024, 'x');  // longer than a block of the readers
  std::string many_lines;
  for (int i = 0; i < 20000; ++i) many_lines += i % 50 == 0 ? sjis("文、\n") : sjis("文\n");
  const diff_case cases[] = {
      {"LF: every line end is written as CR LF", sjis("一、\n二\n三。\n"), {}, 2},
      {"LF kept", sjis("一、\n二\n三。\n"), {"--keep-line-ends"}, 2},
      {"LF kept, nothing to change", sjis("一，\n二\n"), {"--keep-line-ends"}, 0},
      {"CR LF, nothing to change", sjis("一，\r\n二\r\n"), {}, 0},
      {"CR LF, style 1", sjis("一\r\n二、\r\n三\r\n"), {"-1"}, 2},
      {"no line feed at the end", sjis("一\n二、"), {}, 2},
      {"no line feed at the end, kept", sjis("一\n二、"), {"--keep-line-ends"}, 2},
      {"no line feed at all", sjis("二、"), {}, 2},
      {"a Ctrl-Z end-of-file mark after the last line", sjis("一、\r\n二\r\n\x1a\x1a"), {}, 2},
      {"first line LF, later lines CR LF", sjis("一、\n二\r\n三、\r\n"), {}, 2},
      {"a lone CR", sjis("一、\r二\n"), {"--keep-line-ends"}, 2},
      {"empty", "", {}, 0},
      {"blank lines only", "\n\n\n", {}, 2},
      {"UTF-8", "一、\n二．\n", {"--keep-line-ends"}, 2},
      {"a line longer than a block", sjis("前、\n") + long_line + sjis("、\n後\n"), {}, 2},
      {"many hunks", many_lines, {"--keep-line-ends"}, 2},
      {"with other options",
       sjis("\\footnote{注、}...\n"),
       {"--text-command=footnote", "--keep-ellipsis", "-4"},
       2},
  };
  for (const auto& c : cases) {
    write_file("in.tex", c.bytes);
    EXPECT_EQ(check_diff_applies("in.tex", c.options, c.what), c.status) << c.what;
  }
}

TEST_F(Diff, NamesWithSpacesAndQuotes) {
  std::vector<std::string> names = {"my paper.tex", "./-dash.tex", "sub folder/a b.tex"};
  // Windows allows no double quote in a name.
  if (!emulated()) names.push_back("say \"a\".tex");
  for (const auto& name : names) {
    write_file(name, sjis("一、\n"));
    EXPECT_EQ(check_diff_applies(name, {}, name), 2) << name;
  }
}

TEST_F(Diff, StatusesAsCheckAndEveryFileIsDone) {
  write_file("clean.tex", sjis("一，\r\n"));
  write_file("dirty.tex", sjis("一、\r\n"));
  struct status_case {
    std::vector<std::string> args;
    int status;
    std::string out;
    std::string err;
  };
  const std::string dirty_diff =
      sjis("--- dirty.tex\t\n+++ dirty.tex\t\n@@ -1 +1 @@\n-一、\r\n+一，\r\n");
  const status_case cases[] = {
      {{"--diff", "clean.tex"}, 0, "", "input from clean.tex\n"},
      {{"clean.tex", "--diff", "dirty.tex"},
       2,
       dirty_diff,
       "input from clean.tex\ninput from dirty.tex\n"},
      {{"--diff", "missing.tex", "dirty.tex"},
       1,
       dirty_diff,
       "input from missing.tex\ninput from dirty.tex\nfile missing.tex not found.\n"},
      {{"--diff", "."}, 1, "", "input from .\ncannot read ..\n"},
      {{"--diff"}, 1, "", "Filename unspecified.\n"},
  };
  for (const auto& c : cases) {
    const run_result r = run(c.args);
    EXPECT_EQ(r.status, c.status) << c.err;
    EXPECT_EQ(readable(r.out), readable(c.out)) << c.err;
    EXPECT_EQ(r.err, c.err);
  }
  EXPECT_EQ(folder_listing(path("")), (std::vector<std::string>{"clean.tex", "dirty.tex"}));
}

TEST_F(Diff, RefusedWithCheckOrInPlace) {
  write_file("a.tex", sjis("一、\n"));
  struct refusal {
    std::vector<std::string> args;
    std::string err;
  };
  const refusal cases[] = {
      {{"--diff", "--check", "a.tex"}, "--diff and --check do not go together.\n"},
      {{"--check", "a.tex", "--diff"}, "--check and --diff do not go together.\n"},
      {{"--diff", "--in-place", "a.tex"}, "--diff and --in-place do not go together.\n"},
      {{"--in-place", "--diff", "a.tex"}, "--in-place and --diff do not go together.\n"},
  };
  for (const auto& c : cases) {
    const run_result r = run(c.args);
    EXPECT_EQ(r.status, 1) << c.err;
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(read_file("a.tex"), sjis("一、\n"));
  }
}

TEST_F(Diff, RefusesWhatIsNoRegularFile) {
  if (emulated()) GTEST_SKIP() << "a Windows program has no named pipes such as /dev/stdin";
  const run_result r = run_shell("printf 'a,\\n' | $TENMARU --diff /dev/stdin");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "input from /dev/stdin\ncannot diff /dev/stdin: it is not a regular file.\n");
}

}  // namespace
}  // namespace tenmaru::test
