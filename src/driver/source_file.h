// An input file, opened once and made ready for a conversion: its first line decides how it is
// read, and its encoding is chosen, from all of its bytes when it is to be detected.
#pragma once

#include <cstdio>
#include <memory>
#include <string>

#include "driver/driver.h"
#include "driver/encoding_detection.h"
#include "stream/file_streams.h"
#include "stream/read_ahead_source.h"
#include "stream/spooled_source.h"
#include "stream/text_mode_source.h"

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

class surveyed_source;

// When the bytes of a regular file are surveyed: all of them before the conversion begins, or
// as the conversion reads them, when what it writes waits unseen for the verdict (a temporary
// file that replaces the target only at the end). A file of one block, and a pipe, are always
// surveyed before.
enum class survey_timing { before, alongside };

// What the survey that ran alongside says, once the conversion is done.
enum class settled {
  go_on,          // the conversion stands
  refused,        // said why; nothing may be written
  convert_again,  // in the encoding found, after rewind()
};

class source_file {
 public:
  source_file();
  ~source_file();
  source_file(const source_file&) = delete;
  source_file& operator=(const source_file&) = delete;

  // Opens `name` and makes it ready; every failure is reported. With `text_only` (--check and
  // --in-place), a file that holds a NUL byte is refused as no text. A detected encoding is
  // reported when it is UTF-8; a file that is neither well-formed UTF-8 nor plausible
  // Shift-JIS throughout is refused before anything is written. Surveyed alongside, the file is
  // converted meanwhile in the encoding its first block shows, and settle() tells the rest.
  bool open(const command_line& cl, const std::string& name, bool text_only, survey_timing timing);

  input_stream& stream() { return delivered_in_ != nullptr ? *delivered_in_ : *in_; }
  bool crlf() const { return crlf_; }
  text_encoding encoding() const { return encoding_; }

  // After the conversion: true when all was read without an error (else it says so).
  bool read_fully();
  // Then: takes the verdict of a survey alongside (surveying what the conversion did not read).
  settled settle();
  // Makes the file ready to be converted again from its start.
  void rewind();
  // Last: true when the file was closed without an error (else it says so).
  bool close();

 private:
  bool spool_and_survey(encoding_survey& survey);
  bool survey_stream(encoding_survey& survey);
  bool survey_first_block(encoding_survey& survey, bool& whole);
  bool accept(const encoding_verdict& verdict);
  bool start_reading();
  byte_source& stored();
  bool cannot_read();

  std::string name_;
  encoding_choice choice_ = encoding_choice::automatic;
  bool text_only_ = false;
  c_file file_;
  std::unique_ptr<file_source> file_source_;
  std::unique_ptr<spooled_source> spool_;  // the file, when it cannot seek and is surveyed
  // The file, surveyed as it is read, when it is surveyed alongside the conversion.
  std::unique_ptr<surveyed_source> alongside_;
  bool alongside_settled_ = false;          // its verdict was taken, or was not needed
  std::unique_ptr<input_stream> in_;        // the bytes as stored
  std::unique_ptr<text_mode_source> text_;  // read in text mode, when the first line says so
  // What the conversion reads: the bytes as stored or as text mode delivers them, read a block
  // ahead on a thread of its own (but a pipe read as stored, which in_ reads as it comes).
  std::unique_ptr<read_ahead_source> ahead_;
  std::unique_ptr<input_stream> delivered_in_;
  bool crlf_ = false;
  text_encoding encoding_ = text_encoding::shift_jis;
};

}  // namespace tenmaru
