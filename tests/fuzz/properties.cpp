#include "fuzz/properties.h"

#include "support/convert.h"

namespace tenmaru::test {

namespace {

constexpr unsigned char CTRL_Z = 0x1A;

// An input with no comma or full stop (ASCII, or a mark of its encoding at any offset), no
// space and no tab has nothing to convert.
bool has_nothing_to_convert(std::string_view input, text_encoding encoding) {
  const std::size_t mark_size = mark_bytes(encoding, mark::ideographic_comma).size;
  for (std::size_t i = 0; i < input.size(); ++i) {
    const auto c = static_cast<unsigned char>(input[i]);
    if (c == ',' || c == '.' || c == ' ' || c == '\t') return false;
    if (i + mark_size <= input.size() &&
        find_mark(encoding, reinterpret_cast<const unsigned char*>(input.data() + i), mark_size) >=
            0) {
      return false;
    }
  }
  return true;
}

// What text-mode reading delivers: CR LF as LF, without a final run of Ctrl-Z.
std::string read_as_text(std::string_view stored) {
  std::size_t end = stored.size();
  while (end > 0 && static_cast<unsigned char>(stored[end - 1]) == CTRL_Z) --end;
  std::string text;
  for (std::size_t i = 0; i < end; ++i) {
    if (stored[i] == '\r' && i + 1 < end && stored[i + 1] == '\n') continue;
    text += stored[i];
  }
  return text;
}

// What the writer makes of unconverted text: each LF as CR LF, or with `unless_after_cr` each
// LF that does not follow a CR.
std::string written_with_crlf(std::string_view text, bool unless_after_cr) {
  std::string written;
  for (const char c : text) {
    if (c == '\n' && !(unless_after_cr && !written.empty() && written.back() == '\r')) {
      written += '\r';
    }
    written += c;
  }
  return written;
}

std::string check_conversion(std::string_view input, unsigned char options, bool thorough) {
  conversion how;
  how.thorough = thorough;
  how.style = 1 + (options & 3);
  how.mode = (options & 4) ? read_mode::text : read_mode::binary;
  how.keep_verbatim = (options & 8) != 0;
  how.keep_ellipsis = (options & 16) != 0;
  how.encoding = (options & 32) ? text_encoding::utf8 : text_encoding::shift_jis;
  // The writer's line ends, in every pairing with the reading mode: as they stand, as the
  // program pairs them (CR LF for text read in text mode, each LF not after a CR as CR LF for
  // text read as stored), or either CR LF mode whatever the reading.
  const bool as_paired = (options & 64) != 0;
  const bool forced = (options & 128) != 0;
  const bool paired_unless_after_cr = how.mode == read_mode::binary;
  const bool crlf_out = as_paired || forced;
  const bool unless_after_cr = forced ? as_paired : paired_unless_after_cr;
  if (crlf_out) {
    how.line_ends = unless_after_cr ? line_end_mode::crlf_unless_after_cr : line_end_mode::crlf;
  }

  conversion listened = how;
  listened.listened = true;
  const measured_conversion first = convert_measured(input, listened);
  const std::string& reference = first.output;
  std::string unchanged = how.mode == read_mode::text ? read_as_text(input) : std::string(input);
  if (crlf_out) unchanged = written_with_crlf(unchanged, unless_after_cr);
  if ((first.changes == 0) != (reference == unchanged)) {
    return "the changes told do not match the output";
  }
  // A listener of changes must not change the output (the scanner takes marks another way).
  if (convert_bytes(input, how) != reference) return "a conversion without a listener differs";

  for (std::size_t block : {1, 2, 3, 7}) {
    for (const bool told : {false, true}) {
      conversion small = how;
      small.block_size = block;
      small.seekable = (block % 2) == 1;
      small.listened = told;
      if (convert_bytes(input, small) != reference) {
        return "block size " + std::to_string(block) + (told ? " with a listener" : "") +
               " gives other bytes";
      }
    }
  }

  if (has_nothing_to_convert(input, how.encoding)) {
    if (reference != unchanged) return "an input with nothing to convert changed";
  }
  return {};
}

}  // namespace

std::string check_properties(std::string_view data) {
  if (data.empty()) return {};
  const auto options = static_cast<unsigned char>(data[0]);
  const std::string_view input = data.substr(1);
  for (const bool thorough : {false, true}) {
    const std::string failure = check_conversion(input, options, thorough);
    if (!failure.empty()) return failure + (thorough ? " (thorough)" : "");
  }
  return {};
}

}  // namespace tenmaru::test
