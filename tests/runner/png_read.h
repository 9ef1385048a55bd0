// Reading PNGs back in tests: an indexed screenshot as written (indices and
// palette untouched), and any PNG as 8-bit RGB (window grabs).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/pc.h"

namespace testpng {

struct Indexed {
  int width = 0, height = 0, bit_depth = 0, colour_type = 0, palette_entries = 0;
  std::vector<uint8_t> pixels;
  std::array<pc::Rgb, 256> palette{};
};

struct Rgb {
  int width = 0, height = 0;
  std::vector<uint8_t> pixels;  // r, g, b per pixel
  pc::Rgb at(int x, int y) const {
    const size_t i = (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 3;
    return {pixels[i], pixels[i + 1], pixels[i + 2]};
  }
};

bool read_indexed(const std::string& path, Indexed& out);
bool read_rgb(const std::string& path, Rgb& out);

}  // namespace testpng
