/*
 * Converts a screen of palette indices into 32-bit pixels, either into a vector or into a caller's
 * buffer with its own row pitch. Both check the screen first and leave the output untouched when
 * they return false.
 */
#include "platform/host/screen_pixels.h"

#include <array>
#include <bit>
#include <cstddef>

namespace pchost {

namespace {

uint32_t pixel_of(pc::Rgb c, PixelLayout layout) {
  const uint32_t r = c.r, g = c.g, b = c.b, a = 0xFF;
  if (layout == PixelLayout::Argb8888) return a << 24 | r << 16 | g << 8 | b;
  // This layout fixes the byte order in memory as R, G, B, A, so the integer depends on the
  // machine's endianness.
  if constexpr (std::endian::native == std::endian::little) return a << 24 | b << 16 | g << 8 | r;
  return r << 24 | g << 16 | b << 8 | a;
}

bool holds_its_picture(const pc::Screen& screen) {
  const int w = screen.width, h = screen.height;
  // Widened before multiplying, so the product cannot overflow int.
  return w > 0 && h > 0 && screen.pixels.size() == static_cast<size_t>(w) * static_cast<size_t>(h);
}

std::array<uint32_t, 256> colours_of(const pc::Screen& screen, PixelLayout layout) {
  std::array<uint32_t, 256> colours;
  for (size_t i = 0; i < colours.size(); ++i) colours[i] = pixel_of(screen.palette[i], layout);
  return colours;
}

}  // namespace

bool screen_pixels(const pc::Screen& screen, PixelLayout layout, std::vector<uint32_t>& out) {
  if (!holds_its_picture(screen)) return false;
  // The palette is converted once, leaving one lookup per pixel.
  const std::array<uint32_t, 256> colours = colours_of(screen, layout);
  out.resize(screen.pixels.size());
  for (size_t i = 0; i < out.size(); ++i) out[i] = colours[screen.pixels[i]];
  return true;
}

bool screen_pixels(const pc::Screen& screen, PixelLayout layout, void* out, int pitch) {
  // The pitch is in bytes and must hold a full row of four-byte pixels.
  if (!holds_its_picture(screen) || pitch < 0 || static_cast<size_t>(pitch) / 4 < static_cast<size_t>(screen.width))
    return false;
  const std::array<uint32_t, 256> colours = colours_of(screen, layout);
  const auto w = static_cast<size_t>(screen.width);
  const uint8_t* from = screen.pixels.data();
  auto* row = static_cast<uint8_t*>(out);
  // Bytes between the row's end and the pitch are not written.
  for (int y = 0; y < screen.height; ++y, from += w, row += pitch) {
    uint32_t* to = reinterpret_cast<uint32_t*>(row);
    for (size_t x = 0; x < w; ++x) to[x] = colours[from[x]];
  }
  return true;
}

}  // namespace pchost
