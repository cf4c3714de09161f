// Inline and display math between dollar signs, copied unchanged.
#include "scanner/scanner.h"

namespace tenmaru {

// Only the dollar sign is looked at: it is never the second byte of a Shift-JIS character, and a
// backslash does not escape it.
bool measure_inline_math(const scanner& s, const unsigned char* bytes, std::size_t size,
                         const byte_set& stops, std::size_t& length) {
  if (size == 0 || stops.has[bytes[0]]) return false;
  const bool display = bytes[0] == '$';
  std::size_t k = 1;
  while (k < size && bytes[k] != '$') {
    if (stops.has[bytes[k]]) return false;
    ++k;
  }
  if (k == size) return false;
  ++k;  // the closing dollar sign
  if (display) {
    // The byte after the first closing dollar sign is copied without a look.
    if (k == size || stops.has[bytes[k]]) return false;
    if (takes_second_byte(s, bytes[k])) {
      if (k + 1 == size || stops.has[bytes[k + 1]]) return false;
      ++k;
    }
    ++k;
  }
  length = k;
  return true;
}

int copy_inline_math(scanner& s, input_stream& in, output_stream& out) {
  std::size_t size = 0;
  const unsigned char* bytes = in.peek_raw(size);
  std::size_t length = 0;
  out.put('$');
  if (measure_inline_math(s, bytes, size, translated_by(in), length)) {
    out.write(bytes, length);
    in.skip_raw(length);
    return 0;
  }

  int c = in.read();
  if (c == END_OF_INPUT) return 0;
  const bool display = (c == '$');
  out.put(c);
  do {
    take_while(
        s, in, false, [](unsigned char b) { return b != '$'; },
        [&out](const unsigned char* bytes, std::size_t size) { out.write(bytes, size); });
    in.release();
    c = in.read();
    if (c == END_OF_INPUT) return 0;
    out.put(c);
  } while (c != '$');
  // Display math: the byte after the first closing dollar sign (in well-formed input the second
  // one) is copied without a look.
  if (display) {
    c = in.read();
    if (c != END_OF_INPUT) {
      out.put(c);
      copy_second_byte(s, in, out, c);
    }
  }
  return 0;
}

}  // namespace tenmaru
