// What the scanner knows of commands and environments by name: the tables, and what a command
// does with what follows its name.
#include "scanner/rules.h"

namespace tenmaru {

namespace {

// Environments whose body is math: \begin of one switches math on, \end of one switches it off.
constexpr keyword_table math_environments{{"equation", "equation*", "eqnarray", "eqnarray*", "math",
                                           "math*", "displaymath", "displaymath*", "multline",
                                           "multline*", "gather", "gather*", "align", "align*",
                                           "alignat", "alignat*", "flalign", "flalign*", nullptr}};

// Box and font commands whose argument is running text, converted like the text around it.
constexpr keyword_table text_commands{{"mbox", "hbox", "vbox", "pbox", "textmc", "textgt", "textbf",
                                       "textsf", "texttt", "textmd", "textit", "textsl", "textsc",
                                       nullptr}};

// Commands of the picture environment, whose coordinates (x,y) are argument groups too.
constexpr keyword_table picture_commands{{"put", "multiput", "line", "vector", "oval", "qbezier",
                                          "bezier", "makebox", "framebox", "dashbox", "savebox",
                                          nullptr}};
constexpr keyword_table picture_environments{{"picture", "picture*", nullptr}};

// Commands followed by a delimiter: \left. \right) \bigl[ and the like.
constexpr keyword_table delimiter_commands{
    {"left", "right", "middle", "big",   "Big",   "bigg",  "Bigg",  "bigl",  "bigr",  "bigm",
     "Bigl", "Bigr",  "Bigm",   "biggl", "biggr", "biggm", "Biggl", "Biggr", "Biggm", nullptr}};

bool is_text_command(const scanner& s, std::string_view name) {
  if (text_commands.has(name)) return true;
  for (const auto& extra : s.extra_text_commands) {
    if (name == extra) return true;
  }
  return false;
}

}  // namespace

bool is_math_environment(std::string_view name) { return math_environments.has(name); }

bool has_coordinates(std::string_view environment) { return picture_environments.has(environment); }

command_role role_of(const scanner& s, std::string_view name) {
  if (s.keep_verbatim && is_verbatim_command(name)) return command_role::verbatim;
  if (name == "begin") return command_role::begin;
  if (name == "end") return command_role::end;
  if (delimiter_commands.has(name)) return command_role::delimiter;
  if (s.in_math || is_text_command(s, name)) return command_role::name_only;
  if (picture_commands.has(name)) return command_role::coordinates;
  return command_role::groups;
}

}  // namespace tenmaru
