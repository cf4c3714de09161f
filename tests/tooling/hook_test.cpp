// The pre-commit hooks: the hand-written git hook of contrib/ run in repositories of the test's
// own, and the hook that .pre-commit-hooks.yaml defines for the pre-commit framework, read field
// by field and run as the framework would run it.
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "cli/cli_support.h"
#include "support/sjis.h"

#ifndef TENMARU_SOURCE_DIR
#error "TENMARU_SOURCE_DIR must name the source folder"
#endif

namespace tenmaru::test {
namespace {

const std::string GIT_HOOK = TENMARU_SOURCE_DIR "/contrib/pre-commit";
const std::string HOOKS_YAML = TENMARU_SOURCE_DIR "/.pre-commit-hooks.yaml";

const std::string WRONG = sjis("本文、\n");  // a mark the default style rewrites
const std::string RIGHT = sjis("本文，\n");

class GitHook : public cli_test {
 protected:
  // Runs shell commands in the repository `repo`, with no git configuration but its own.
  run_result in_repo(const std::string& repo, const std::string& commands) {
    return run_shell("export GIT_CONFIG_NOSYSTEM=1 GIT_CONFIG_GLOBAL=/dev/null && cd " +
                     shell_quote(repo) + " && " + commands);
  }

  void make_repo(const std::string& repo) {
    write_file(repo + "/.keep", "");
    const run_result r = in_repo(repo,
                                 "git init -q . && git config user.name tester && "
                                 "git config user.email tester@example.org && git add .keep && "
                                 "git commit -qm start && cp " +
                                     shell_quote(GIT_HOOK) + " .git/hooks/pre-commit");
    ASSERT_EQ(r.status, 0) << r.err;
  }

  // Stages `staged` as `name`, then leaves `working` in the working tree.
  void stage(const std::string& repo, const std::string& name, const std::string& staged,
             const std::string& working) {
    write_file(repo + "/" + name, staged);
    ASSERT_EQ(in_repo(repo, "git add -- " + shell_quote(name)).status, 0);
    write_file(repo + "/" + name, working);
  }
};

TEST_F(GitHook, ChecksWhatIsStaged) {
  struct staged_file {
    std::string name;
    std::string staged;
    std::string working;
  };
  struct hook_case {
    const char* what;
    std::vector<staged_file> files;
    std::string style;  // git config tenmaru.style, when not empty
    int status;
    std::string report;  // what tenmaru --check prints
  };
  const hook_case cases[] = {
      {"wrong as staged, fixed only in the working tree",
       {{"my paper.tex", WRONG, RIGHT}},
       "",
       2,
       sjis("my paper.tex:1:3: 、 -> ，\n")},
      {"right as staged, broken only in the working tree",
       {{"chapter 1/intro.tex", RIGHT, WRONG}},
       "",
       0,
       ""},
      {"names with spaces, and one that begins with a dash",
       {{"a b.tex", RIGHT, RIGHT}, {"-c d.tex", WRONG, WRONG}, {"e.tex", WRONG, WRONG}},
       "",
       2,
       sjis("./-c d.tex:1:3: 、 -> ，\ne.tex:1:3: 、 -> ，\n")},
      {"the style from git config", {{"x.tex", WRONG, RIGHT}}, "-3", 0, ""},
      {"a mark not of the configured style",
       {{"x.tex", RIGHT, WRONG}},
       "-3",
       2,
       sjis("x.tex:1:3: ， -> 、\n")},
      {"no .tex file staged", {{"notes.txt", WRONG, WRONG}}, "", 0, ""},
  };
  int n = 0;
  for (const auto& c : cases) {
    const std::string repo = "repo" + std::to_string(n++);
    make_repo(repo);
    if (!c.style.empty()) {
      ASSERT_EQ(in_repo(repo, "git config tenmaru.style " + c.style).status, 0);
    }
    for (const auto& file : c.files) stage(repo, file.name, file.staged, file.working);
    const run_result r = in_repo(repo, ".git/hooks/pre-commit");
    EXPECT_EQ(r.status, c.status) << c.what << "\n" << r.err;
    EXPECT_EQ(readable(r.out), readable(c.report)) << c.what;
  }
}

TEST_F(GitHook, StopsTheCommitAndIgnoresDeletedFiles) {
  make_repo("repo");
  stage("repo", "paper one.tex", WRONG, WRONG);
  run_result r = in_repo("repo", "git commit -qm wrong");
  EXPECT_NE(r.status, 0);
  EXPECT_NE(r.err.find("--in-place"), std::string::npos) << r.err;
  EXPECT_EQ(in_repo("repo", "git log --format=%s").out, "start\n");

  // Fixed and staged, it goes in; removing it later checks nothing.
  stage("repo", "paper one.tex", RIGHT, RIGHT);
  EXPECT_EQ(in_repo("repo", "git commit -qm right").status, 0);
  EXPECT_EQ(in_repo("repo", "git rm -q 'paper one.tex' && git commit -qm gone").status, 0);
  EXPECT_EQ(in_repo("repo", "git log --format=%s").out, "gone\nright\nstart\n");
}

// The one hook of .pre-commit-hooks.yaml: "key: value" lines after "- id: ...", values plain
// or a flow sequence of quoted strings.
std::map<std::string, std::string> hook_fields(const std::string& yaml) {
  std::map<std::string, std::string> fields;
  static const std::regex field("^(?:- |  )([a-z_]+): (.*)$");
  std::size_t start = 0;
  while (start < yaml.size()) {
    std::size_t end = yaml.find('\n', start);
    if (end == std::string::npos) end = yaml.size();
    const std::string line = yaml.substr(start, end - start);
    std::smatch m;
    if (std::regex_match(line, m, field)) fields[m[1]] = m[2];
    start = end + 1;
  }
  return fields;
}

// The items of a flow sequence ["a", "b"]; an item that is not a quoted string (a bare -3 is a
// number) is kept with its quotes missing, so that it shows.
std::vector<std::string> flow_sequence(const std::string& value) {
  std::vector<std::string> items;
  static const std::regex item("\\s*(\"([^\"]*)\"|[^,\\]]+)\\s*(,|\\])");
  if (value.empty() || value.front() != '[') return items;
  for (auto it = std::sregex_iterator(value.begin() + 1, value.end(), item);
       it != std::sregex_iterator(); ++it) {
    items.push_back((*it)[2].matched ? (*it)[2].str() : "unquoted " + (*it)[1].str());
  }
  return items;
}

using PreCommitFramework = cli_test;

TEST_F(PreCommitFramework, HookFileDefinesACheckOfTexFilesInAStyle) {
  const std::map<std::string, std::string> fields = hook_fields(read_bytes(HOOKS_YAML));
  ASSERT_EQ(fields.count("id"), 1u);
  EXPECT_EQ(fields.at("id"), "tenmaru");
  EXPECT_EQ(fields.count("name"), 1u);
  EXPECT_EQ(fields.at("language"), "system");
  ASSERT_EQ(fields.count("entry"), 1u);
  ASSERT_EQ(fields.count("files"), 1u);
  ASSERT_EQ(fields.count("args"), 1u);

  // The framework matches `files` with a regular-expression search on each staged path.
  const std::regex files(fields.at("files"));
  for (const char* name : {"a.tex", "chapter 1/intro.tex", "x.y.tex"}) {
    EXPECT_TRUE(std::regex_search(name, files)) << name;
  }
  for (const char* name : {"a.bib", "a.tex~", "a.texx", "tex", "a.tex/b.sty"}) {
    EXPECT_FALSE(std::regex_search(name, files)) << name;
  }

  const std::vector<std::string> args = flow_sequence(fields.at("args"));
  ASSERT_EQ(args.size(), 1u) << fields.at("args");
  EXPECT_TRUE(std::regex_match(args[0], std::regex("-[1-4]"))) << args[0];

  // Run as the framework runs it: the entry, the args, then the names of the files.
  const std::string entry = fields.at("entry");
  ASSERT_EQ(entry.rfind("tenmaru ", 0), 0u) << entry;
  const std::string command =
      "$TENMARU" + entry.substr(std::string("tenmaru").size()) + " " + shell_quote(args[0]) + " ";
  write_file("right.tex", RIGHT);
  write_file("wrong.tex", WRONG);
  EXPECT_EQ(run_shell(command + "right.tex").status, 0);
  EXPECT_EQ(run_shell(command + "right.tex wrong.tex").status, 2);
  EXPECT_EQ(read_file("wrong.tex"), WRONG) << "a check writes nothing";
}

}  // namespace
}  // namespace tenmaru::test
