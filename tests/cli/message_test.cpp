// Messages in the terminal's encoding: where the locale's character set is UTF-8, the marks in
// the messages, the usage and help texts and the report of --check are UTF-8; in every other
// locale they are the Shift-JIS bytes they always were. The converted text is never touched.
#include <string>
#include <vector>

#include "cli/cli_support.h"
#include "support/sjis.h"

namespace tenmaru::test {
namespace {

struct locale_case {
  std::string environment;
  bool utf8;       // the terminal shows UTF-8
  bool installed;  // on every Debian system
};

// C.UTF-8 is always there on Debian; ja_JP.UTF-8 and ja_JP.eucJP need not be installed: the
// character set in the name asked for counts all the same.
const locale_case LOCALES[] = {
    {"LC_ALL=C", false, true},
    {"LC_ALL=POSIX", false, true},
    {"LC_ALL=ja_JP.eucJP", false, false},
    {"LC_ALL=C.UTF-8", true, true},
    {"LC_ALL=ja_JP.UTF-8", true, false},
    {"LC_CTYPE=C.utf8", true, true},
    {"LANG=C.UTF-8", true, true},
    {"LANG=C.UTF-8 LC_CTYPE=C", false, true},
};

// The messages of each row are written here as they read in UTF-8.
struct message_case {
  const char* what;
  std::vector<std::string> args;
  int status;
  std::string err;
  std::string out;
  bool out_is_text;  // standard output holds converted text, the same in every locale
};

using Messages = cli_test;

TEST_F(Messages, FollowTheTerminalsEncodingAndLeaveTheTextAlone) {
  const std::string sjis_source = sjis("これは、テスト．\n");
  const std::string utf8_source = "これは、テスト．\n";
  const std::string usage = usage_text_in_utf8();
  const message_case cases[] = {
      {"a style switch and the converted text",
       {"-4", "sjis.tex"},
       0,
       "use 、 and ．\ninput from sjis.tex\n",
       sjis("これは、テスト．\r\n"),
       true},
      {"UTF-8 text stays UTF-8",
       {"-2", "utf8.tex"},
       0,
       "use ， and ．\ninput from utf8.tex\ninput is UTF-8\n",
       "これは，テスト．\r\n",
       true},
      {"the usage text", {"-h"}, 1, usage + "Filename unspecified.\n", "", false},
      {"the help text",
       {"--help"},
       0,
       "",
       usage + "--check: report what a conversion would change, write nothing\n",
       false},
      {"the report of a Shift-JIS file",
       {"-3", "--check", "sjis.tex"},
       2,
       "use 、 and 。\ninput from sjis.tex\n",
       "sjis.tex:1:8: ． -> 。\n",
       false},
  };
  for (const auto& locale : LOCALES) {
    // The Windows program decides by the code page of the console it writes to; here its
    // outputs are files, which are never taken for a console showing UTF-8: its messages stay
    // as they were in every locale. Its runner is a shell script, which would add a warning of
    // its own about a locale that is not installed.
    if (emulated() && !locale.installed) continue;
    const bool utf8 = locale.utf8 && !emulated();
    for (const auto& c : cases) {
      write_file("sjis.tex", sjis_source);
      write_file("utf8.tex", utf8_source);
      const std::string what = locale.environment + ": " + c.what;
      const run_result r = run(c.args, locale.environment);
      EXPECT_EQ(r.status, c.status) << what;
      EXPECT_EQ(r.err, utf8 ? c.err : sjis(c.err)) << what << ": " << readable(r.err);
      const std::string out = c.out_is_text || utf8 ? c.out : sjis(c.out);
      // The help text goes on with the long options, the same in every locale.
      EXPECT_EQ(r.out.substr(0, out.size()), out) << what << ": " << readable(r.out);
      EXPECT_EQ(read_file("sjis.tex"), sjis_source) << what;
    }
    // A report of a UTF-8 file has always shown its marks in UTF-8.
    const run_result r = run({"--check", "utf8.tex"}, locale.environment);
    EXPECT_EQ(r.out, "utf8.tex:1:4: 、 -> ，\nutf8.tex:1:8: ． -> 。\n") << locale.environment;
  }
}

}  // namespace
}  // namespace tenmaru::test
