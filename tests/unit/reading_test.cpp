// The source read as pLaTeX reads it: numbers and coordinates, the delimiters of \left and its
// kind, the arguments of environments, comments, and empty lines in math. Each table converts
// its rows in both reading modes' worth of block sizes, with and without a listener.
#include <gtest/gtest.h>

#include "support/convert.h"

namespace tenmaru {
namespace {

using test::check_table;
using test::conversion;
using test::in_utf8;

TEST(Reading, KeepsTheCommaOrFullStopOfANumber) {
  const std::vector<test::conversion_case> rows = {
      {1, "\\kern.25zw\\tabcolsep.3zw 、", "\\kern.25zw\\tabcolsep.3zw，"},
      {1, "\\xkanjiskip=.25zw\\\\[-.5ex]", "\\xkanjiskip=.25zw\\\\[-.5ex]"},
      {1, "\\hspace*{-.5em}(0,-6)(1,+2)", "\\hspace*{-.5em}(0,-6)(1,+2)"},
      {1, "売上は増加し,3年", "売上は増加し，3年"},  // after Japanese the sentence rule decides
      {1, "増加し ,3年。,5", "増加し，3年。，5"},
      {1, "図\\ref{a},3 と $x$.5", "図\\ref{a},3 と $x$.5"},  // a command or math stands between
      {1, "(a,+b) x-.c", "(a，+b) x-。c"},                    // a sign without a digit
      {3, "a , 1", "a, 1"},  // blanks before it are dropped as ever
  };
  check_table(rows);
  check_table(rows, in_utf8());
}

TEST(Reading, CopiesPictureCoordinatesAsArguments) {
  check_table({
      {1, "\\put(0, -6){\\vector(0,-1){4}}、", "\\put(0, -6){\\vector(0,-1){4}}，"},
      {1, "\\put (あ、) {い、}\\multiput(0,0)(1,0){3}",
       "\\put (あ、) {い、}\\multiput(0,0)(1,0){3}"},
      {1, "\\foo(あ、)", "\\foo(あ，)"},  // only after the commands of the picture environment
      {1, "\\put(0,0\n、", "\\put(0,0\n、"},
  });
}

TEST(Reading, TakesTheDelimiterAfterLeftAndItsKind) {
  check_table({
      {1, "\\left. x、\\right|", "\\left. x，\\right|"},
      {1, "\\left[a、b\\right)", "\\left[a，b\\right)"},  // the bracket opens no argument
      {1, "\\bigl( x \\Bigr] \\middle/", "\\bigl( x \\Bigr] \\middle/"},
      {1, "\\left  .、", "\\left  .，"},
      {1, "\\left\\{ あ、\\right\\}", "\\left\\{ あ，\\right\\}"},
      {1, "\\left{x、}", "\\left{x，}"},  // a brace is no delimiter here
  });
}

TEST(Reading, CopiesTheArgumentsOfAnEnvironment) {
  check_table({
      {1, "\\begin{minipage}[t]{.3\\linewidth}あ.", "\\begin{minipage}[t]{.3\\linewidth}あ。"},
      {1, "\\begin{tabular}{p{.3\\linewidth}|l}", "\\begin{tabular}{p{.3\\linewidth}|l}"},
      {1, "\\begin{tcolorbox}[title={あ、い}, colback=white]う、",
       "\\begin{tcolorbox}[title={あ、い}, colback=white]う，"},
      {1, "\\begin{picture}(100, 50)(0, -10)\\put(0,0){x}",
       "\\begin{picture}(100, 50)(0, -10)\\put(0,0){x}"},
      {1, "\\begin{itemize} \t[あ、]", "\\begin{itemize} \t[あ、]"},
      {1, "\\begin{itemize} 、", "\\begin{itemize}，"},             // blanks not before a group
      {1, "\\begin{itemize}\n[あ、]", "\\begin{itemize}\n[あ，]"},  // groups are on its line
      {1, "\\begin{center}(あ、)", "\\begin{center}(あ，)"},
      {1, "\\end{itemize}[あ、]", "\\end{itemize}[あ，]"},
  });
}

TEST(Reading, ReadsCommentsAsTeXDoes) {
  check_table({
      {1, "% $x、\n$a, b.$", "% $x，\n$a, b.$"},  // a commented-out $ opens no math
      {1, "% \\[\nあ、", "% \\[\nあ，"},
      {1, "% \\begin{equation}\nあ、", "% \\begin{equation}\nあ，"},
      {1, "% \\foo{あ、}", "% \\foo{あ，}"},  // no command, no group in a comment
      {1, "% あ 、 い.", "% あ，い。"},       // its marks are converted with their blanks
      {1, "a%b,c\n、", "a%b,c\n，"},
      {1, "50\\%、", "50\\%，"},                                    // \% is no comment
      {1, "\\[ x % \\]\n, y \\]あ、", "\\[ x % \\]\n, y \\]あ，"},  // in math it is copied
      {1, "\\begin{equation}a % \\end{equation}\n,b\\end{equation}、",
       "\\begin{equation}a % \\end{equation}\n,b\\end{equation}，"},
      {1, "\\[a%、", "\\[a%、"},  // to the end of the input
  });
  conversion text;
  text.mode = read_mode::text;
  check_table({{1, "% $x、\r\n$a,b$、", "% $x，\n$a,b$，"}}, text);
}

TEST(Reading, EndsMathAtAnEmptyLine) {
  const std::vector<test::conversion_case> rows = {
      {1, "$a,\n\nあ、$b", "$a,\n\nあ，$b"},
      {1, "$$a,\n  \t\nあ、", "$$a,\n  \t\nあ，"},
      {1, "\\[a,\n\nあ、", "\\[a,\n\nあ，"},
      {1, "\\begin{equation}a,\n\t\nあ、", "\\begin{equation}a,\n\t\nあ，"},
      {1, "$a,\n b$、", "$a,\n b$，"},  // a line that holds more than blanks goes on in math
      {1, "\\[a,\n b,\\]、", "\\[a,\n b,\\]，"},
      {1, "$\n\nあ、", "$\n\nあ，"},
      {1, "\\[a\n", "\\[a\n"},
  };
  check_table(rows);
  check_table(rows, in_utf8());
  // A line that holds only carriage returns is empty too (a CR LF file read as stored).
  check_table({{1, "$a,\r\n\r\nあ、", "$a,\r\n\r\nあ，"}});
  conversion text;
  text.mode = read_mode::text;
  check_table({{1, "$a,\r\n\r\nあ、", "$a,\n\nあ，"}, {1, "\\[a\r\n \r\nあ、", "\\[a\n \nあ，"}},
              text);
}

}  // namespace
}  // namespace tenmaru
