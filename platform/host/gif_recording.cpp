/*
 * Encodes a series of screens as a looping GIF through giflib. The calls run open(), add() for
 * each screen, then finish(). add() holds the newest picture back in pending_, because its delay
 * is known only when a different one arrives; write() then stores it, as a difference from shown_
 * where it can. The first error is kept in error_, which stops further writing and keeps finish()
 * from publishing the file. After finish() the object can be opened again.
 */
#include "platform/host/gif_recording.h"

#include <gif_lib.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace pchost {

namespace {

// The delay field of a GIF has 16 bits, so one frame lasts at most 655.35 s.
constexpr uint64_t kMaxDelayCs = 65535;
constexpr uint64_t kLonelyFrameCs = 10;  // a recording of one frame

// Rounds to the nearest 1/100 s. Callers round points in time and subtract afterwards, so errors
// do not pile up: frames at 0, 16667, 33333 and 50000 us start at 0, 2, 3 and 5, giving delays of
// 2, 1 and 2.
uint64_t to_cs(uint64_t us) {
  return (us + 5000) / 10000;
}

bool same_palette(const std::array<pc::Rgb, 256>& a, const std::array<pc::Rgb, 256>& b) {
  for (size_t i = 0; i < a.size(); ++i)
    if (a[i].r != b[i].r || a[i].g != b[i].g || a[i].b != b[i].b) return false;
  return true;
}

// A colour table the library owns: 256 entries, 8 bits per colour.
ColorMapObject* colour_map(const std::array<pc::Rgb, 256>& palette) {
  GifColorType colours[256];
  for (size_t i = 0; i < 256; ++i) colours[i] = {palette[i].r, palette[i].g, palette[i].b};
  return GifMakeMapObject(256, colours);
}

struct Rect {
  int x = 0, y = 0, width = 0, height = 0;
};

// The smallest rectangle holding every pixel that differs; empty when none.
Rect changed_rect(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b, int width, int height) {
  // The bounds start inside out, so the first differing row sets them all, and bottom still at -1
  // means no difference. Changes at x 10 and 20 of row 5 alone give {10, 5, 11, 1}.
  int top = height, bottom = -1, left = width, right = -1;
  for (int y = 0; y < height; ++y) {
    const uint8_t* ra = a.data() + static_cast<size_t>(y) * static_cast<size_t>(width);
    const uint8_t* rb = b.data() + static_cast<size_t>(y) * static_cast<size_t>(width);
    if (std::memcmp(ra, rb, static_cast<size_t>(width)) == 0) continue;
    top = std::min(top, y);
    bottom = y;
    // Neither this scan nor the one from the right needs a bounds check: memcmp has just shown
    // that the row holds a difference.
    int l = 0;
    while (ra[l] == rb[l]) ++l;
    int r = width - 1;
    while (ra[r] == rb[r]) --r;
    left = std::min(left, l);
    right = std::max(right, r);
  }
  if (bottom < 0) return {};
  return {left, top, right - left + 1, bottom - top + 1};
}

}  // namespace

// Reached with an open encoder only when finish() was not called; it closes the encoder but does
// not publish the file.
GifRecording::~GifRecording() {
  if (gif_ != nullptr) {
    int error = 0;
    EGifCloseFile(gif_, &error);
  }
}

bool GifRecording::open(const std::string& path, std::string& error) {
  if (gif_ != nullptr) {
    error = "already recording into " + path_;
    return false;
  }
  // A recording after an earlier one (Ctrl+F7 again) starts a file of its own.
  error_.clear();
  // A width of 0 tells add() to take the size from the next screen, and an empty shown_ tells
  // write() to begin with the header.
  width_ = height_ = 0;
  pending_.reset();
  shown_.reset();
  last_delay_cs_ = 0;
  frames_written_ = 0;
  const int fd = file_.create(path);  // as the PNGs
  if (fd < 0) {
    error = "cannot create " + path + ": " + std::strerror(errno);
    return false;
  }
  int code = 0;
  gif_ = EGifOpenFileHandle(fd, &code);  // owns fd from here
  if (gif_ == nullptr) {
    ::close(fd);
    file_.discard();
    error = "cannot create " + path + ": " + GifErrorString(code);
    return false;
  }
  EGifSetGifVersion(gif_, true);
  path_ = path;
  return true;
}

bool GifRecording::fail(int gif_error) {
  // Later errors do not replace the first, which names the cause.
  if (error_.empty()) error_ = "cannot write " + path_ + ": " + GifErrorString(gif_error);
  return false;
}

void GifRecording::fit(const pc::Screen& screen, Frame& out) const {
  // Filled with colour 0 first, so whatever the screen does not cover is padding. Rows are copied
  // one by one because the two widths may differ.
  out.pixels.assign(static_cast<size_t>(width_) * static_cast<size_t>(height_), 0);
  out.palette = screen.palette;
  const int w = std::min(width_, screen.width), h = std::min(height_, screen.height);
  for (int y = 0; y < h; ++y)
    std::memcpy(out.pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(width_),
                screen.pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(screen.width),
                static_cast<size_t>(w));
}

void GifRecording::add(const pc::Screen& screen, uint64_t time_us) {
  if (gif_ == nullptr || screen.width <= 0 || screen.height <= 0 ||
      screen.pixels.size() != static_cast<size_t>(screen.width) * static_cast<size_t>(screen.height))
    return;
  if (width_ == 0) {
    width_ = std::min(screen.width, 65535);
    height_ = std::min(screen.height, 65535);
  }
  Frame frame;
  fit(screen, frame);
  frame.start_cs = to_cs(time_us);
  if (pending_) {
    // Dropping the repeat leaves the pending start time alone, so its delay grows until something
    // changes.
    if (frame.pixels == pending_->pixels && same_palette(frame.palette, pending_->palette)) return;
    if (frame.start_cs > pending_->start_cs) {
      write(*pending_, frame.start_cs - pending_->start_cs);
    } else {
      // Also taken when time stands still or goes back, so the unsigned difference above cannot
      // wrap. Frames at 10000 and 12000 us both start at 1, and only the second is kept.
      frame.start_cs = pending_->start_cs;  // the pending one is never seen
    }
  }
  pending_ = std::move(frame);
}

bool GifRecording::write(const Frame& frame, uint64_t delay_cs) {
  if (gif_ == nullptr || !error_.empty()) return false;
  delay_cs = std::min(delay_cs, kMaxDelayCs);
  last_delay_cs_ = delay_cs;
  Rect rect{0, 0, width_, height_};
  ColorMapObject* local = nullptr;
  // The screen descriptor and the loop extension go out once, ahead of the first image. The first
  // palette becomes the global table.
  if (!shown_) {
    ColorMapObject* global = colour_map(frame.palette);
    const int put = EGifPutScreenDesc(gif_, width_, height_, 8, 0, global);
    GifFreeMapObject(global);
    if (put != GIF_OK) return fail(gif_->Error);
    // Loop for ever (the application extension browsers know).
    static const GifByteType kLoop[3] = {1, 0, 0};
    if (EGifPutExtensionLeader(gif_, APPLICATION_EXT_FUNC_CODE) != GIF_OK ||
        EGifPutExtensionBlock(gif_, 11, "NETSCAPE2.0") != GIF_OK ||
        EGifPutExtensionBlock(gif_, 3, kLoop) != GIF_OK || EGifPutExtensionTrailer(gif_) != GIF_OK)
      return fail(gif_->Error);
  } else if (!same_palette(frame.palette, shown_->palette)) {
    local = colour_map(frame.palette);  // every pixel may show another colour: all of it
  } else {
    rect = changed_rect(frame.pixels, shown_->pixels, width_, height_);
    // Possible when a frame replaced the pending one and equals the picture already shown. One
    // repeated pixel then carries the delay.
    if (rect.width == 0) rect = {0, 0, 1, 1};  // only the time changes
  }

  GraphicsControlBlock control{};
  // The picture is left in place after its delay, which is what lets the next frame store only a
  // rectangle.
  control.DisposalMode = DISPOSE_DO_NOT;
  control.UserInputFlag = false;
  control.DelayTime = static_cast<int>(delay_cs);
  control.TransparentColor = NO_TRANSPARENT_COLOR;
  GifByteType extension[4];
  EGifGCBToExtension(&control, extension);
  bool ok = EGifPutExtension(gif_, GRAPHICS_EXT_FUNC_CODE, 4, extension) == GIF_OK &&
            EGifPutImageDesc(gif_, rect.x, rect.y, rect.width, rect.height, false, local) == GIF_OK;
  for (int y = rect.y; ok && y < rect.y + rect.height; ++y) {
    auto* row =
        const_cast<GifPixelType*>(frame.pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(width_) +
                                  static_cast<size_t>(rect.x));
    ok = EGifPutLine(gif_, row, rect.width) == GIF_OK;
  }
  if (local != nullptr) GifFreeMapObject(local);
  if (!ok) return fail(gif_->Error);
  // Updated only after a complete write, since the next difference is taken against what the file
  // holds.
  shown_ = frame;
  ++frames_written_;
  return true;
}

bool GifRecording::finish(uint64_t end_us, std::string& error) {
  if (gif_ == nullptr) return true;
  if (pending_) {
    const uint64_t end_cs = to_cs(end_us);
    uint64_t delay = end_cs > pending_->start_cs ? end_cs - pending_->start_cs : 0;
    // The last frame stays at least as long as the one before: started at 500 and ended at 502
    // after a delay of 5, it gets 5. A lone frame gets at least 10.
    delay = std::max(delay, frames_written_ > 0 ? last_delay_cs_ : kLonelyFrameCs);
    write(*pending_, std::max<uint64_t>(delay, 1));
    pending_.reset();
  }
  int code = 0;
  // Closing writes the end of the file and can fail too, so it comes before the decision to
  // publish.
  if (EGifCloseFile(gif_, &code) != GIF_OK && error_.empty()) fail(code);
  gif_ = nullptr;
  if (error_.empty() && shown_ && !file_.publish())
    error_ = "cannot write " + path_ + ": " + std::strerror(errno);
  file_.discard();  // a failed or empty recording: whatever was at path_ stays
  if (!error_.empty()) {
    error = error_;
    return false;
  }
  return true;
}

}  // namespace pchost
