// A run recorded as an animated GIF: every frame's palette indices exactly,
// its colours those the display shows (as in the screenshots), each frame
// shown for the time until the next one, looping.
//
//   add(screen, time_us)   a frame that appears at time_us (virtual or real)
//   finish(end_us)         the last frame is shown until end_us (at least as
//                          long as the one before); the file is complete
//
// The file is written under a temporary name beside its own (see
// replacing_file.h) and takes its name only when finished, so a run that is
// killed never leaves a GIF cut short under that name, and one without a
// frame leaves no file at all.
//
// A frame is written once the next one arrives and its time is known. Only
// the rectangle that changed is stored, over the frame before it; a frame
// whose palette changed is stored whole with its own colour table; a frame
// equal to the one before only lengthens it. GIF delays are in 1/100 s,
// rounded on the running time so that they add up; a frame replaced within
// the same 1/100 s is never shown and left out. The first frame sets the
// picture's size; later frames of another size are cut or padded with
// colour 0 at the top left.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/host/replacing_file.h"
#include "platform/pc.h"

struct GifFileType;

namespace pchost {

class GifRecording {
 public:
  GifRecording() = default;
  ~GifRecording();
  GifRecording(const GifRecording&) = delete;
  GifRecording& operator=(const GifRecording&) = delete;

  // Creates the (temporary) file, for a recording of its own after any
  // earlier one; false with `error` set when it cannot.
  bool open(const std::string& path, std::string& error);
  bool is_open() const { return gif_ != nullptr; }
  const std::string& path() const { return path_; }

  void add(const pc::Screen& screen, uint64_t time_us);
  // A write has failed: later frames are dropped, finish() removes the file.
  bool failed() const { return !error_.empty(); }
  // Closes the file and gives it its name; false with `error` set when a
  // write failed (the file is removed then: a GIF cut short would still show
  // as a picture). With no frame, nothing is made: true, frames_written() 0.
  bool finish(uint64_t end_us, std::string& error);

  uint64_t frames_written() const { return frames_written_; }

 private:
  struct Frame {
    std::vector<uint8_t> pixels;  // width_ x height_
    std::array<pc::Rgb, 256> palette{};
    uint64_t start_cs = 0;  // running time of its appearance, 1/100 s
  };

  void fit(const pc::Screen& screen, Frame& out) const;
  bool write(const Frame& frame, uint64_t delay_cs);
  bool fail(int gif_error);  // false

  GifFileType* gif_ = nullptr;
  ReplacingFile file_;
  std::string path_;
  std::string error_;  // the first write failure
  int width_ = 0, height_ = 0;
  std::optional<Frame> pending_;  // waiting for its delay
  std::optional<Frame> shown_;    // the picture as the file has it so far
  uint64_t last_delay_cs_ = 0;
  uint64_t frames_written_ = 0;
};

}  // namespace pchost
