// Reading recordings back in tests with giflib: every frame as the viewer
// of the GIF sees it (each image drawn over the ones before), as indices
// into the colour table that frame uses, with that table and its delay.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/pc.h"

namespace testgif {

struct Frame {
  std::vector<uint8_t> pixels;  // width x height, composited
  std::array<pc::Rgb, 256> palette{};
  int delay_cs = 0;
};

struct Animation {
  int width = 0, height = 0;
  bool loops = false;  // the looping application extension
  std::vector<Frame> frames;
};

// False (with `error`) when giflib cannot read the file.
bool read_gif(const std::string& path, Animation& out, std::string& error);

}  // namespace testgif
