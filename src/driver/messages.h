// The program's messages in the encoding the terminal shows. Where it shows UTF-8, the marks in
// them (in the style messages, the usage and help texts and the report of --check) and the file
// names are written in UTF-8; elsewhere every message is the bytes it always was (Shift-JIS
// marks, names as typed). The converted text never goes through here.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

#include "scanner/scanner.h"

namespace tenmaru {

// Looks, once at the start, at how standard output and standard error show text.
void choose_message_encodings();

// The encoding of the marks in a message to `to` (standard output or standard error).
text_encoding message_encoding(std::FILE* to);

// The encoding of the marks that the report of --check about a file in `file_encoding` shows:
// the file's own, unless the terminal shows UTF-8.
text_encoding report_encoding(std::FILE* to, text_encoding file_encoding);

// A mark as it appears in a message to `to`.
std::string shown_mark(std::FILE* to, mark kind);

// A name (or any other text) from the command line as it appears in a message to `to`.
std::string shown_name(std::FILE* to, const std::string& name);

// Writes a message to standard error.
void say(std::string_view message);

// Writes `format` to standard error with its one "%s" replaced by `name` as it appears there.
void report(const char* format, const std::string& name);

}  // namespace tenmaru
