// TEXTURE.BMP, the hardware palette and the shade table.
#pragma once

#include <cstdint>

#include "rtlib/rt.h"

namespace torus {

// What a program does when TEXTURE.BMP cannot be opened: torus_texture's
// error screen never returns; one that returns lets the loader go on with
// the handle of the failed open, whose first read ends in error 3.
using ShowMissingTexture = void (*)(RtText message);

// Reads TEXTURE.BMP from the current directory into palette, the hardware
// palette and texture; shows "TEXTURE.BMP not found" through show_missing
// (by default the error screen that ends the program) when it cannot be
// opened.
void load_texture(ShowMissingTexture show_missing = nullptr);

// How far apart two colours are for the shade table: the sum of absolute
// differences (torus_texture) or of squared differences (torus_gouraud).
enum class ColourDistance { kAbsolute, kSquared };

// shade_table[3l + m][c]: the palette entry nearest to colour c at brightness
// step 3l + m.
void build_shade_table(ColourDistance distance = ColourDistance::kAbsolute);

// Palette index 0..255 nearest to the target by distance; the lowest index
// wins a tie.
int32_t nearest_colour(int32_t red, int32_t green, int32_t blue,
                       ColourDistance distance = ColourDistance::kAbsolute);

}  // namespace torus
