#include "driver/driver.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "driver/messages.h"
#include "driver/option_suggestion.h"
#include "platform/platform.h"

#ifndef TENMARU_VERSION
#error "TENMARU_VERSION must give the program's version"
#endif

namespace tenmaru {

namespace {

// What a style switch reports, "use ， and 。", with the marks as they appear on `to`.
std::string style_text(std::FILE* to, int style) {
  return "use " + shown_mark(to, style_mark(style, true)) + " and " +
         shown_mark(to, style_mark(style, false));
}

constexpr const char* USAGE_HEAD =
    "Usage:\n"
    "tenmaru [-h] [-[1-4]] filename [output-file]\n"
    "-h: show this message\n";

// The usage text: its first three lines, then one line for each style switch.
void write_usage(std::FILE* to) {
  std::string text = USAGE_HEAD;
  for (int style = 1; style <= PUNCT_STYLE_COUNT; ++style) {
    text += '-';
    text += std::to_string(style);
    text += ": ";
    text += style_text(to, style);
    text += style == DEFAULT_PUNCT_STYLE ? "(default) \n" : "\n";
  }
  std::fputs(text.c_str(), to);
}

// The long option that chooses a kind of run other than the plain conversion.
std::string mode_option(run_mode mode) {
  switch (mode) {
    case run_mode::check: return "--check";
    case run_mode::in_place: return "--in-place";
    case run_mode::diff: return "--diff";
    case run_mode::convert: break;
  }
  return "";
}

bool choose_mode(command_line& cl, run_mode mode) {
  if (cl.mode != run_mode::convert && cl.mode != mode) {
    say(mode_option(cl.mode) + " and " + mode_option(mode) + " do not go together.\n");
    return false;
  }
  cl.mode = mode;
  return true;
}

bool choose_encoding(command_line& cl, std::string_view value) {
  if (value == "auto") {
    cl.encoding = encoding_choice::automatic;
  } else if (value == "sjis") {
    cl.encoding = encoding_choice::shift_jis;
  } else if (value == "utf8") {
    cl.encoding = encoding_choice::utf8;
  } else {
    say("unknown encoding " + shown_name(stderr, std::string(value)) +
        ": use auto, sjis or utf8.\n");
    return false;
  }
  return true;
}

bool add_text_commands(command_line& cl, std::string_view value) {
  std::size_t start = 0;
  for (;;) {
    const std::size_t comma = value.find(',', start);
    const std::string_view name = value.substr(start, comma - start);
    if (name.empty()) {
      say("--text-command=" + shown_name(stderr, std::string(value)) +
          ": a command name is empty.\n");
      return false;
    }
    cl.text_commands.emplace_back(name);
    if (comma == std::string_view::npos) return true;
    start = comma + 1;
  }
}

template <bool command_line::*flag>
bool set_flag(command_line& cl, std::string_view) {
  cl.*flag = true;
  return true;
}

// The long options. A name that ends in '=' takes the rest of the argument as its value (and
// needs one); the others take none. apply() returns false, after saying why, for a value it does
// not take. `--` alone is no long option: like any unknown single-dash option it is reported as
// "unknown option --" and ignored.
struct long_option {
  std::string_view name;
  std::string_view value;  // how its value is written, for the help text
  std::string_view help;
  bool (*apply)(command_line& cl, std::string_view value);
};

constexpr long_option LONG_OPTIONS[] = {
    {"--check", "", "report what a conversion would change, write nothing",
     [](command_line& cl, std::string_view) { return choose_mode(cl, run_mode::check); }},
    {"--in-place", "", "convert every named file in place",
     [](command_line& cl, std::string_view) { return choose_mode(cl, run_mode::in_place); }},
    {"--diff", "", "show what a conversion would change as a unified diff, write nothing",
     [](command_line& cl, std::string_view) { return choose_mode(cl, run_mode::diff); }},
    {"--keep-line-ends", "", "keep LF line ends as they are",
     set_flag<&command_line::keep_line_ends>},
    {"--text-command=", "NAME[,NAME...]", "convert the arguments of these commands too",
     add_text_commands},
    {"--encoding=", "auto|sjis|utf8", "the encoding of the input (default auto)", choose_encoding},
    {"--keep-verbatim", "", "leave verbatim environments and \\verb arguments unchanged",
     set_flag<&command_line::keep_verbatim>},
    {"--keep-ellipsis", "", "leave runs of ASCII full stops unchanged",
     set_flag<&command_line::keep_ellipsis>},
    {"--thorough", "",
     "convert a whole thesis: the arguments of commands too, English and code left as they are",
     set_flag<&command_line::thorough>},
    {"--help", "", "show this message and exit", set_flag<&command_line::show_help>},
    {"--version", "", "show the version and exit", set_flag<&command_line::show_version>},
};

// "--" followed by anything: an option of this program, known or not.
bool is_long_option(std::string_view arg) { return arg.size() > 2 && arg.substr(0, 2) == "--"; }

bool takes_value(const long_option& option) { return option.name.back() == '='; }

std::string_view bare_name(const long_option& option) {
  return takes_value(option) ? option.name.substr(0, option.name.size() - 1) : option.name;
}

// The long option that `arg` names (the part before any '='), or null.
const long_option* find_long_option(std::string_view arg) {
  const std::string_view name = arg.substr(0, arg.find('='));
  for (const auto& option : LONG_OPTIONS) {
    if (bare_name(option) == name) return &option;
  }
  return nullptr;
}

void report_unknown_option(std::string_view arg) {
  std::vector<std::string_view> known;
  for (const auto& option : LONG_OPTIONS) known.push_back(bare_name(option).substr(2));
  const std::string_view typed = arg.substr(2, arg.find('=') - 2);
  const std::vector<std::string_view> meant = close_names(typed, known);
  std::string message = "unknown option " + shown_name(stderr, std::string(arg));
  if (!meant.empty()) message += " (did you mean " + one_of(meant, "--") + "?)";
  say(message + "\n");
}

// Applies a long option, or says why it cannot be: unknown, a value where it takes none, none
// where it needs one.
bool take_long_option(std::string_view arg, command_line& cl) {
  const long_option* option = find_long_option(arg);
  if (option == nullptr) {
    report_unknown_option(arg);
    return false;
  }
  const std::size_t equals = arg.find('=');
  if (!takes_value(*option) && equals != std::string_view::npos) {
    say(shown_name(stderr, std::string(arg)) + ": " + std::string(option->name) +
        " takes no value.\n");
    return false;
  }
  if (takes_value(*option) && equals == std::string_view::npos) {
    say(std::string(arg) + " needs a value: " + std::string(option->name) +
        std::string(option->value) + ".\n");
    return false;
  }
  return option->apply(cl, equals == std::string_view::npos ? "" : arg.substr(equals + 1));
}

void print_help() {
  write_usage(stdout);
  for (const auto& option : LONG_OPTIONS) {
    std::string line(option.name);
    line += option.value;
    line += ": ";
    line += option.help;
    line += '\n';
    std::fputs(line.c_str(), stdout);
  }
}

void take_option(const char* arg, command_line& cl) {
  const char option = arg[1];
  if (option == '\0') {
    say("unspecified option!");
  } else if (option >= '1' && option <= '0' + PUNCT_STYLE_COUNT) {
    cl.punct_style = option - '0';
    say(style_text(stderr, cl.punct_style) + "\n");
  } else if (option == 'h') {
    print_usage();
  } else {
    std::fprintf(stderr, "unknown option -%c", option);
  }
}

// A file name: the input, then the output; with --check, --in-place or --diff, every one is an
// input.
bool take_name(const char* arg, command_line& cl) {
  if (cl.mode != run_mode::convert) {
    cl.files.emplace_back(arg);
    report("input from %s\n", arg);
  } else if (cl.name_count == 2) {
    std::fputs("Too many file name specified.\n", stdout);
    std::fflush(stdout);
    print_usage();
    return false;
  } else if (cl.name_count == 0) {
    cl.input_name = arg;
    report("input from %s\n", arg);
  } else {
    cl.output_name = arg;
    report("output to %s\n", arg);
  }
  ++cl.name_count;
  return true;
}

// Converting one file twice in place would convert it twice over.
bool names_differ(const command_line& cl) {
  for (std::size_t i = 0; i < cl.files.size(); ++i) {
    for (std::size_t j = 0; j < i; ++j) {
      if (platform::same_file(cl.files[i], cl.files[j])) {
        say(shown_name(stderr, cl.files[j]) + " and " + shown_name(stderr, cl.files[i]) +
            " are the same file.\n");
        return false;
      }
    }
  }
  return true;
}

bool standard_output_ok() { return std::fflush(stdout) == 0 && !std::ferror(stdout); }

}  // namespace

void print_usage() { write_usage(stderr); }

bool parse_arguments(int argc, char** argv, command_line& cl) {
  for (int i = 1; i < argc; ++i) {
    if (is_long_option(argv[i]) && !take_long_option(argv[i], cl)) return false;
  }
  if (cl.show_help || cl.show_version) return true;
  for (int i = 1; i < argc; ++i) {
    const char* arg = argv[i];
    if (is_long_option(arg)) continue;
    if (arg[0] == '-') {
      take_option(arg, cl);
    } else if (!take_name(arg, cl)) {
      return false;
    }
  }
  return true;
}

// Looks at the bytes as stored, a block at a time.
int has_crlf_line_ends(input_stream& in) {
  for (;;) {
    std::size_t size = 0;
    const unsigned char* bytes = in.peek(size);
    if (size == 0) return 0;
    const void* lf = std::memchr(bytes, '\n', size);
    const std::size_t before =
        lf == nullptr ? size
                      : static_cast<std::size_t>(static_cast<const unsigned char*>(lf) - bytes);
    if (std::memchr(bytes, '\r', before) != nullptr) return 1;
    if (lf != nullptr) return 0;
    in.skip(size);
  }
}

int run(int argc, char** argv) {
  platform::prepare_standard_streams();
  choose_message_encodings();
  if (argc <= 1) {
    print_usage();
    return 1;
  }
  command_line cl;
  if (!parse_arguments(argc, argv, cl)) return 1;
  if (cl.show_help || cl.show_version) {
    if (cl.show_help)
      print_help();
    else
      std::fputs("tenmaru " TENMARU_VERSION "\n", stdout);
    if (standard_output_ok()) return 0;
    say("cannot write standard output.\n");
    return 1;
  }
  const bool named = cl.mode == run_mode::convert ? !cl.input_name.empty() : !cl.files.empty();
  if (!named) {
    say("Filename unspecified.\n");
    return 1;
  }
  switch (cl.mode) {
    case run_mode::convert: return convert_file(cl);
    case run_mode::check: return check_files(cl);
    case run_mode::in_place: return names_differ(cl) ? convert_files_in_place(cl) : 1;
    case run_mode::diff: return diff_files(cl);
  }
  return 1;
}

}  // namespace tenmaru
