#include "platform/host/screen_pixels.h"

#include <array>
#include <bit>
#include <cstddef>

namespace pchost {

namespace {

uint32_t pixel_of(pc::Rgb c, PixelLayout layout) {
  const uint32_t r = c.r, g = c.g, b = c.b, a = 0xFF;
  if (layout == PixelLayout::Argb8888) return a << 24 | r << 16 | g << 8 | b;
  if constexpr (std::endian::native == std::endian::little) return a << 24 | b << 16 | g << 8 | r;
  return r << 24 | g << 16 | b << 8 | a;
}

}  // namespace

bool screen_pixels(const pc::Screen& screen, PixelLayout layout, std::vector<uint32_t>& out) {
  const int w = screen.width, h = screen.height;
  if (w <= 0 || h <= 0 || screen.pixels.size() != static_cast<size_t>(w) * static_cast<size_t>(h))
    return false;
  std::array<uint32_t, 256> colours;
  for (size_t i = 0; i < colours.size(); ++i) colours[i] = pixel_of(screen.palette[i], layout);
  out.resize(screen.pixels.size());
  for (size_t i = 0; i < out.size(); ++i) out[i] = colours[screen.pixels[i]];
  return true;
}

}  // namespace pchost
