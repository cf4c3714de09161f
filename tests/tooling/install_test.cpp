// `cmake --install` of the build under test into a prefix of the test's own: the program, its
// manual page, its completion and its texts land where users and tools look for them.
#include <filesystem>
#include <string>

#include "cli/cli_support.h"

#ifndef TENMARU_SOURCE_DIR
#error "TENMARU_SOURCE_DIR must name the source folder"
#endif
#ifndef TENMARU_BUILD_DIR
#error "TENMARU_BUILD_DIR must name the build folder under test"
#endif
#ifndef TENMARU_CMAKE
#error "TENMARU_CMAKE must name the cmake program"
#endif
#ifndef TENMARU_MAN_PAGE
#error "TENMARU_MAN_PAGE must name the manual page the build made"
#endif

namespace tenmaru::test {
namespace {

namespace fs = std::filesystem;

using Install = cli_test;

TEST_F(Install, PutsEachFileUnderThePrefix) {
  const run_result install =
      run_shell(shell_quote(TENMARU_CMAKE) + " --install " + shell_quote(TENMARU_BUILD_DIR) +
                " --prefix " + shell_quote(path("prefix")));
  ASSERT_EQ(install.status, 0) << install.out << install.err;

  struct installed_file {
    const char* where;  // under the prefix
    std::string from;   // what it must hold
  };
  const std::string source = TENMARU_SOURCE_DIR;
  const installed_file files[] = {
      {"share/man/man1/tenmaru.1", TENMARU_MAN_PAGE},
      {"share/bash-completion/completions/tenmaru", source + "/contrib/completion/tenmaru.bash"},
      {"share/zsh/site-functions/_tenmaru", source + "/contrib/completion/_tenmaru"},
      {"share/doc/tenmaru/README.md", source + "/README.md"},
      {"share/doc/tenmaru/LICENSE", source + "/LICENSE"},
  };
  for (const auto& file : files) {
    ASSERT_TRUE(exists(std::string("prefix/") + file.where)) << file.where;
    EXPECT_EQ(read_file(std::string("prefix/") + file.where), read_bytes(file.from)) << file.where;
  }

  const fs::path program = path("prefix/bin/tenmaru");
  ASSERT_TRUE(fs::is_regular_file(program));
  EXPECT_NE(fs::status(program).permissions() & fs::perms::owner_exec, fs::perms::none);
  const run_result installed = run_shell(shell_quote(program.string()) + " --version");
  EXPECT_EQ(installed.status, 0);
  EXPECT_EQ(installed.out, run({"--version"}).out);
  // The header of the manual page names the version the program has ("tenmaru 1.0.0").
  const std::string version = installed.out.substr(0, installed.out.find('\n'));
  EXPECT_NE(read_file("prefix/share/man/man1/tenmaru.1").find('"' + version + '"'),
            std::string::npos)
      << version;
}

}  // namespace
}  // namespace tenmaru::test
