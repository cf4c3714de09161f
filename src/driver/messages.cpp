/*
 * Decides once per run whether standard output and standard error show UTF-8, then renders marks,
 * file names and messages to suit the stream they go to. choose_message_encodings() must run
 * first; until then both flags stay false and everything is shown in Shift-JIS.
 */
#include "driver/messages.h"

#include "platform/platform.h"

namespace tenmaru {

namespace {

bool standard_output_shows_utf8 = false;
bool standard_error_shows_utf8 = false;

}  // namespace

void choose_message_encodings() {
  standard_output_shows_utf8 = platform::shows_utf8(stdout);
  standard_error_shows_utf8 = platform::shows_utf8(stderr);
}

// Any stream other than stdout is given standard error's setting.
text_encoding message_encoding(std::FILE* to) {
  const bool utf8 = to == stdout ? standard_output_shows_utf8 : standard_error_shows_utf8;
  return utf8 ? text_encoding::utf8 : text_encoding::shift_jis;
}

// A UTF-8 stream always gets UTF-8; any other keeps the file's own encoding.
text_encoding report_encoding(std::FILE* to, text_encoding file_encoding) {
  return message_encoding(to) == text_encoding::utf8 ? text_encoding::utf8 : file_encoding;
}

std::string shown_mark(std::FILE* to, mark kind) {
  const encoded_mark& mark = mark_bytes(message_encoding(to), kind);
  return std::string(reinterpret_cast<const char*>(mark.bytes), mark.size);
}

std::string shown_name(std::FILE* to, const std::string& name) {
  return message_encoding(to) == text_encoding::utf8 ? platform::name_in_utf8(name) : name;
}

void say(std::string_view message) { std::fwrite(message.data(), 1, message.size(), stderr); }

// `format` should take exactly one %s, which is filled with the name as standard error shows it.
void report(const char* format, const std::string& name) {
  std::fprintf(stderr, format, shown_name(stderr, name).c_str());
}

}  // namespace tenmaru
