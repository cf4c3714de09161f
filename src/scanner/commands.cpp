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

// Definitions, copied whole with their parameter text.
constexpr keyword_table definition_commands{{"def", "gdef", "edef", "xdef", "let", nullptr}};

// With --thorough the arguments of every command are running text, but for these, whose
// arguments are names, keys, references, files, lengths, counters, colours, code or
// definitions: theirs are copied unchanged.
constexpr keyword_table non_text_commands{
    {// labels, references and citations
     "label", "ref", "pageref", "eqref", "autoref", "Autoref", "cref", "Cref", "crefrange",
     "nameref", "vref", "vpageref", "cite", "citep", "citet", "citealp", "citealt", "citeauthor",
     "citeyear", "citeyearpar", "citenum", "Citep", "Citet", "Citealp", "Citealt", "Citeauthor",
     "parencite", "Parencite", "textcite", "Textcite", "autocite", "Autocite", "footcite",
     "smartcite", "supercite", "fullcite", "citetitle", "cites", "nocite", "bibitem",
     // files and packages
     "input", "include", "includeonly", "includegraphics", "includepdf", "graphicspath",
     "bibliography", "bibliographystyle", "addbibresource", "usepackage", "RequirePackage",
     "documentclass", "documentstyle", "LoadClass", "lstinputlisting", "inputminted",
     "verbatiminput", "url", "path",
     // definitions
     "newcommand", "renewcommand", "providecommand", "DeclareRobustCommand", "newenvironment",
     "renewenvironment", "newtheorem", "DeclareMathOperator", "newcolumntype", "newif",
     "newsavebox", "lstnewenvironment", "DefineVerbatimEnvironment", "newtcblisting", "newminted",
     "MakeShortVerb", "DeleteShortVerb",
     // lengths and counters
     "setlength", "addtolength", "settowidth", "settoheight", "settodepth", "newlength", "hspace",
     "vspace", "rule", "setcounter", "addtocounter", "stepcounter", "refstepcounter", "newcounter",
     "value", "fontsize", "linespread",
     // style settings and colours
     "pagestyle", "thispagestyle", "pagenumbering", "lstset", "hypersetup", "definecolor",
     "colorlet", "color", "pagecolor", "geometry", "setlist", "hyphenation", "ensuremath",
     nullptr}};

// With --thorough, commands whose last brace group is text after groups that are not: how many
// brace groups come before it (bracket groups among them are copied too).
struct text_after_groups {
  const char* name;
  int copied_braces;
};
constexpr text_after_groups last_group_text[] = {
    {"textcolor", 1}, {"colorbox", 1},  {"fcolorbox", 2},       {"href", 1},     {"hyperref", 0},
    {"hyperlink", 1}, {"parbox", 1},    {"multicolumn", 2},     {"multirow", 2}, {"raisebox", 1},
    {"makebox", 0},   {"framebox", 0},  {"savebox", 1},         {"sbox", 1},     {"resizebox", 2},
    {"scalebox", 1},  {"rotatebox", 1}, {"foreignlanguage", 1}, {"put", 0},      {"multiput", 1},
    {"dashbox", 1},
};

// Commands that declare verbatim material (--thorough) by their first group.
constexpr keyword_table verbatim_declarations{{"lstnewenvironment", "DefineVerbatimEnvironment",
                                               "newtcblisting", "newminted", "MakeShortVerb",
                                               "DeleteShortVerb", nullptr}};

bool is_text_command(const scanner& s, std::string_view name) {
  if (text_commands.has(name)) return true;
  for (const auto& extra : s.extra_text_commands) {
    if (name == extra) return true;
  }
  return false;
}

int copied_braces_before_text(std::string_view name) {
  for (const auto& command : last_group_text) {
    if (name == command.name) return command.copied_braces;
  }
  return argument_groups_all;
}

}  // namespace

bool is_math_environment(std::string_view name) { return math_environments.has(name); }

bool has_coordinates(std::string_view environment) { return picture_environments.has(environment); }

command_kind kind_of(const scanner& s, std::string_view name) {
  if (s.keep_verbatim && is_verbatim_command(name)) return {command_role::verbatim};
  if (name == "begin") return {command_role::begin};
  if (name == "end") return {command_role::end};
  if (delimiter_commands.has(name)) return {command_role::delimiter};
  if (definition_commands.has(name)) return {command_role::definition};
  if (s.in_math) return {command_role::name_only};
  const bool coordinates = picture_commands.has(name);
  if (!s.thorough) {
    if (is_text_command(s, name)) return {command_role::name_only};
    return {command_role::groups, argument_groups_all, coordinates};
  }
  if (non_text_commands.has(name)) {
    return {command_role::groups, argument_groups_all, coordinates,
            verbatim_declarations.has(name)};
  }
  const int copied = copied_braces_before_text(name);
  if (copied != argument_groups_all) return {command_role::groups, copied, coordinates};
  return {command_role::name_only};
}

}  // namespace tenmaru
