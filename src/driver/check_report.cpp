/*
 * Tracks where the converted text has got to and reports each change there: location_sink counts
 * lines and characters as bytes pass, and check_report flushes before each report, then adds the
 * blanks already removed on the line to get the input's column.
 */
#include "driver/check_report.h"

#include "driver/messages.h"

namespace tenmaru {

bool location_sink::write(const unsigned char* bytes, std::size_t size) {
  for (std::size_t i = 0; i < size; ++i) {
    const unsigned char c = bytes[i];
    if (c == '\n') {
      ++line_;
      column_ = 1;
      second_byte_next_ = false;
    } else if (encoding_ == text_encoding::utf8) {
      // In UTF-8 only the first byte of a character counts; continuation bytes do not.
      if (!is_utf8_continuation(c)) ++column_;
    } else if (second_byte_next_) {
      second_byte_next_ = false;
    } else {
      ++column_;
      // In Shift-JIS a lead byte means the next byte is the rest of its character, so that byte is
      // not counted.
      second_byte_next_ = is_lead_byte(c);
    }
  }
  return true;
}

check_report::check_report(const std::string& file, const location_sink& where,
                           text_encoding encoding, std::FILE* to)
    : file_(shown_name(to, file)), where_(where), marks_(report_encoding(to, encoding)), to_(to) {}

std::string check_report::name_of(mark m) const {
  const encoded_mark& bytes = mark_bytes(marks_, m);
  const std::string name(reinterpret_cast<const char*>(bytes.bytes), bytes.size);
  return bytes.size == 1 ? "ASCII " + name : name;
}

void check_report::mark_replaced(output_stream& out, mark from, mark to) {
  print(out, name_of(from) + " -> " + name_of(to));
}

void check_report::blanks_removed(output_stream& out, long long count, bool before, mark next_to) {
  print(out, "removed " + std::to_string(count) + (count == 1 ? " blank " : " blanks ") +
                 (before ? "before " : "after ") + name_of(next_to));
  // Added after printing, so these blanks shift only the columns of later changes on this line.
  removed_ += count;
}

void check_report::print(output_stream& out, const std::string& what) {
  out.flush();  // the location sink then knows where the change is
  // A new line starts the count of removed blanks afresh.
  if (where_.line() != removed_line_) {
    removed_line_ = where_.line();
    removed_ = 0;
  }
  const std::string line = file_ + ":" + std::to_string(where_.line()) + ":" +
                           std::to_string(where_.column() + removed_) + ": " + what + "\n";
  std::fputs(line.c_str(), to_);
  ++count_;
}

}  // namespace tenmaru
