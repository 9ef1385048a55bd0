// What the window and the page show of a rendered screen: its pixels
// through the palette as opaque 32-bit colours in the layout the backend's
// surface takes, and whether the text cursor is lit at a moment.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/pc.h"

namespace pchost {

enum class PixelLayout {
  Argb8888,   // words 0xAARRGGBB (an SDL texture)
  RgbaBytes,  // bytes R, G, B, A in memory, whatever the host's byte order (a canvas)
};

// `out` gets width * height pixels; false, and `out` as it was, when the
// screen holds no picture of its stated size.
bool screen_pixels(const pc::Screen& screen, PixelLayout layout, std::vector<uint32_t>& out);
// The same into height rows `pitch` bytes apart from `out` (a locked
// texture's pixels), each row's first width words; false, and nothing
// written, when the screen holds no picture of its stated size or a row
// does not fit the pitch.
bool screen_pixels(const pc::Screen& screen, PixelLayout layout, void* out, int pitch);

// The cursor blinks at about 16 of 60 refreshes on, 16 off, lit from 0.
constexpr uint64_t kCursorBlinkUs = 267000;
constexpr bool cursor_lit_at(uint64_t now_us) {
  return (now_us / kCursorBlinkUs) % 2 == 0;
}

}  // namespace pchost
