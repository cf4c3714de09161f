#include "driver/source_file.h"

#include "driver/messages.h"
#include "platform/platform.h"

namespace tenmaru {

bool source_file::open(const command_line& cl, const std::string& name, bool text_only) {
  name_ = name;
  if (platform::is_directory(name)) return cannot_read();
  file_.reset(platform::open_file(name, "rb"));
  if (file_.get() == nullptr) {
    report("file %s not found.\n", name);
    return false;
  }
  const bool regular = platform::is_regular_file(name);
  file_source_ = std::make_unique<file_source>(file_.get(), regular);
  const bool surveyed = cl.encoding == encoding_choice::automatic || text_only;
  encoding_survey survey;
  // A pipe is kept as it is read, so that it can be read again after the survey.
  if (surveyed && !regular && !spool_and_survey(survey)) return false;
  byte_source& source = spool_ != nullptr ? *spool_ : static_cast<byte_source&>(*file_source_);
  in_ = std::make_unique<input_stream>(source);
  crlf_ = has_crlf_line_ends(*in_) != 0;
  if (in_->failed()) return cannot_read();
  in_->seek(0);
  encoding_ = cl.encoding == encoding_choice::utf8 ? text_encoding::utf8 : text_encoding::shift_jis;
  if (surveyed) {
    if (spool_ == nullptr && !survey_stream(survey)) return false;
    if (!accept(cl, text_only, survey.finish())) return false;
  }
  in_->set_mode(crlf_ ? read_mode::text : read_mode::binary);
  return true;
}

bool source_file::finish() {
  if (!in_->failed() && file_.close()) return true;
  return cannot_read();
}

bool source_file::spool_and_survey(encoding_survey& survey) {
  spool_ = std::make_unique<spooled_source>();
  const auto look = [&survey](const unsigned char* bytes, std::size_t size) {
    survey.feed(bytes, size);
  };
  switch (spool_->spool(*file_source_, look)) {
    case spooled_source::outcome::done: return true;
    case spooled_source::outcome::read_error: return cannot_read();
    case spooled_source::outcome::temporary_file_error:
      say("cannot write a temporary file in " + shown_name(stderr, platform::temporary_folder()) +
          " to hold " + shown_name(stderr, name_) + ".\n");
      return false;
  }
  return false;
}

// Reads the whole file once, as stored, and goes back to its start.
bool source_file::survey_stream(encoding_survey& survey) {
  for (;;) {
    std::size_t size = 0;
    const unsigned char* bytes = in_->peek_raw(size);
    if (size == 0) break;
    survey.feed(bytes, size);
    in_->skip_raw(size);
  }
  if (in_->failed()) return cannot_read();
  in_->seek(0);
  return true;
}

bool source_file::accept(const command_line& cl, bool text_only, const encoding_verdict& verdict) {
  if (text_only && verdict.has_nul) {
    report("%s: not a text file, left as it is\n", name_);
    return false;
  }
  if (cl.encoding != encoding_choice::automatic) return true;
  const bool utf8 = verdict.encoding == text_encoding::utf8;
  if (!verdict.fits) {
    say(shown_name(stderr, name_) + ": line " + std::to_string(verdict.misfit_line) + " is not " +
        (utf8 ? "UTF-8" : "Shift-JIS") + " like the rest of the file; name its encoding with " +
        (utf8 ? "--encoding=utf8 or --encoding=sjis" : "--encoding=sjis or --encoding=utf8") +
        ".\n");
    return false;
  }
  encoding_ = verdict.encoding;
  if (utf8) say("input is UTF-8\n");
  return true;
}

bool source_file::cannot_read() {
  report("cannot read %s.\n", name_);
  return false;
}

}  // namespace tenmaru
