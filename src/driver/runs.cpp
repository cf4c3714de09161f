// The three kinds of run: convert one file, check files, convert files in place.
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "driver/check_report.h"
#include "driver/driver.h"
#include "driver/messages.h"
#include "driver/output_file.h"
#include "driver/source_file.h"
#include "platform/platform.h"
#include "stream/background_sink.h"
#include "stream/file_streams.h"
#include "stream/text_mode_source.h"

namespace tenmaru {

namespace {

constexpr const char* STANDARD_OUTPUT_NAME = "standard output";

void configure(scanner& s, const command_line& cl, text_encoding encoding) {
  s.punct_style = cl.punct_style;
  s.encoding = encoding;
  // --thorough keeps code as code as well.
  s.keep_verbatim = cl.keep_verbatim || cl.thorough;
  s.keep_ellipsis = cl.keep_ellipsis || cl.thorough;
  s.thorough = cl.thorough;
  s.extra_text_commands = cl.text_commands;
}

// Every line feed of a file read in text mode is written as CR LF. Of one read in binary mode,
// so is every line feed not after a CR (a stored CR LF stays CR LF), unless the line ends are
// to be kept as they are.
line_end_mode line_ends_for(const command_line& cl, const source_file& source) {
  if (source.crlf()) return line_end_mode::crlf;
  return cl.keep_line_ends ? line_end_mode::as_is : line_end_mode::crlf_unless_after_cr;
}

// A file converted in place keeps its line ends, as its first line shows them, so that the only
// changes are the ones --check reports.
line_end_mode line_ends_in_place(const source_file& source) {
  return source.crlf() ? line_end_mode::crlf : line_end_mode::as_is;
}

// Writes on to the replacement and compares what it writes with the file it replaces, so that a
// file that would not change can be left untouched.
class comparing_sink final : public byte_sink {
 public:
  comparing_sink(byte_sink& target, std::FILE* original) : target_(target), original_(original) {}
  bool write(const unsigned char* bytes, std::size_t size) override {
    if (same_) {
      stored_.resize(size);
      same_ = std::fread(stored_.data(), 1, size, original_) == size &&
              std::memcmp(stored_.data(), bytes, size) == 0;
    }
    return target_.write(bytes, size);
  }
  bool flush() override { return target_.flush(); }
  bool identical() { return same_ && std::fgetc(original_) == EOF && !std::ferror(original_); }

 private:
  byte_sink& target_;
  std::FILE* original_;
  std::vector<unsigned char> stored_;
  bool same_ = true;
};

bool check_file(const command_line& cl, const std::string& name, bool& changed) {
  source_file source;
  if (!source.open(cl, name, true, survey_timing::before)) return false;
  location_sink where(source.encoding());
  output_stream out(where, line_end_mode::as_is);
  check_report changes(name, where, source.encoding(), stdout);
  scanner s;
  configure(s, cl, source.encoding());
  s.changes = &changes;
  convert(s, source.stream(), out);
  out.flush();
  if (!source.read_fully() || !source.close()) return false;
  changed = changed || changes.count() > 0;
  return true;
}

// One attempt at converting a file in place: the conversion is written to a temporary file,
// which replaces the file only when it differs and the survey of the input agrees.
settled convert_in_place_once(const command_line& cl, source_file& source,
                              const std::string& name) {
  output_file target;
  if (!target.open(name)) {
    report("cannot open %s.\n", name);
    return settled::refused;
  }
  c_file original(platform::open_file(name, "rb"));
  if (original.get() == nullptr) {
    report("cannot read %s.\n", name);
    return settled::refused;
  }
  file_sink file(target.stream());
  comparing_sink compared(file, original.get());
  background_sink background(compared);
  output_stream out(background, line_ends_in_place(source), background_sink::DEFAULT_HANDOFF_SIZE);
  change_counter changes;
  scanner s;
  configure(s, cl, source.encoding());
  s.changes = &changes;
  convert(s, source.stream(), out);

  if (!source.read_fully()) return settled::refused;
  if (!out.flush()) {
    report("cannot write %s.\n", name);
    return settled::refused;
  }
  const settled verdict = source.settle();
  if (verdict != settled::go_on) return verdict;
  const bool identical = compared.identical();
  // Windows cannot move a file over one that is open.
  original.close();
  if (!source.close()) return settled::refused;
  if (identical) {
    target.abandon();  // not even its time stamp changes
    report("%s: unchanged\n", name);
    return settled::go_on;
  }
  if (!target.commit()) {
    report("cannot write %s.\n", name);
    return settled::refused;
  }
  const long long n = changes.count();
  say(shown_name(stderr, name) + ": converted with " + std::to_string(n) +
      (n == 1 ? " change\n" : " changes\n"));
  return settled::go_on;
}

bool convert_in_place(const command_line& cl, const std::string& name) {
  source_file source;
  if (!source.open(cl, name, true, survey_timing::alongside)) return false;
  if (!platform::is_regular_file(name)) {
    report("cannot open %s.\n", name);
    return false;
  }
  settled done = convert_in_place_once(cl, source, name);
  if (done == settled::convert_again) {
    source.rewind();
    done = convert_in_place_once(cl, source, name);
  }
  return done == settled::go_on;
}

// One attempt at converting to the output; the exit status, or -1 to convert again.
int convert_file_once(const command_line& cl, source_file& source) {
  const bool to_stdout = cl.output_name.empty();
  output_file named_output;
  if (!to_stdout && !named_output.open(cl.output_name)) {
    report("cannot open %s.\n", cl.output_name);
    return 1;
  }
  file_sink sink(to_stdout ? stdout : named_output.stream());
  background_sink background(sink);  // the conversion goes on while a block is written
  output_stream out(background, line_ends_for(cl, source), background_sink::DEFAULT_HANDOFF_SIZE);
  scanner s;
  configure(s, cl, source.encoding());
  convert(s, source.stream(), out);

  const bool flushed = out.flush();
  // The temporary output is removed with named_output.
  if (!source.read_fully()) return 1;
  switch (source.settle()) {
    case settled::refused: return 1;
    case settled::convert_again: return -1;
    case settled::go_on: break;
  }
  if (!source.close()) return 1;
  if (!flushed || !named_output.commit()) {
    report("cannot write %s.\n", to_stdout ? STANDARD_OUTPUT_NAME : cl.output_name);
    return 1;
  }
  return 0;
}

}  // namespace

// The input is opened and probed before the output is opened, so that a missing or unreadable
// input never touches the output. Only an output written to a temporary file (a regular one)
// may be written while the input is still being surveyed.
int convert_file(const command_line& cl) {
  const bool to_stdout = cl.output_name.empty();
  const bool unseen = !to_stdout && output_file::replaces(cl.output_name);
  source_file source;
  if (!source.open(cl, cl.input_name, false,
                   unseen ? survey_timing::alongside : survey_timing::before)) {
    return 1;
  }
  if (!to_stdout && platform::same_file(cl.input_name, cl.output_name)) {
    report("cannot write %s: it is the input file.\n", cl.output_name);
    return 1;
  }
  int status = convert_file_once(cl, source);
  if (status < 0) {
    source.rewind();
    status = convert_file_once(cl, source);
  }
  return status;
}

// Exit status 0 when nothing would change, 2 when something would, 1 after any failure (the
// other files are checked all the same).
int check_files(const command_line& cl) {
  bool failed = false;
  bool changed = false;
  for (const auto& name : cl.files) {
    if (!check_file(cl, name, changed)) failed = true;
  }
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
    report("cannot write %s.\n", STANDARD_OUTPUT_NAME);
    failed = true;
  }
  if (failed) return 1;
  return changed ? 2 : 0;
}

bool convert_into(const command_line& cl, const std::string& name, byte_sink& sink,
                  const std::function<bool(text_encoding)>& opened) {
  // A diff is of text: a file that holds a NUL byte is refused, as --check refuses it.
  source_file source;
  if (!source.open(cl, name, true, survey_timing::before) || !opened(source.encoding())) {
    return false;
  }
  output_stream out(sink, line_ends_for(cl, source));
  scanner s;
  configure(s, cl, source.encoding());
  convert(s, source.stream(), out);
  out.flush();
  return source.read_fully() && source.close();
}

// Every file is done, whatever became of the ones before it; status 1 if any failed.
int convert_files_in_place(const command_line& cl) {
  bool failed = false;
  for (const auto& name : cl.files) {
    if (!convert_in_place(cl, name)) failed = true;
  }
  return failed ? 1 : 0;
}

}  // namespace tenmaru
