/*
 * Runs one conversion wholly in memory: the input bytes feed a block reader, wrapped in a
 * text-mode layer when that reading mode is asked for, and the scanner, set from the conversion's
 * options, writes through an output stream that applies the chosen line ends. The result is the
 * output, the reader's buffered capacity and, when a listener is attached, the number of changes
 * it was told of.
 */
#include "support/convert.h"

#include "stream/file_streams.h"
#include "stream/text_mode_source.h"

namespace tenmaru::test {

namespace {

// Each call counts one change, however many blanks it removed.
class counting_listener final : public change_listener {
 public:
  void mark_replaced(output_stream&, mark, mark) override { ++count; }
  void blanks_removed(output_stream&, long long, bool, mark) override { ++count; }
  long long count = 0;
};

}  // namespace

measured_conversion convert_measured(std::string_view input, const conversion& how) {
  memory_source source(input, how.seekable);
  input_stream stored(source, how.block_size);
  text_mode_source text(stored);
  input_stream text_in(text, how.block_size);
  input_stream& in = how.mode == read_mode::text ? text_in : stored;
  memory_sink sink;
  output_stream out(sink, how.line_ends);
  scanner s;
  s.punct_style = how.style;
  s.encoding = how.encoding;
  s.keep_verbatim = how.keep_verbatim || how.thorough;
  s.keep_ellipsis = how.keep_ellipsis || how.thorough;
  s.thorough = how.thorough;
  s.extra_text_commands = how.text_commands;
  counting_listener changes;
  if (how.listened) s.changes = &changes;
  convert(s, in, out);
  out.flush();
  return {std::move(sink.text), in.buffered_capacity(), changes.count};
}

std::string convert_bytes(std::string_view input, const conversion& how) {
  return convert_measured(input, how).output;
}

}  // namespace tenmaru::test
