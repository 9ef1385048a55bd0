// The WebAssembly build has no giflib: a recording cannot be opened there,
// and says so (the page records the canvas itself).
#if defined(__EMSCRIPTEN__)

#include "platform/host/gif_recording.h"

namespace pchost {

GifRecording::~GifRecording() = default;

bool GifRecording::open(const std::string& path, std::string& error) {
  error = "cannot record " + path + ": this build has no GIF encoder";
  return false;
}

void GifRecording::add(const pc::Screen&, uint64_t) {}

bool GifRecording::finish(uint64_t, std::string&) {
  return true;
}

}  // namespace pchost

#endif
