// The manual page and the shell completion against `tenmaru --help`: each must offer exactly the
// options the program lists, with the choices of their values, so that neither can fall behind
// when an option is added or dropped.
#include <algorithm>
#include <regex>
#include <string>
#include <vector>

#include "cli/cli_support.h"

#ifndef TENMARU_SOURCE_DIR
#error "TENMARU_SOURCE_DIR must name the source folder"
#endif
#ifndef TENMARU_MAN_PAGE
#error "TENMARU_MAN_PAGE must name the manual page the build made"
#endif

namespace tenmaru::test {
namespace {

const std::string BASH_COMPLETION = TENMARU_SOURCE_DIR "/contrib/completion/tenmaru.bash";
const std::string ZSH_COMPLETION = TENMARU_SOURCE_DIR "/contrib/completion/_tenmaru";

// An option as the help lists it: its name ("-1", "--check", "--encoding=": one that takes a
// value ends in '='), and the choices of its value when the help writes them as a|b|c.
struct listed_option {
  std::string name;
  std::vector<std::string> choices;
};

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

// The option at the start of `written` ("--encoding=auto|sjis|utf8"), with its choices.
listed_option option_of(const std::string& written) {
  static const std::regex choice_list("([a-z0-9]+)(\\|[a-z0-9]+)+");
  listed_option option;
  const std::size_t equals = written.find('=');
  option.name = written.substr(0, equals == std::string::npos ? written.size() : equals + 1);
  if (equals == std::string::npos) return option;
  const std::string value = written.substr(equals + 1);
  if (!std::regex_match(value, choice_list)) return option;
  std::size_t start = 0;
  for (;;) {
    const std::size_t bar = value.find('|', start);
    option.choices.push_back(value.substr(start, bar - start));
    if (bar == std::string::npos) break;
    start = bar + 1;
  }
  return option;
}

// Every line of the help that begins with '-' is "OPTION: what it does".
std::vector<listed_option> help_options(const std::string& help) {
  std::vector<listed_option> options;
  for (const auto& line : lines_of(help)) {
    if (line.empty() || line[0] != '-') continue;
    options.push_back(option_of(line.substr(0, line.find(':'))));
  }
  return options;
}

std::vector<std::string> sorted_names(const std::vector<listed_option>& options) {
  std::vector<std::string> names;
  for (const auto& option : options) names.push_back(option.name);
  std::sort(names.begin(), names.end());
  return names;
}

std::vector<std::string> sorted(std::vector<std::string> words) {
  std::sort(words.begin(), words.end());
  return words;
}

// A tag line of the manual page as it reads: without font changes, macro names and quotes,
// with "\-" as '-'.
std::string plain_roff(const std::string& line) {
  std::string text = std::regex_replace(line, std::regex("\\\\f[BIRP]"), "");
  text = std::regex_replace(text, std::regex("\\\\-"), "-");
  text = std::regex_replace(text, std::regex("^\\.[A-Z]+ "), "");
  text.erase(std::remove(text.begin(), text.end(), '"'), text.end());
  return text;
}

// The tag lines of the OPTIONS section (the line after each .TP), as plain text.
std::vector<std::string> man_option_entries(const std::string& page) {
  std::vector<std::string> entries;
  bool in_options = false;
  bool tag_next = false;
  for (const auto& line : lines_of(page)) {
    if (line.rfind(".SH", 0) == 0) in_options = line == ".SH OPTIONS";
    if (!in_options) continue;
    if (tag_next) entries.push_back(plain_roff(line));
    tag_next = line == ".TP";
  }
  return entries;
}

bool has_word(const std::string& text, const std::string& word) {
  return std::regex_search(text, std::regex("(^|[^a-z0-9])" + word + "($|[^a-z0-9])"));
}

class Documentation : public cli_test {
 protected:
  void SetUp() override {
    cli_test::SetUp();
    const run_result help = run({"--help"});
    ASSERT_EQ(help.status, 0);
    options_ = help_options(help.out);
    ASSERT_GE(options_.size(), 7u) << "the help lists -h, -1 to -4 and the long options";
  }

  // What the bash completion offers for the words typed so far (the last one being completed).
  std::vector<std::string> bash_completes(const std::vector<std::string>& words) {
    std::string array;
    for (const auto& word : words) array += " " + shell_quote(word);
    const run_result r =
        run_shell("source " + shell_quote(BASH_COMPLETION) + " && COMP_WORDS=(tenmaru" + array +
                  ") && COMP_CWORD=" + std::to_string(words.size()) +
                  " && _tenmaru && printf '%s\\n' \"${COMPREPLY[@]}\"");
    EXPECT_EQ(r.status, 0) << r.err;
    std::vector<std::string> replies;
    for (const auto& line : lines_of(r.out)) {
      if (!line.empty()) replies.push_back(line);
    }
    return sorted(replies);
  }

  std::vector<listed_option> options_;
};

TEST_F(Documentation, ManPageHasAnEntryForEachOptionOfTheHelp) {
  std::vector<std::string> documented;
  const std::vector<std::string> entries = man_option_entries(read_bytes(TENMARU_MAN_PAGE));
  for (const auto& entry : entries)
    documented.push_back(option_of(entry.substr(0, entry.find(' '))).name);
  EXPECT_EQ(sorted(documented), sorted_names(options_));
  for (const auto& option : options_) {
    for (const auto& entry : entries) {
      if (entry.rfind(option.name, 0) != 0) continue;
      for (const auto& choice : option.choices) {
        EXPECT_TRUE(has_word(entry, choice)) << entry << " does not name " << choice;
      }
    }
  }
}

TEST_F(Documentation, ManPageIsWellFormedRoff) {
  if (run_shell("command -v groff").status != 0) GTEST_SKIP() << "groff is not installed";
  // -k reads the page as UTF-8 (its marks); -ww warns of everything a formatter finds amiss.
  const run_result r = run_shell("groff -k -man -Tutf8 -ww -z " + shell_quote(TENMARU_MAN_PAGE));
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
}

TEST_F(Documentation, BashCompletionOffersEveryOptionOfTheHelp) {
  EXPECT_EQ(bash_completes({"-"}), sorted_names(options_));
  // Typed out, an option completes to itself, and one that takes a value to its '='.
  for (const auto& option : options_) {
    std::string typed = option.name;
    if (typed.back() == '=') typed.pop_back();
    EXPECT_EQ(bash_completes({typed}), std::vector<std::string>{option.name}) << typed;
  }
}

TEST_F(Documentation, BashCompletionOffersTheChoicesOfAValue) {
  for (const auto& option : options_) {
    if (option.choices.empty()) continue;
    const std::string name = option.name.substr(0, option.name.size() - 1);
    const std::string first = option.choices.front();
    std::vector<std::string> whole_words;
    for (const auto& choice : option.choices) whole_words.push_back(option.name + choice);
    // With '=' a word break (bash's default) the value is a word of its own, else part of one.
    EXPECT_EQ(bash_completes({name, "="}), sorted(option.choices)) << option.name;
    EXPECT_EQ(bash_completes({name, "=", first}), std::vector<std::string>{first}) << option.name;
    EXPECT_EQ(bash_completes({option.name}), sorted(whole_words)) << option.name;
    EXPECT_EQ(bash_completes({option.name + first}), std::vector<std::string>{option.name + first});
  }
}

TEST_F(Documentation, BashCompletionCompletesPrefixes) {
  struct prefix_case {
    std::vector<std::string> words;
    std::vector<std::string> replies;
  };
  const prefix_case cases[] = {
      {{"--keep"}, {"--keep-ellipsis", "--keep-line-ends", "--keep-verbatim"}},
      {{"-3", "a.tex", "--ch"}, {"--check"}},
      {{"--nothing-like-this"}, {}},
      {{"--text-command", "="}, {}},  // command names are the user's own
      {{"a.t"}, {}},                  // file names are left to readline
  };
  for (const auto& c : cases) {
    EXPECT_EQ(bash_completes(c.words), sorted(c.replies)) << c.words.back();
  }
}

TEST_F(Documentation, ZshCompletionHasAnEntryForEachOptionOfTheHelp) {
  const std::string script = read_bytes(ZSH_COMPLETION);
  // The entries of _arguments: an optional exclusion list or '*', the option, then its
  // description in brackets.
  static const std::regex entry("['\")*](-{1,2}[A-Za-z0-9-]+=?)\\[");
  std::vector<std::string> specified;
  for (auto it = std::sregex_iterator(script.begin(), script.end(), entry);
       it != std::sregex_iterator(); ++it) {
    specified.push_back((*it)[1]);
  }
  EXPECT_EQ(sorted(specified), sorted_names(options_));
  for (const auto& option : options_) {
    for (const auto& line : lines_of(script)) {
      if (line.find(option.name + "[") == std::string::npos) continue;
      for (const auto& choice : option.choices) {
        EXPECT_TRUE(has_word(line, choice)) << line << " does not offer " << choice;
      }
    }
  }
}

}  // namespace
}  // namespace tenmaru::test
