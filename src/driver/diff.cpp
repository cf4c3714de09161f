// --diff: every named file against what a conversion would write, as a unified diff on standard
// output that patch -p0 and git apply take.
//
// Each file is converted twice. The first conversion, on a thread of its own, is compared with
// the file read alongside and finds the hunks; the second prints them, reading the file once
// more alongside, as the hunks come. The first runs at most a few hunks ahead of the second, so
// memory stays bounded whatever the size of the file: no line is held, and no hunk's text.
#include <condition_variable>
#include <cstdio>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <system_error>
#include <thread>

#include "driver/diff_hunks.h"
#include "driver/driver.h"
#include "platform/platform.h"
#include "stream/file_streams.h"

namespace tenmaru {

namespace {

void report(const char* format, const std::string& name) {
  std::fprintf(stderr, format, name.c_str());
}

// The file as stored, opened once more, to be read alongside a conversion.
class original_file {
 public:
  bool open(const std::string& name) {
    file_.reset(platform::open_file(name, "rb"));
    if (file_ == nullptr) return false;
    source_.emplace(file_.get(), true);
    lines_.emplace(*source_);
    return true;
  }
  line_source& lines() { return *lines_; }
  bool failed() const { return lines_.has_value() && lines_->failed(); }

 private:
  struct closer {
    void operator()(std::FILE* file) const { std::fclose(file); }
  };
  std::unique_ptr<std::FILE, closer> file_;
  std::optional<file_source> source_;
  std::optional<line_source> lines_;
};

// The first conversion: finds the hunks. Once the file is open (or could not be), it tells the
// encoding it was read in, for the second conversion to read it alike.
class hunk_search {
 public:
  void run(const command_line& cl, const std::string& name) {
    hunk_finder finder(queue);
    std::optional<line_comparer> comparer;
    forwarding_sink sink;
    ok_ = convert_into(cl, name, sink, [&](text_encoding encoding) {
      const bool opened = original_.open(name);
      if (opened) {
        comparer.emplace(original_.lines(), finder);
        sink.to = &*comparer;
      } else {
        report("cannot read %s.\n", name);
      }
      tell(opened, encoding);
      return opened;
    });
    tell(false, text_encoding::shift_jis);  // when the file could not be opened at all
    if (ok_ && comparer.has_value())
      comparer->finish();
    else
      queue.close();
  }

  // Waits until the file is open; false when it could not be opened.
  bool wait_until_open(text_encoding& encoding) {
    std::unique_lock<std::mutex> lock(mutex_);
    told_.wait(lock, [this] { return told_yet_; });
    encoding = encoding_;
    return opened_;
  }

  // After the run: whether the conversion read the whole file (a failure has been reported
  // otherwise), and whether reading the file alongside it failed (not yet reported).
  bool converted() const { return ok_; }
  bool original_failed() const { return original_.failed(); }

  hunk_queue queue;

 private:
  // The comparer can only be made once the file is open; the conversion is handed this first.
  struct forwarding_sink final : byte_sink {
    bool write(const unsigned char* bytes, std::size_t size) override {
      return to->write(bytes, size);
    }
    byte_sink* to = nullptr;
  };

  void tell(bool opened, text_encoding encoding) {
    const std::lock_guard<std::mutex> lock(mutex_);
    if (told_yet_) return;
    told_yet_ = true;
    opened_ = opened;
    encoding_ = encoding;
    told_.notify_all();
  }

  original_file original_;
  bool ok_ = false;
  std::mutex mutex_;
  std::condition_variable told_;
  bool told_yet_ = false;
  bool opened_ = false;
  text_encoding encoding_ = text_encoding::shift_jis;
};

bool diff_file(const command_line& cl, const std::string& name, bool& changed) {
  // A diff is applied to the file it names, which must be there to be read again.
  if (platform::kind_of(name) == platform::file_kind::other) {
    report("cannot diff %s: it is not a regular file.\n", name);
    return false;
  }
  hunk_search search;
  std::thread searching;
  try {
    searching = std::thread([&] { search.run(cl, name); });
  } catch (const std::system_error&) {
    search.queue.unbound();  // no thread: the search runs to its end first
    search.run(cl, name);
  }
  const auto finish_search = [&] {
    search.queue.abandon();
    if (searching.joinable()) searching.join();
  };

  text_encoding encoding;
  if (!search.wait_until_open(encoding)) {
    finish_search();
    return false;
  }
  original_file original;
  if (!original.open(name)) {
    finish_search();
    report("cannot read %s.\n", name);
    return false;
  }
  command_line again = cl;  // read as the search read it, and say nothing of it again
  again.encoding =
      encoding == text_encoding::utf8 ? encoding_choice::utf8 : encoding_choice::shift_jis;
  hunk_printer printer(search.queue, original.lines(), stdout, name);
  const bool printed = convert_into(again, name, printer, [](text_encoding) { return true; });
  if (printed) printer.finish();
  finish_search();
  if (!printed || !search.converted()) return false;
  if (original.failed() || search.original_failed()) {
    report("cannot read %s.\n", name);
    return false;
  }
  changed = changed || printer.printed();
  return true;
}

}  // namespace

// Exit status 0 when nothing would change, 2 when something would, 1 after any failure (the
// other files are done all the same), as for --check.
int diff_files(const command_line& cl) {
  bool failed = false;
  bool changed = false;
  for (const auto& name : cl.files) {
    if (!diff_file(cl, name, changed)) failed = true;
  }
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
    report("cannot write %s.\n", "standard output");
    failed = true;
  }
  if (failed) return 1;
  return changed ? 2 : 0;
}

}  // namespace tenmaru
