// Text-mode reading, the same on every platform: the bytes of a stream as the C library of the
// program's home platform delivers a file opened in text mode. A CR LF pair is one LF, and a run
// of Ctrl-Z bytes that reaches the end of the file (the old end-of-file mark) is not delivered;
// every other byte is delivered as stored (a lone CR, a Ctrl-Z with text after it).
//
// This is the one place that knows what text mode translates: whatever reads from here sees only
// the delivered bytes, and its positions count them.
#pragma once

#include <vector>

#include "stream/input_stream.h"

namespace tenmaru {

// How a file is read: its bytes as stored, or through a text_mode_source.
enum class read_mode { binary, text };

class text_mode_source final : public byte_source {
 public:
  // Reads `stored` from its current position on.
  explicit text_mode_source(input_stream& stored);

  std::ptrdiff_t read(unsigned char* into, std::size_t size) override;
  // Any position not released can be sought: the stored bytes are read again from a point whose
  // delivered and stored offsets are both known.
  bool seekable() const override { return true; }
  bool seek(stream_pos offset) override;
  void release(stream_pos offset) override;

 private:
  // Each read starts where nothing is half translated, so its start is such a point.
  struct checkpoint {
    stream_pos delivered;
    stream_pos stored;
  };

  int translate_special();
  bool ctrl_z_run_reaches_end();

  input_stream& stored_;
  stream_pos delivered_ = 0;
  std::vector<checkpoint> checkpoints_;
  stream_pos ordinary_ctrl_z_until_ = 0;  // a Ctrl-Z stored before this is an ordinary byte
  stream_pos end_ = -1;                   // where the final Ctrl-Z run begins, once met
};

}  // namespace tenmaru
