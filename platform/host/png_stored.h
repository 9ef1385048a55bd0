// An 8-bit indexed PNG of a screen without a compressor: the image data in
// stored deflate blocks. For builds without libpng (WebAssembly); any PNG
// reader decodes it to the same pixels and palette as the libpng writer's.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/pc.h"

namespace pchost {

// The whole file. The screen must hold width x height pixels.
std::vector<uint8_t> stored_indexed_png(const pc::Screen& screen);

}  // namespace pchost
