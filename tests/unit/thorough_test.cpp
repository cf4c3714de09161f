// --thorough: the arguments of commands are text unless a table says they are names or code,
// code stays code (the verbatim material a document declares too), English stays English, and
// the Japanese marks in math follow the style.
#include <gtest/gtest.h>

#include "support/convert.h"

namespace tenmaru {
namespace {

using test::check_table;
using test::conversion;

conversion thorough(text_encoding encoding = text_encoding::shift_jis) {
  conversion how;
  how.thorough = true;
  how.encoding = encoding;
  return how;
}

TEST(Thorough, ConvertsTheArgumentsOfCommands) {
  check_table(
      {
          {1, "\\caption{図、}\\footnote{注．}\\section*{序論、}\\title{題、}",
           "\\caption{図，}\\footnote{注。}\\section*{序論，}\\title{題，}"},
          {3, "\\profile{山田}{東京大学卒．}\\dothis{x，}",
           "\\profile{山田}{東京大学卒。}\\dothis{x、}"},
          // the reading of numbers, commands and comments holds inside
          {1, "\\caption[短、]{図\\ref{a}の余白\\kern.5em、注,3年 % 注、\n}",
           "\\caption[短，]{図\\ref{a}の余白\\kern.5em，注，3年 % 注，\n}"},
      },
      thorough());
}

TEST(Thorough, CopiesTheArgumentsOfNamesKeysFilesAndDefinitions) {
  check_table(
      {
          {1, "\\label{a.b}\\ref{c,d}\\cite{e,f}\\citep[p.~3]{g}",
           "\\label{a.b}\\ref{c,d}\\cite{e,f}\\citep[p.~3]{g}"},
          {1, "\\includegraphics[width=.5\\linewidth]{a、.eps}\\url{http://a.b/c,d}",
           "\\includegraphics[width=.5\\linewidth]{a、.eps}\\url{http://a.b/c,d}"},
          {1, "\\newcommand{\\x}[1]{あ、#1.}\\def\\y#1,#2{い、}\\let\\z=.",
           "\\newcommand{\\x}[1]{あ、#1.}\\def\\y#1,#2{い、}\\let\\z=."},
          {1, "\\setlength{\\parindent}{1.5zw}\\definecolor{c}{rgb}{.1,.2,.3}",
           "\\setlength{\\parindent}{1.5zw}\\definecolor{c}{rgb}{.1,.2,.3}"},
          {1, "\\bibitem[山田, 2020]{yamada}本文、", "\\bibitem[山田, 2020]{yamada}本文，"},
      },
      thorough());
}

TEST(Thorough, ConvertsOnlyTheLastGroupOfColourAndBoxCommands) {
  check_table(
      {
          {1, "\\textcolor{red}{赤、}\\colorbox{x.y}{箱、}",
           "\\textcolor{red}{赤，}\\colorbox{x.y}{箱，}"},
          {1, "\\href{http://a.b/c,d}{リンク、}\\multicolumn{2}{c|}{列、}",
           "\\href{http://a.b/c,d}{リンク，}\\multicolumn{2}{c|}{列，}"},
          {1, "\\parbox[t]{.5\\linewidth}{文、}\\makebox[3zw][s]{文、}\\raisebox{.5ex}{文、}",
           "\\parbox[t]{.5\\linewidth}{文，}\\makebox[3zw][s]{文，}\\raisebox{.5ex}{文，}"},
          {1, "\\put(0,-6){ラベル、}\\multiput(0,0)(1,0){3}{点、}",
           "\\put(0,-6){ラベル，}\\multiput(0,0)(1,0){3}{点，}"},
      },
      thorough());
}

TEST(Thorough, KeepsCodeAsCode) {
  check_table(
      {
          {1, "\\begin{verbatim}a、b.\\end{verbatim}\\verb|あ、|これについて...",
           "\\begin{verbatim}a、b.\\end{verbatim}\\verb|あ、|これについて..."},
          {1, "\\lstnewenvironment{terminal}{}{}\n\\begin{terminal}\n$ a、b.\n\\end{terminal}あ、",
           "\\lstnewenvironment{terminal}{}{}\n\\begin{terminal}\n$ a、b.\n\\end{terminal}あ，"},
          {1, "\\DefineVerbatimEnvironment{code}{Verbatim}{}\\begin{code}あ、\\end{code}",
           "\\DefineVerbatimEnvironment{code}{Verbatim}{}\\begin{code}あ、\\end{code}"},
          {1,
           "\\newtcblisting{box}{}\\begin{box}あ、\\end{box}\\newminted{python}{}"
           "\\begin{pythoncode}い、\\end{pythoncode}",
           "\\newtcblisting{box}{}\\begin{box}あ、\\end{box}\\newminted{python}{}"
           "\\begin{pythoncode}い、\\end{pythoncode}"},
          // A character a document makes a delimiter of verbatim text, and takes back.
          {1, "|あ、|\\MakeShortVerb{\\|}|あ、|う、\\DeleteShortVerb{\\|}|え、|",
           "|あ，|\\MakeShortVerb{\\|}|あ、|う，\\DeleteShortVerb{\\|}|え，|"},
          {1, "\\MakeShortVerb*{|}|\\(、|あ、", "\\MakeShortVerb*{|}|\\(、|あ，"},
          {1, "\\MakeShortVerb{\\|}% |\n|あ、", "\\MakeShortVerb{\\|}% |\n|あ、"},
      },
      thorough());
}

TEST(Thorough, LeavesEnglishAsItIs) {
  const std::vector<test::conversion_case> rows = {
      // TeX's own marks of an abbreviation, and a command right after the full stop
      {1, "これはFig.~3に示す.", "これはFig.~3に示す。"},
      {1, "山田 et al.~\\cite{x}と E.\\ Knuth と p.\\pageref{x} と i.e.\\@",
       "山田 et al.~\\cite{x}と E.\\ Knuth と p.\\pageref{x} と i.e.\\@"},
      // English around the mark
      {1, "例えば e.g., 3 と Smith et al., 2020 と D.E. クヌース.",
       "例えば e.g., 3 と Smith et al., 2020 と D.E. クヌース。"},
      {1, "This is a pen. It is red, not blue.\n", "This is a pen. It is red, not blue.\n"},
      // Japanese before it, past commands, math, brackets and blanks
      {1, "と報告されている\\cite{a}. 図\\ref{b}.", "と報告されている\\cite{a}。図\\ref{b}。"},
      {1, "値は$x$. 例（ほか）. 本文\n.", "値は$x$。例（ほか）。本文\n。"},
      // a single ASCII word or number right after Japanese
      {1, "これはPython. これは Ruby, それは(C).", "これはPython。これは Ruby，それは(C)。"},
      {1, "版は3.14. 版はv2.", "版は3.14。版はv2。"},
      {1, "これは Python and Ruby.", "これは Python and Ruby."},
  };
  check_table(rows, thorough());
  check_table(rows, thorough(text_encoding::utf8));
}

TEST(Thorough, WritesTheJapaneseMarksOfMathInTheStyle) {
  const std::vector<test::conversion_case> rows = {
      {1, "\\[ a & 上位、 下位 x, y. \\]あ、", "\\[ a & 上位， 下位 x, y. \\]あ，"},
      {3, "\\begin{equation}x，y\\end{equation}", "\\begin{equation}x、y\\end{equation}"},
  };
  check_table(rows, thorough());
  check_table(rows, thorough(text_encoding::utf8));
}

TEST(Thorough, KeepsTheDefaultAsItWas) {
  check_table({
      {1, "\\caption{図、}Fig.~3 と\\verb|a、|\\MakeShortVerb{\\|}|あ、|",
       "\\caption{図、}Fig。~3 と\\verb|a，|\\MakeShortVerb{\\|}|あ，|"},
      {1, "\\[ 上位、 \\]", "\\[ 上位、 \\]"},
  });
}

}  // namespace
}  // namespace tenmaru
