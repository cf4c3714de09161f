// What the scanner knows of commands and environments by name: one table of the commands, and
// what a command does with what follows its name.
#include "scanner/rules.h"

namespace tenmaru {

namespace {

// Environments whose body is math: \begin of one switches math on, \end of one switches it off.
constexpr keyword_table math_environments{{"equation", "equation*", "eqnarray", "eqnarray*", "math",
                                           "math*", "displaymath", "displaymath*", "multline",
                                           "multline*", "gather", "gather*", "align", "align*",
                                           "alignat", "alignat*", "flalign", "flalign*", nullptr}};
// Environments whose arguments hold coordinates (x,y).
constexpr keyword_table picture_environments{{"picture", "picture*", nullptr}};

// What a known command is.
enum trait : unsigned {
  BEGIN = 1u << 0,
  END = 1u << 1,
  DELIMITER = 1u << 2,   // \left. \right) \bigl[: the delimiter after it is its
  DEFINITION = 1u << 3,  // \def and \let: what it defines is copied whole
  VERBATIM = 1u << 4,    // \verb and \lstinline: a delimited argument (keep_verbatim)
  TEXT = 1u << 5,        // a box or font command: its argument is running text
  PICTURE = 1u << 6,     // a command of the picture environment: (x,y) is an argument too
  // With thorough:
  NAMES = 1u << 7,      // its arguments are names, keys, files, lengths or code: copied
  LAST_TEXT = 1u << 8,  // only its last brace group is text, after `copied_braces` of them
  DECLARES = 1u << 9,   // its first group declares verbatim material
};

struct known_command {
  const char* name;
  unsigned traits;
  signed char copied_braces = argument_groups_all;
};

constexpr known_command COMMANDS[] = {
    {"begin", BEGIN},
    {"end", END},
    // delimiters
    {"left", DELIMITER},
    {"right", DELIMITER},
    {"middle", DELIMITER},
    {"big", DELIMITER},
    {"Big", DELIMITER},
    {"bigg", DELIMITER},
    {"Bigg", DELIMITER},
    {"bigl", DELIMITER},
    {"bigr", DELIMITER},
    {"bigm", DELIMITER},
    {"Bigl", DELIMITER},
    {"Bigr", DELIMITER},
    {"Bigm", DELIMITER},
    {"biggl", DELIMITER},
    {"biggr", DELIMITER},
    {"biggm", DELIMITER},
    {"Biggl", DELIMITER},
    {"Biggr", DELIMITER},
    {"Biggm", DELIMITER},
    // definitions
    {"def", DEFINITION},
    {"gdef", DEFINITION},
    {"edef", DEFINITION},
    {"xdef", DEFINITION},
    {"let", DEFINITION},
    // code
    {"verb", VERBATIM},
    {"lstinline", VERBATIM},
    // box and font commands: their argument is text
    {"mbox", TEXT},
    {"hbox", TEXT},
    {"vbox", TEXT},
    {"pbox", TEXT},
    {"textmc", TEXT},
    {"textgt", TEXT},
    {"textbf", TEXT},
    {"textsf", TEXT},
    {"texttt", TEXT},
    {"textmd", TEXT},
    {"textit", TEXT},
    {"textsl", TEXT},
    {"textsc", TEXT},
    // the picture environment
    {"put", PICTURE | LAST_TEXT, 0},
    {"multiput", PICTURE | LAST_TEXT, 1},
    {"makebox", PICTURE | LAST_TEXT, 0},
    {"framebox", PICTURE | LAST_TEXT, 0},
    {"dashbox", PICTURE | LAST_TEXT, 1},
    {"savebox", PICTURE | LAST_TEXT, 1},
    {"line", PICTURE | NAMES},
    {"vector", PICTURE | NAMES},
    {"oval", PICTURE | NAMES},
    {"qbezier", PICTURE | NAMES},
    {"bezier", PICTURE | NAMES},
    // With thorough: labels, references and citations ...
    {"label", NAMES},
    {"ref", NAMES},
    {"pageref", NAMES},
    {"eqref", NAMES},
    {"autoref", NAMES},
    {"Autoref", NAMES},
    {"cref", NAMES},
    {"Cref", NAMES},
    {"crefrange", NAMES},
    {"nameref", NAMES},
    {"vref", NAMES},
    {"vpageref", NAMES},
    {"cite", NAMES},
    {"citep", NAMES},
    {"citet", NAMES},
    {"citealp", NAMES},
    {"citealt", NAMES},
    {"citeauthor", NAMES},
    {"citeyear", NAMES},
    {"citeyearpar", NAMES},
    {"citenum", NAMES},
    {"Citep", NAMES},
    {"Citet", NAMES},
    {"Citealp", NAMES},
    {"Citealt", NAMES},
    {"Citeauthor", NAMES},
    {"parencite", NAMES},
    {"Parencite", NAMES},
    {"textcite", NAMES},
    {"Textcite", NAMES},
    {"autocite", NAMES},
    {"Autocite", NAMES},
    {"footcite", NAMES},
    {"smartcite", NAMES},
    {"supercite", NAMES},
    {"fullcite", NAMES},
    {"citetitle", NAMES},
    {"cites", NAMES},
    {"nocite", NAMES},
    {"bibitem", NAMES},
    // ... files and packages ...
    {"input", NAMES},
    {"include", NAMES},
    {"includeonly", NAMES},
    {"includegraphics", NAMES},
    {"includepdf", NAMES},
    {"graphicspath", NAMES},
    {"bibliography", NAMES},
    {"bibliographystyle", NAMES},
    {"addbibresource", NAMES},
    {"usepackage", NAMES},
    {"RequirePackage", NAMES},
    {"documentclass", NAMES},
    {"documentstyle", NAMES},
    {"LoadClass", NAMES},
    {"lstinputlisting", NAMES},
    {"inputminted", NAMES},
    {"verbatiminput", NAMES},
    {"url", NAMES},
    {"path", NAMES},
    // ... definitions ...
    {"newcommand", NAMES},
    {"renewcommand", NAMES},
    {"providecommand", NAMES},
    {"DeclareRobustCommand", NAMES},
    {"newenvironment", NAMES},
    {"renewenvironment", NAMES},
    {"newtheorem", NAMES},
    {"DeclareMathOperator", NAMES},
    {"newcolumntype", NAMES},
    {"newif", NAMES},
    {"newsavebox", NAMES},
    {"lstnewenvironment", NAMES | DECLARES},
    {"DefineVerbatimEnvironment", NAMES | DECLARES},
    {"newtcblisting", NAMES | DECLARES},
    {"newminted", NAMES | DECLARES},
    {"MakeShortVerb", NAMES | DECLARES},
    {"DeleteShortVerb", NAMES | DECLARES},
    // ... lengths and counters ...
    {"setlength", NAMES},
    {"addtolength", NAMES},
    {"settowidth", NAMES},
    {"settoheight", NAMES},
    {"settodepth", NAMES},
    {"newlength", NAMES},
    {"hspace", NAMES},
    {"vspace", NAMES},
    {"rule", NAMES},
    {"setcounter", NAMES},
    {"addtocounter", NAMES},
    {"stepcounter", NAMES},
    {"refstepcounter", NAMES},
    {"newcounter", NAMES},
    {"value", NAMES},
    {"fontsize", NAMES},
    {"linespread", NAMES},
    // ... style settings and colours.
    {"pagestyle", NAMES},
    {"thispagestyle", NAMES},
    {"pagenumbering", NAMES},
    {"lstset", NAMES},
    {"hypersetup", NAMES},
    {"definecolor", NAMES},
    {"colorlet", NAMES},
    {"color", NAMES},
    {"pagecolor", NAMES},
    {"geometry", NAMES},
    {"setlist", NAMES},
    {"hyphenation", NAMES},
    {"ensuremath", NAMES},
    // With thorough: only the last brace group is text, after these many.
    {"textcolor", LAST_TEXT, 1},
    {"colorbox", LAST_TEXT, 1},
    {"fcolorbox", LAST_TEXT, 2},
    {"href", LAST_TEXT, 1},
    {"hyperref", LAST_TEXT, 0},
    {"hyperlink", LAST_TEXT, 1},
    {"parbox", LAST_TEXT, 1},
    {"multicolumn", LAST_TEXT, 2},
    {"multirow", LAST_TEXT, 2},
    {"raisebox", LAST_TEXT, 1},
    {"sbox", LAST_TEXT, 1},
    {"resizebox", LAST_TEXT, 2},
    {"scalebox", LAST_TEXT, 1},
    {"rotatebox", LAST_TEXT, 1},
    {"foreignlanguage", LAST_TEXT, 1},
};
constexpr std::size_t COMMAND_COUNT = sizeof COMMANDS / sizeof COMMANDS[0];

constexpr name_index<COMMAND_COUNT> COMMAND_NAMES(COMMANDS, COMMAND_COUNT,
                                                  [](const known_command& c) { return c.name; });

const known_command* find_command(std::string_view name) {
  const int n = COMMAND_NAMES.find(name);
  return n == name_index<COMMAND_COUNT>::NONE ? nullptr : &COMMANDS[n];
}

bool is_extra_text_command(const scanner& s, std::string_view name) {
  for (const auto& extra : s.extra_text_commands) {
    if (name == extra) return true;
  }
  return false;
}

}  // namespace

bool is_math_environment(std::string_view name) { return math_environments.has(name); }

bool has_coordinates(std::string_view environment) { return picture_environments.has(environment); }

command_kind kind_of(const scanner& s, std::string_view name) {
  using enum command_role;
  const known_command* known = find_command(name);
  const unsigned traits = known != nullptr ? known->traits : 0;
  if ((traits & VERBATIM) && s.keep_verbatim) return {.keyword = known->name, .role = verbatim};
  if (traits & BEGIN) return {.role = begin};
  if (traits & END) return {.role = end};
  if (traits & DELIMITER) return {.role = delimiter};
  if (traits & DEFINITION) return {.keyword = known->name, .role = definition};
  if (s.in_math) return {.role = name_only};
  const bool coordinates = (traits & PICTURE) != 0;
  if (!s.thorough) {
    if ((traits & TEXT) || is_extra_text_command(s, name)) return {.role = name_only};
    return {.role = groups, .coordinates = coordinates};
  }
  if (traits & NAMES) {
    const bool declares = (traits & DECLARES) != 0;
    return {.keyword = declares ? known->name : nullptr,
            .role = groups,
            .coordinates = coordinates,
            .declares_verbatim = declares};
  }
  if (traits & LAST_TEXT) {
    return {.role = groups, .copied_braces = known->copied_braces, .coordinates = coordinates};
  }
  return {.role = name_only};
}

}  // namespace tenmaru
