#include "driver/source_file.h"

#include <system_error>
#include <thread>
#include <vector>

#include "driver/messages.h"
#include "platform/platform.h"

namespace tenmaru {

// Surveys a regular file, opened once more, on a thread of its own (or at once, where no thread
// can be started).
class background_survey {
 public:
  explicit background_survey(std::string name) : name_(std::move(name)) {
    try {
      thread_ = std::thread([this] { work(); });
    } catch (const std::system_error&) {
      work();
    }
  }
  ~background_survey() {
    if (thread_.joinable()) thread_.join();
  }
  background_survey(const background_survey&) = delete;
  background_survey& operator=(const background_survey&) = delete;

  // Waits for the survey to end; false when the file could not be read.
  bool wait(encoding_verdict& verdict) {
    if (thread_.joinable()) thread_.join();
    verdict = verdict_;
    return read_;
  }

 private:
  static constexpr std::size_t BLOCK_SIZE = 64 * 1024;

  void work() {
    c_file file(platform::open_file(name_, "rb"));
    if (file.get() == nullptr) return;
    file_source source(file.get(), true);
    std::vector<unsigned char> block(BLOCK_SIZE);
    encoding_survey survey;
    for (;;) {
      const std::ptrdiff_t got = source.read(block.data(), block.size());
      if (got < 0) return;
      if (got == 0) break;
      survey.feed(block.data(), static_cast<std::size_t>(got));
    }
    verdict_ = survey.finish();
    read_ = true;
  }

  std::string name_;
  encoding_verdict verdict_;
  bool read_ = false;
  std::thread thread_;  // last: it starts when all the rest is ready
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
  byte_source& source = spool_ != nullptr ? *spool_ : static_cast<byte_source&>(*file_source_);
  in_ = std::make_unique<input_stream>(source);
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
  if (whole) return accept(first) && start_reading();
  if (choice_ == encoding_choice::automatic) encoding_ = first.encoding;
  alongside_ = std::make_unique<background_survey>(name);
  return start_reading();
}

// From the start of the file, read as its first line says: as stored, or in text mode.
bool source_file::start_reading() {
  in_->seek(0);
  if (crlf_) {
    text_ = std::make_unique<text_mode_source>(*in_);
    text_in_ = std::make_unique<input_stream>(*text_);
  }
  return true;
}

bool source_file::read_fully() {
  return (!in_->failed() && (text_in_ == nullptr || !text_in_->failed())) || cannot_read();
}

settled source_file::settle() {
  if (alongside_ == nullptr) return settled::go_on;
  encoding_verdict verdict;
  const bool read = alongside_->wait(verdict);
  alongside_.reset();
  if (!read) {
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
