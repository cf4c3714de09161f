/*
 * Gives the command-line tests their process plumbing. SetUp makes a fresh temporary base folder
 * holding a work folder, and path, write_file, read_file and exists all resolve names against that
 * work folder, so SetUp must run before any of them. run and run_shell build one bash command line
 * that enters the work folder, points $TENMARU at the program and any runner, sets LC_ALL=C, and
 * sends both outputs to capture files in the base folder. TearDown makes the whole base tree
 * writable and removes it.
 */
#include "cli/cli_support.h"

#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "support/sjis.h"

namespace tenmaru::test {

namespace fs = std::filesystem;

namespace {

// An unset variable and an empty one both come back as the empty string, so callers only need to
// test for emptiness.
std::string environment(const char* name) {
  const char* value = std::getenv(name);
  return value == nullptr ? std::string() : std::string(value);
}

}  // namespace

// Sorted because directory_iterator gives no set order; only the last path component of each entry
// is kept.
std::vector<std::string> folder_listing(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

// Binary mode keeps line ends untranslated; a file that cannot be opened reads as the empty
// string, because the iterator pair is then empty at once.
std::string read_bytes(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Single quotes keep every byte literal for the shell, and an embedded quote is closed, escaped
// and reopened, so it's becomes 'it'\''s' and an empty word becomes ''.
std::string shell_quote(const std::string& word) {
  std::string quoted = "'";
  for (char c : word) {
    if (c == '\'')
      quoted += "'\\''";
    else
      quoted += c;
  }
  return quoted + "'";
}

std::string usage_text_in_utf8() {
  return "Usage:\n"
         "tenmaru [-h] [-[1-4]] filename [output-file]\n"
         "-h: show this message\n"
         "-1: use ， and 。(default) \n"
         "-2: use ， and ．\n"
         "-3: use 、 and 。\n"
         "-4: use 、 and ．\n";
}

std::string usage_text() { return sjis(usage_text_in_utf8()); }

// Any non-empty TENMARU_RUNNER counts, whatever it names.
bool cli_test::emulated() { return !environment("TENMARU_RUNNER").empty(); }

void cli_test::SetUp() {
  const std::string program = environment("TENMARU");
  ASSERT_FALSE(program.empty()) << "TENMARU must name the program under test";
  // mkdtemp rewrites the trailing XXXXXX in place, which is why the pattern is a writable
  // std::string passed through data().
  std::string pattern = (fs::temp_directory_path() / "tenmaru-cli-XXXXXX").string();
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  // The capture files go in base_, beside the work folder, so they never appear among the files a
  // test makes in dir_.
  base_ = pattern;
  dir_ = base_ + "/work";
  fs::create_directory(dir_);
}

void cli_test::TearDown() {
  // An assertion in SetUp may have stopped it before base_ was set, and then nothing was made.
  if (base_.empty()) return;
  std::error_code ec;
  // Tests may leave read-only folders behind; make everything removable first.
  for (auto it = fs::recursive_directory_iterator(base_, ec); !ec && it != fs::end(it);
       it.increment(ec)) {
    // Symlinks are skipped because fs::permissions follows links, and changing the target's
    // permissions is not wanted.
    if (!it->is_symlink())
      fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
  }
  // Errors go into ec instead of being thrown, so a cleanup that fails never fails the test.
  fs::remove_all(base_, ec);
}

run_result cli_test::run(const std::vector<std::string>& args, const std::string& assignments) {
  // With assignments, env -u LC_ALL removes the LC_ALL=C that run_shell exports, so a LANG given
  // here takes effect for the program.
  std::string command =
      assignments.empty() ? "$TENMARU" : "env -u LC_ALL " + assignments + " $TENMARU";
  for (const auto& a : args) {
    command += ' ';
    // Each argument is quoted whole, so an empty argument or a name with spaces still reaches the
    // program as one argument.
    command += shell_quote(a);
  }
  return run_shell(command);
}

run_result cli_test::run_shell(const std::string& command) {
  const std::string runner = environment("TENMARU_RUNNER");
  // Split into words by the shell where the command says $TENMARU.
  const std::string program = (runner.empty() ? "" : runner + " ") + environment("TENMARU");
  const std::string out_file = base_ + "/stdout";
  const std::string err_file = base_ + "/stderr";
  // Removing the old files means output left by an earlier run cannot be read back if this command
  // fails before its redirections recreate them.
  fs::remove(out_file);
  fs::remove(err_file);
  // The command runs in a subshell whose outputs go to the capture files; a redirection inside
  // the command wins over them. The messages follow the locale: the C locale unless the command
  // asks for another.
  const std::string line = "cd " + shell_quote(dir_) + " && TENMARU=" + shell_quote(program) +
                           " && export TENMARU && export LC_ALL=C && (" + command + ") >" +
                           shell_quote(out_file) + " 2>" + shell_quote(err_file) + " </dev/null";
  // bash is named because test commands use bash features such as <(...) and >&-.
  const int raw = std::system(("/bin/bash -c " + shell_quote(line)).c_str());
  run_result result;
  // A signal, or a failure to start the shell at all, leaves status at its default of -1.
  if (raw != -1 && WIFEXITED(raw)) result.status = WEXITSTATUS(raw);
  result.out = read_bytes(out_file);
  result.err = read_bytes(err_file);
  return result;
}

void cli_test::write_file(const std::string& name, const std::string& bytes) const {
  // Parent folders are made first, so nested names such as copy/doc.tex can be written directly.
  fs::create_directories(fs::path(path(name)).parent_path());
  std::ofstream out(path(name), std::ios::binary);
  out << bytes;
}

std::string cli_test::read_file(const std::string& name) const { return read_bytes(path(name)); }

bool cli_test::exists(const std::string& name) const {
  std::error_code ec;
  // symlink_status does not follow links, so a dangling symbolic link still counts as existing.
  return fs::exists(fs::symlink_status(path(name), ec));
}

}  // namespace tenmaru::test
