// Screenshots: the emulated screen as an 8-bit indexed PNG. Pixels are the
// values in video memory (palette indices), the PNG palette (PLTE, all 256
// entries) the colours the display shows for them.
#pragma once

#include <cstdint>
#include <string>

#include "platform/pc.h"

namespace pchost {

// Writes the file under a temporary name beside it, renamed over PATH once
// whole (a link at PATH is replaced, not followed); on failure returns false
// and sets `error`, and whatever was at PATH stays.
bool write_indexed_png(const std::string& path, const pc::Screen& screen, std::string& error);

// DIR/shot-NNNNN.png for frame N (at least five digits).
std::string shot_path(const std::string& dir, uint64_t frame);

}  // namespace pchost
