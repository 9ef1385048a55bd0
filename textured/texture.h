// TEXTURE.BMP, the hardware palette and the shade table.
#pragma once

#include <cstdint>

namespace torus {

// Reads TEXTURE.BMP from the current directory into palette, the hardware
// palette and texture; ends the program with "TEXTURE.BMP not found" when it
// cannot be opened.
void load_texture();

// shade_table[3l + m][c]: the palette entry nearest to colour c at brightness
// step 3l + m.
void build_shade_table();

// Palette index 0..255 with the smallest sum of absolute differences; the
// lowest index wins a tie.
int32_t nearest_colour(int32_t red, int32_t green, int32_t blue);

}  // namespace torus
