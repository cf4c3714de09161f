// An input file, opened once and made ready for a conversion: its first line decides how it is
// read, and its encoding is chosen, from all of its bytes when it is to be detected.
#pragma once

#include <cstdio>
#include <memory>
#include <string>

#include "driver/driver.h"
#include "driver/encoding_detection.h"
#include "stream/file_streams.h"
#include "stream/spooled_source.h"

namespace tenmaru {

// A C file that is closed once, with the result of the closing checked.
class c_file {
 public:
  explicit c_file(std::FILE* file = nullptr) : file_(file) {}
  c_file(const c_file&) = delete;
  c_file& operator=(const c_file&) = delete;
  ~c_file() { close(); }
  std::FILE* get() const { return file_; }
  void reset(std::FILE* file) {
    close();
    file_ = file;
  }
  bool close() {
    std::FILE* file = file_;
    file_ = nullptr;
    return file == nullptr || std::fclose(file) == 0;
  }

 private:
  std::FILE* file_;
};

class source_file {
 public:
  // Opens `name` and makes it ready; every failure is reported. With `text_only` (--check and
  // --in-place), a file that holds a NUL byte is refused as no text. A detected encoding is
  // reported when it is UTF-8; a file that is neither well-formed UTF-8 nor plausible
  // Shift-JIS throughout is refused before anything is written.
  bool open(const command_line& cl, const std::string& name, bool text_only);

  input_stream& stream() { return *in_; }
  bool crlf() const { return crlf_; }
  text_encoding encoding() const { return encoding_; }

  // After the conversion: true when all was read and the file closed without an error.
  bool finish();

 private:
  bool spool_and_survey(encoding_survey& survey);
  bool survey_stream(encoding_survey& survey);
  bool accept(const command_line& cl, bool text_only, const encoding_verdict& verdict);
  bool cannot_read();

  std::string name_;
  c_file file_;
  std::unique_ptr<file_source> file_source_;
  std::unique_ptr<spooled_source> spool_;  // the file, when it cannot seek and is surveyed
  std::unique_ptr<input_stream> in_;
  bool crlf_ = false;
  text_encoding encoding_ = text_encoding::shift_jis;
};

}  // namespace tenmaru
