// The real documents of the shared corpus, converted by the built program in all four styles:
// what must not change (labels, references, citation keys, graphics files, inline math) comes
// out unchanged, and plain Japanese paragraphs come out with only the chosen pair of marks.
#include <algorithm>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "cli/cli_support.h"
#include "support/sjis.h"

#ifndef TENMARU_CORPUS_DIR
#error "TENMARU_CORPUS_DIR must name the corpus folder"
#endif

namespace tenmaru::test {
namespace {

namespace fs = std::filesystem;

// These are the lead-byte ranges of a two-byte Shift-JIS character. The byte after a lead is
// skipped by every scanner below, since it can equal an ASCII byte such as a backslash or a brace.
bool lead_byte(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }

// Line ends are compared with CR removed, because the program writes CR LF while a corpus file may
// have LF alone.
std::string without_cr(const std::string& text) {
  std::string out;
  std::copy_if(text.begin(), text.end(), std::back_inserter(out), [](char c) { return c != '\r'; });
  return out;
}

// The end of the brace group that opens at `open`, reading Shift-JIS characters whole, or npos.
std::size_t group_end(const std::string& text, std::size_t open) {
  // Depth starts at 0, so the brace at open makes it 1 and its match brings it back to 0. For
  // "{a{b}}" with open 0, the closes at 4 and 5 give depth 1 then 0, so the result is 6, one past
  // the last brace.
  int depth = 0;
  for (std::size_t i = open; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (lead_byte(c)) {
      // Skips the trail byte, which may have the value of a brace.
      ++i;
    } else if (c == '{') {
      ++depth;
    } else if (c == '}' && --depth == 0) {
      return i + 1;
    }
  }
  return std::string::npos;
}

// Where the first empty line (a line feed, then blanks up to a line feed) after `from` begins,
// or npos.
std::size_t empty_line_after(const std::string& text, std::size_t from) {
  for (std::size_t lf = text.find('\n', from); lf != std::string::npos;
       lf = text.find('\n', lf + 1)) {
    // Spaces, tabs and CRs after the line feed still count as an empty line. For "a\n \nb" from 0,
    // the LF at 1 is followed by a blank and then an LF at 3, so the result is 1.
    const std::size_t next = text.find_first_not_of(" \t\r", lf + 1);
    if (next != std::string::npos && text[next] == '\n') return lf;
  }
  return std::string::npos;
}

// Every \label{}, \ref{}, \cite{} and \includegraphics[]{} and every $...$ and $$...$$, in order.
std::vector<std::string> protected_pieces(const std::string& text) {
  // \includegraphics has no brace in its pattern, so an optional [...] may come between the name
  // and its group.
  static const std::string commands[] = {"\\label{", "\\ref{", "\\cite{", "\\includegraphics"};
  std::vector<std::string> pieces;
  std::size_t i = 0;
  while (i < text.size()) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (lead_byte(c)) {
      i += 2;
    } else if (c == '\\') {
      std::size_t end = std::string::npos;
      for (const auto& command : commands) {
        if (text.compare(i, command.size(), command) != 0) continue;
        // The piece runs to the end of the first brace group after the command. So
        // \includegraphics[width=3cm]{a.png} is kept whole, options included.
        const std::size_t brace = text.find('{', i);
        end = brace == std::string::npos ? brace : group_end(text, brace);
      }
      if (end != std::string::npos) {
        pieces.push_back(text.substr(i, end - i));
        i = end;
      } else {
        i += 2;  // a control sequence of one character, such as \$, is no math
      }
    } else if (c == '$') {
      // Math ends at the closing dollar sign, or at an empty line that comes first (the
      // program then reads on after it as text).
      const bool display = text.compare(i, 2, "$$") == 0;
      // $$ is tested first, so that $$x$$ is not read as an empty inline pair followed by more
      // math.
      const std::size_t close = text.find(display ? "$$" : "$", i + (display ? 2 : 1));
      const std::size_t empty = empty_line_after(text, i);
      if (empty < close) {
        i = empty;
        continue;
      }
      // There is no closing sign and no empty line ahead, so the rest is unterminated math and
      // scanning stops.
      if (close == std::string::npos) break;
      const std::size_t end = close + (display ? 2 : 1);
      pieces.push_back(text.substr(i, end - i));
      i = end;
    } else if (c == '%') {
      // With no line feed left, find gives npos, which ends the loop at once.
      i = text.find('\n', i);  // a comment: no math or command begins there
    } else {
      ++i;
    }
  }
  return pieces;
}

// A text without the separator gives one part, and a text ending with it gives an empty last part.
// "a\n\nb" split on "\n\n" is {"a","b"}, and "a\n" split on "\n" is {"a",""}.
std::vector<std::string> split(const std::string& text, const std::string& separator) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = text.find(separator, start);
    parts.push_back(text.substr(start, end == std::string::npos ? end : end - start));
    if (end == std::string::npos) return parts;
    start = end + separator.size();
  }
}

// Paragraphs are split at exactly two line feeds, so CRs must be removed first. A run of three, as
// in "a\n\n\nb", gives "a" and "\nb".
std::vector<std::string> paragraphs(const std::string& text) { return split(text, "\n\n"); }
std::vector<std::string> split_lines(const std::string& text) { return split(text, "\n"); }

// The paragraphs of plain Japanese text: no backslash, dollar sign or brace in them, and outside
// all braces. Math never runs past an empty line, so no paragraph begins in math.
std::vector<bool> plain_paragraphs(const std::vector<std::string>& paras) {
  std::vector<bool> plain;
  int depth = 0;
  for (const auto& p : paras) {
    // A paragraph that starts inside a brace group left open by an earlier one is never plain.
    bool ok = depth == 0;
    for (std::size_t i = 0; i < p.size(); ++i) {
      const auto c = static_cast<unsigned char>(p[i]);
      if (lead_byte(c)) {
        ++i;
        continue;
      }
      if (c == '\\' || c == '$' || c == '{' || c == '}') ok = false;
      // An escaped brace, backslash or dollar sign has already made the paragraph not plain, but
      // it must not change depth.
      if (c == '\\' && i + 1 < p.size() &&
          (p[i + 1] == '{' || p[i + 1] == '}' || p[i + 1] == '\\' || p[i + 1] == '$')) {
        ++i;
        continue;
      }
      if (c == '{') ++depth;
      if (c == '}') --depth;
    }
    plain.push_back(ok);
  }
  return plain;
}

// Each two-byte character is compared at its own lead byte, so a mark is never matched across two
// characters; i + 1 < size leaves room for both bytes.
int count(const std::string& text, const std::string& mark) {
  int n = 0;
  for (std::size_t i = 0; i + 1 < text.size(); ++i) {
    if (lead_byte(static_cast<unsigned char>(text[i]))) {
      if (text.compare(i, 2, mark) == 0) ++n;
      ++i;
    }
  }
  return n;
}

// The bodies of the verbatim environments, from \begin{NAME} to \end{NAME}, in order.
std::vector<std::string> verbatim_bodies(const std::string& text) {
  // The closing brace built into each begin pattern keeps verbatim from matching
  // \begin{verbatim*}. The first name that matches is taken.
  static const char* const names[] = {"verbatim",   "verbatim*", "Verbatim",
                                      "Verbatim*",  "BVerbatim", "LVerbatim",
                                      "lstlisting", "minted",    "comment"};
  std::vector<std::string> bodies;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (lead_byte(c)) {
      ++i;
      continue;
    }
    if (c != '\\') continue;
    for (const std::string name : names) {
      const std::string begin = "\\begin{" + name + "}";
      if (text.compare(i, begin.size(), begin) != 0) continue;
      const std::size_t end = text.find("\\end{" + name + "}", i);
      // The body runs from the backslash of \begin up to, but not including, \end; with no \end it
      // runs to the end of the text.
      bodies.push_back(text.substr(i, end == std::string::npos ? end : end - i));
      // Jumping to the \end keeps a \begin written inside a body from starting another body.
      if (end != std::string::npos) i = end;
      break;
    }
  }
  return bodies;
}

// \verb and \lstinline count as well, so a document using them is not required to convert the same
// with and without --keep-verbatim.
bool has_verbatim_material(const std::string& text) {
  return !verbatim_bodies(text).empty() || text.find("\\verb") != std::string::npos ||
         text.find("\\lstinline") != std::string::npos;
}

std::vector<fs::path> corpus_documents() {
  std::vector<fs::path> documents;
  const fs::path corpus = TENMARU_CORPUS_DIR;
  // A missing corpus folder gives an empty list, which each test turns into a skip.
  if (!fs::is_directory(corpus)) return documents;
  for (const auto& entry : fs::directory_iterator(corpus)) {
    if (entry.path().extension() == ".tex") documents.push_back(entry.path());
  }
  // Sorted so documents are run and reported in a stable order.
  std::sort(documents.begin(), documents.end());
  return documents;
}

// The .tex documents and the files that come with them: .sty, .cls, .bib.
std::vector<fs::path> corpus_sources() {
  std::vector<fs::path> sources;
  const fs::path corpus = TENMARU_CORPUS_DIR;
  if (!fs::is_directory(corpus)) return sources;
  for (const auto& entry : fs::directory_iterator(corpus)) {
    const fs::path extension = entry.path().extension();
    if (extension == ".tex" || extension == ".sty" || extension == ".cls" || extension == ".bib") {
      sources.push_back(entry.path());
    }
  }
  std::sort(sources.begin(), sources.end());
  return sources;
}

bool has_non_ascii(const std::string& text) {
  return std::any_of(text.begin(), text.end(),
                     [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
}

using Corpus = cli_test;

TEST_F(Corpus, EverySourceIsAcceptedInShiftJisAndInUtf8) {
  const std::vector<fs::path> sources = corpus_sources();
  if (sources.empty()) GTEST_SKIP() << "no corpus at " << TENMARU_CORPUS_DIR;
  int japanese = 0;
  for (const auto& source : sources) {
    const std::string what = source.filename().string();
    const std::string text = read_bytes(source.string());
    write_file("sjis.tex", text);
    // utf8_of_sjis makes a UTF-8 twin of each source, so both encodings are run on the same text.
    write_file("utf8.tex", utf8_of_sjis(text));
    // Taken for what it is, the file converts as it does with its encoding given.
    for (const auto& [name, given] : {std::pair<std::string, std::string>{"sjis.tex", "sjis"},
                                      std::pair<std::string, std::string>{"utf8.tex", "utf8"}}) {
      // UTF-8 is reported only for a file with non-ASCII bytes; ASCII alone is taken as Shift-JIS,
      // so no report line is expected for it.
      const bool detected_utf8 = given == "utf8" && has_non_ascii(text);
      const run_result detected = run({name, "detected.tex"});
      ASSERT_EQ(detected.status, 0) << what << " " << given << ": " << detected.err;
      EXPECT_EQ(detected.err, "input from " + name + "\noutput to detected.tex\n" +
                                  (detected_utf8 ? "input is UTF-8\n" : ""))
          << what << " " << given;
      // A file of ASCII alone is Shift-JIS, whatever it was made as.
      const std::string encoding = detected_utf8 ? "utf8" : "sjis";
      ASSERT_EQ(run({"--encoding=" + encoding, name, "given.tex"}).status, 0) << what;
      // EXPECT_TRUE on == keeps a mismatch from printing two whole files.
      EXPECT_TRUE(read_file("detected.tex") == read_file("given.tex")) << what << " " << given;
    }
    if (has_non_ascii(text)) ++japanese;
  }
  // At least 20 sources must contain non-ASCII bytes, so a corpus of ASCII alone cannot pass.
  EXPECT_GE(japanese, 20);
}

TEST_F(Corpus, ConvertsTheUtf8FormOfEachDocumentAlike) {
  const std::vector<fs::path> documents = corpus_documents();
  if (documents.empty()) GTEST_SKIP() << "no corpus at " << TENMARU_CORPUS_DIR;
  for (const auto& document : documents) {
    write_file("utf8.tex", utf8_of_sjis(read_bytes(document.string())));
    for (const char* style : {"-1", "-2", "-3", "-4"}) {
      const std::string what = document.filename().string() + " " + style;
      const run_result from_utf8 = run({style, "utf8.tex", "utf8-out.tex"});
      ASSERT_EQ(from_utf8.status, 0) << what;
      EXPECT_NE(from_utf8.err.find("input is UTF-8\n"), std::string::npos) << what;
      const run_result from_sjis = run({style, document.string(), "sjis-out.tex"});
      ASSERT_EQ(from_sjis.status, 0) << what << ": " << from_sjis.err;
      // The UTF-8 result, turned back into Shift-JIS, must equal the result for the original file
      // byte for byte.
      EXPECT_TRUE(sjis(read_file("utf8-out.tex")) == read_file("sjis-out.tex")) << what;
    }
  }
}

// A line as its characters, a Shift-JIS character being one.
std::vector<std::string> characters(const std::string& line) {
  std::vector<std::string> chars;
  for (std::size_t i = 0; i < line.size(); ++i) {
    // For "a" followed by a two-byte character, the result is two entries, of one and two bytes.
    const std::size_t size = lead_byte(static_cast<unsigned char>(line[i])) ? 2 : 1;
    chars.push_back(line.substr(i, size));
    // Together with the loop's ++i, this advances by the character's whole byte count.
    i += size - 1;
  }
  return chars;
}

// column is 1-based and counts characters, a two-byte Shift-JIS character being one.
struct reported_change {
  int column;
  std::string what;
};

// Applies the changes reported for one line to it, from the last to the first so that the
// columns of the earlier ones still hold. Returns the line, or a note of what did not fit.
std::string apply_changes(const std::string& line, const std::vector<reported_change>& changes) {
  std::vector<std::string> chars = characters(line);
  for (auto change = changes.rbegin(); change != changes.rend(); ++change) {
    const std::size_t at = static_cast<std::size_t>(change->column - 1);
    const std::string& what = change->what;
    // "removed N" deletes N characters from the column on, and all of them must be spaces or tabs.
    // "removed 2" at column 3 of "ab  c" gives "abc".
    if (what.rfind("removed ", 0) == 0) {
      const std::size_t count = std::stoul(what.substr(8));
      for (std::size_t i = at; i < at + count; ++i) {
        if (i >= chars.size() || (chars[i] != " " && chars[i] != "\t"))
          return "<not blanks: " + what + ">";
      }
      chars.erase(chars.begin() + static_cast<long>(at),
                  chars.begin() + static_cast<long>(at + count));
      continue;
    }
    // Every other report reads FROM -> TO, where FROM may have an "ASCII " prefix that is dropped.
    // The character at the column must equal FROM, and it is replaced by TO.
    const std::size_t arrow = what.find(" -> ");
    std::string from = what.substr(0, arrow);
    if (from.rfind("ASCII ", 0) == 0) from = from.substr(6);
    if (arrow == std::string::npos || at >= chars.size() || chars[at] != from) {
      return "<no " + from + " there: " + what + ">";
    }
    chars[at] = what.substr(arrow + 4);
  }
  std::string joined;
  for (const auto& c : chars) joined += c;
  return joined;
}

TEST_F(Corpus, CheckReportsExactlyTheChangesOfAConversion) {
  const std::vector<fs::path> documents = corpus_documents();
  if (documents.empty()) GTEST_SKIP() << "no corpus at " << TENMARU_CORPUS_DIR;
  long long reported = 0;
  for (const auto& document : documents) {
    // CRs are removed before splitting, so line numbers match those of the report and the output.
    const std::vector<std::string> input = split_lines(without_cr(read_bytes(document.string())));
    // The option sets are styles 1 and 4, and style 3 with --thorough.
    for (const std::vector<std::string>& options :
         {std::vector<std::string>{"-1"}, {"-4"}, {"-3", "--thorough"}}) {
      const std::string what = document.filename().string() + " " + options.back();
      write_file("doc.tex", read_bytes(document.string()));
      std::vector<std::string> check = options;
      check.insert(check.end(), {"--check", "doc.tex"});
      const run_result checked = run(check);
      // --check exits 1 only on an error; as checked below, 2 means changes were reported and 0
      // means none were.
      ASSERT_NE(checked.status, 1) << what << ": " << checked.err;
      std::vector<std::string> convert = options;
      convert.insert(convert.end(), {"doc.tex", "out.tex"});
      const run_result converted = run(convert);
      ASSERT_EQ(converted.status, 0) << what << ": " << converted.err;
      const std::vector<std::string> output = split_lines(without_cr(read_file("out.tex")));
      // The conversion must keep the line count, so reports can be matched line by line.
      ASSERT_EQ(output.size(), input.size()) << what;

      std::vector<std::vector<reported_change>> changes(input.size());
      long long reported_here = 0;
      for (const std::string& line : split_lines(checked.out)) {
        if (line.empty()) continue;
        // Each report line reads doc.tex:LINE:COLUMN: WHAT, and the fields are cut out at the
        // colons.
        ASSERT_EQ(line.rfind("doc.tex:", 0), 0u) << line;
        const std::size_t colon = line.find(':', 8);
        const std::size_t space = line.find(": ", colon + 1);
        // 8 is the length of "doc.tex:".
        const auto number = std::stoul(line.substr(8, colon - 8));
        ASSERT_GE(number, 1u);
        ASSERT_LE(number, input.size()) << line;
        changes[number - 1].push_back(
            {std::stoi(line.substr(colon + 1, space - colon - 1)), line.substr(space + 2)});
        ++reported_here;
      }
      reported += reported_here;
      EXPECT_EQ(checked.status, reported_here > 0 ? 2 : 0) << what;
      for (std::size_t i = 0; i < input.size(); ++i) {
        // Applying exactly the reported changes must give the converted line, so a change that is
        // missing or wrong shows on its line.
        EXPECT_EQ(apply_changes(input[i], changes[i]), output[i])
            << what << " line " << i + 1 << ": " << readable(input[i]);
      }
    }
  }
  // More than 1000 reports in all make sure the comparison really covered many changes.
  EXPECT_GT(reported, 1000);
}

TEST_F(Corpus, KeepVerbatimLeavesEveryVerbatimBodyAsItWas) {
  const std::vector<fs::path> documents = corpus_documents();
  if (documents.empty()) GTEST_SKIP() << "no corpus at " << TENMARU_CORPUS_DIR;
  int bodies_checked = 0;
  int documents_without = 0;
  for (const auto& document : documents) {
    const std::string what = document.filename().string();
    const std::string input = read_bytes(document.string());
    const run_result kept = run({"--keep-verbatim", document.string(), "kept.tex"});
    ASSERT_EQ(kept.status, 0) << what << ": " << kept.err;
    const run_result by_default = run({document.string(), "default.tex"});
    ASSERT_EQ(by_default.status, 0) << what << ": " << by_default.err;
    const std::string kept_text = without_cr(read_file("kept.tex"));
    // Bodies come from the input with CR removed, to match kept_text.
    const std::vector<std::string> bodies = verbatim_bodies(without_cr(input));
    std::size_t from = 0;
    for (const auto& body : bodies) {
      // Searching on from the previous match checks the bodies in order, each at its own place.
      const std::size_t at = kept_text.find(body, from);
      EXPECT_NE(at, std::string::npos) << what << ": " << readable(body.substr(0, 200));
      if (at != std::string::npos) from = at + body.size();
      ++bodies_checked;
    }
    // Without any verbatim material, --keep-verbatim must change nothing.
    if (!has_verbatim_material(input)) {
      EXPECT_EQ(read_file("kept.tex"), read_file("default.tex")) << what;
      ++documents_without;
    }
  }
  EXPECT_GE(bodies_checked, 20);
  EXPECT_GE(documents_without, 1);
}

TEST_F(Corpus, ConvertsEveryDocumentKeepingWhatMustNotChange) {
  const std::vector<fs::path> documents = corpus_documents();
  if (documents.empty()) GTEST_SKIP() << "no corpus at " << TENMARU_CORPUS_DIR;

  // These are indexed by style minus one: style 1 uses ， and 。, style 2 ， and ．, style 3 、 and 。,
  // and style 4 、 and ．, as the usage text lists them.
  const std::string comma[] = {sjis("，"), sjis("，"), sjis("、"), sjis("、")};
  const std::string period[] = {sjis("。"), sjis("．"), sjis("。"), sjis("．")};
  const std::string all_marks[] = {sjis("、"), sjis("。"), sjis("，"), sjis("．")};
  int plain_checked = 0;
  for (const auto& document : documents) {
    const std::string input = without_cr(read_bytes(document.string()));
    // Protected pieces are found once in the input, and every style must give back the same list.
    const std::vector<std::string> input_pieces = protected_pieces(input);
    const std::vector<std::string> input_paragraphs = paragraphs(input);
    const std::vector<bool> plain = plain_paragraphs(input_paragraphs);
    for (int style = 1; style <= 4; ++style) {
      const std::string what = document.filename().string() + " style " + std::to_string(style);
      const run_result r = run({"-" + std::to_string(style), document.string(), "out.tex"});
      ASSERT_EQ(r.status, 0) << what << ": " << r.err;
      const std::string output = without_cr(read_file("out.tex"));
      EXPECT_EQ(protected_pieces(output), input_pieces) << what;

      const std::vector<std::string> output_paragraphs = paragraphs(output);
      // Equal counts let output paragraph i be compared with input paragraph i.
      ASSERT_EQ(output_paragraphs.size(), input_paragraphs.size()) << what;
      for (std::size_t i = 0; i < plain.size(); ++i) {
        if (!plain[i]) continue;
        int marks_in = 0;
        for (const auto& m : all_marks) marks_in += count(input_paragraphs[i], m);
        // A plain paragraph with no mark in it says nothing about the style, so it is skipped.
        if (marks_in == 0) continue;
        const std::string& out = output_paragraphs[i];
        for (const auto& m : all_marks) {
          // Of the four marks, only the two that the style uses may remain.
          if (m == comma[style - 1] || m == period[style - 1]) continue;
          EXPECT_EQ(count(out, m), 0) << what << " paragraph " << i << ": " << readable(out);
        }
        // At least as many chosen marks as there were marks before means none was dropped; more
        // are allowed.
        EXPECT_GE(count(out, comma[style - 1]) + count(out, period[style - 1]), marks_in) << what;
        // Counted in style 1 only, so each paragraph counts once.
        if (style == 1) ++plain_checked;
      }
    }
  }
  EXPECT_GE(plain_checked, 20) << "too few plain paragraphs were found to check";
}

// The diff of each document, applied by patch and by git to a copy of it, gives exactly what the
// conversion writes: in every style, with the line ends written as CR LF and as they are.
TEST_F(Corpus, DiffAppliedGivesTheConvertedDocument) {
  const std::vector<fs::path> documents = corpus_documents();
  if (documents.empty()) GTEST_SKIP() << "no corpus at " << TENMARU_CORPUS_DIR;
  const std::vector<std::string> option_sets[] = {
      {"-1"}, {"-2", "--keep-line-ends"}, {"-3"}, {"-4", "--keep-line-ends", "--keep-verbatim"}};
  for (const auto& document : documents) {
    write_file("doc.tex", read_bytes(document.string()));
    for (const auto& options : option_sets) {
      std::string what = document.filename().string();
      for (const auto& option : options) what += " " + option;
      std::vector<std::string> args = options;
      args.push_back("doc.tex");
      const run_result converted = run(args);
      ASSERT_EQ(converted.status, 0) << what;
      // --diff comes before the same options and file, so it describes exactly the conversion just
      // run.
      args.insert(args.begin(), "--diff");
      const run_result diff = run(args);
      // When the conversion changes nothing, --diff must exit 0 and print nothing; otherwise it
      // must exit 2.
      const bool same = converted.out == read_file("doc.tex");
      ASSERT_EQ(diff.status, same ? 0 : 2) << what << ": " << diff.err;
      if (same) {
        EXPECT_EQ(diff.out, "") << what;
        continue;
      }
      write_file("doc.diff", diff.out);
      for (const char* tool : {"patch -s -p0", "git apply -p0 --whitespace=nowarn"}) {
        // The copy is remade before each tool, so git applies the diff to the original and not to
        // patch's result.
        write_file("copy/doc.tex", read_file("doc.tex"));
        // Run inside copy with -p0, the names in the diff are used as they stand and must reach
        // copy/doc.tex.
        const run_result applied = run_shell(std::string("cd copy && ") + tool + " <../doc.diff");
        EXPECT_EQ(applied.status, 0) << what << ": " << tool << ": " << applied.err;
        EXPECT_TRUE(read_file("copy/doc.tex") == converted.out) << what << ": " << tool;
      }
    }
  }
}

}  // namespace
}  // namespace tenmaru::test
