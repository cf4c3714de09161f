#include "driver/source_file.h"

#include <vector>

#include "driver/messages.h"
#include "platform/platform.h"

namespace tenmaru {

// The bytes of a file as stored, surveyed as they are first read: whoever reads them, and however
// often a seek has them read again, the survey is fed every byte once, from the start, in order.
// Surveyed this way alongside the conversion, the file is read once, and the survey is done where
// it is read (on the thread that reads ahead).
class surveyed_source final : public byte_source {
 public:
  explicit surveyed_source(byte_source& stored) : stored_(stored) {}

  std::ptrdiff_t read(unsigned char* into, std::size_t size) override {
    const std::ptrdiff_t got = stored_.read(into, size);
    if (got < 0) return got;
    const stream_pos end = position_ + got;
    if (position_ <= surveyed_ && surveyed_ < end) {
      survey_.feed(into + (surveyed_ - position_), static_cast<std::size_t>(end - surveyed_));
      surveyed_ = end;
    }
    if (got == 0 && position_ == surveyed_) surveyed_all_ = true;
    position_ = end;
    return got;
  }
  bool seekable() const override { return stored_.seekable(); }
  bool seek(stream_pos offset) override {
    if (!stored_.seek(offset)) return false;
    position_ = offset;
    return true;
  }

  // The verdict on the whole file, reading what was not surveyed yet; false on a read error.
  bool finish(encoding_verdict& verdict) {
    if (!surveyed_all_) {
      if (!seek(surveyed_)) return false;
      std::vector<unsigned char> block(input_stream::DEFAULT_BLOCK_SIZE);
      for (;;) {
        const std::ptrdiff_t got = read(block.data(), block.size());
        if (got < 0) return false;
        if (got == 0) break;
      }
    }
    verdict = survey_.finish();
    return true;
  }

 private:
  byte_source& stored_;
  encoding_survey survey_;
  stream_pos position_ = 0;  // where the file is read next
  stream_pos surveyed_ = 0;  // the bytes before this were fed to the survey
  bool surveyed_all_ = false;
};

source_file::source_file() = default;
source_file::~source_file() = default;

bool source_file::open(const command_line& cl, const std::string& name, bool text_only,
                       survey_timing timing) {
  name_ = name;
  choice_ = cl.encoding;
  text_only_ = text_only;
  if (platform::is_directory(name)) return cannot_read();
  file_.reset(platform::open_file(name, "rb"));
  if (file_.get() == nullptr) {
    report("file %s not found.\n", name);
    return false;
  }
  const bool regular = platform::is_regular_file(name);
  file_source_ = std::make_unique<file_source>(file_.get(), regular);
  const bool surveyed = choice_ == encoding_choice::automatic || text_only;
  encoding_survey survey;
  // A pipe is kept as it is read, so that it can be read again after the survey.
  if (surveyed && !regular && !spool_and_survey(survey)) return false;
  if (surveyed && regular && timing == survey_timing::alongside) {
    alongside_ = std::make_unique<surveyed_source>(*file_source_);
  }
  in_ = std::make_unique<input_stream>(stored());
  crlf_ = has_crlf_line_ends(*in_) != 0;
  if (in_->failed()) return cannot_read();
  in_->seek(0);
  encoding_ = choice_ == encoding_choice::utf8 ? text_encoding::utf8 : text_encoding::shift_jis;
  if (!surveyed) return start_reading();
  if (spool_ != nullptr) return accept(survey.finish()) && start_reading();
  if (timing == survey_timing::before) {
    return survey_stream(survey) && accept(survey.finish()) && start_reading();
  }
  bool whole = false;
  if (!survey_first_block(survey, whole)) return false;
  const encoding_verdict first = survey.finish();
  if (whole) {
    alongside_settled_ = true;
    return accept(first) && start_reading();
  }
  if (choice_ == encoding_choice::automatic) encoding_ = first.encoding;
  return start_reading();
}

byte_source& source_file::stored() {
  if (alongside_ != nullptr) return *alongside_;
  if (spool_ != nullptr) return *spool_;
  return *file_source_;
}

// From the start of the file, read as its first line says: as stored, or in text mode.
bool source_file::start_reading() {
  // Their reader first: the thread reading ahead reads what it was made over.
  delivered_in_.reset();
  ahead_.reset();
  text_.reset();
  byte_source* delivered = &stored();
  in_->seek(0);
  if (crlf_) {
    text_ = std::make_unique<text_mode_source>(*in_);
    delivered = text_.get();
  } else if (!delivered->seekable()) {
    return true;
  } else if (!delivered->seek(0)) {
    return cannot_read();
  }
  ahead_ = std::make_unique<read_ahead_source>(*delivered);
  delivered_in_ = std::make_unique<input_stream>(*ahead_);
  return true;
}

bool source_file::read_fully() {
  return (!in_->failed() && (delivered_in_ == nullptr || !delivered_in_->failed())) ||
         cannot_read();
}

settled source_file::settle() {
  if (alongside_ == nullptr || alongside_settled_) return settled::go_on;
  alongside_settled_ = true;
  // The file is the caller's alone again.
  delivered_in_.reset();
  ahead_.reset();
  encoding_verdict verdict;
  if (!alongside_->finish(verdict)) {
    cannot_read();
    return settled::refused;
  }
  const text_encoding converted_in = encoding_;
  if (!accept(verdict)) return settled::refused;
  return encoding_ == converted_in ? settled::go_on : settled::convert_again;
}

void source_file::rewind() { start_reading(); }

bool source_file::close() { return file_.close() || cannot_read(); }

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
    const unsigned char* bytes = in_->peek(size);
    if (size == 0) break;
    survey.feed(bytes, size);
    in_->skip(size);
  }
  if (in_->failed()) return cannot_read();
  in_->seek(0);
  return true;
}

// The first block the reader holds; `whole` when it is all of the file.
bool source_file::survey_first_block(encoding_survey& survey, bool& whole) {
  std::size_t size = 0;
  const unsigned char* bytes = in_->peek(size);
  survey.feed(bytes, size);
  in_->skip(size);
  in_->peek(size);
  whole = size == 0;
  if (in_->failed()) return cannot_read();
  in_->seek(0);
  return true;
}

bool source_file::accept(const encoding_verdict& verdict) {
  if (text_only_ && verdict.has_nul) {
    report("%s: not a text file, left as it is\n", name_);
    return false;
  }
  if (choice_ != encoding_choice::automatic) return true;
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
