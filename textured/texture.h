// TEXTURE.BMP, the hardware palette and the shade table. The loader works
// on the arrays it is given and reports a file it cannot open to its
// caller, which acts as its program says.
#pragma once

#include <array>
#include <cstdint>

#include "rtlib/rt.h"
#include "textured/fill/canvas.h"

namespace torus {

// The shade table in emulated memory: its outermost block and each row
// resolved once through its reference.
struct ShadeTable {
  Address address = 0;
  std::array<uint8_t*, kShadeRows> rows{};
  const uint8_t* block = nullptr;  // packed_shade_rows(rows)
};

// The message a viewer shows when the file cannot be opened.
RtText texture_not_found_text();

// The opened file: found is false when it could not be opened; handle is
// then what the failed open returned.
struct TextureFile {
  int32_t handle = 0;
  bool found = false;
};

// Opens TEXTURE.BMP from the current directory for reading, with run-time
// errors non-fatal around the open.
TextureFile open_texture_file();

// Makes run-time errors fatal again and reads the file: its palette into
// palette (768 bytes) and the hardware palette, its pixels into texture
// (307200 bytes). Reading through a file that was not found raises the
// run-time error of its first read.
void read_texture(const TextureFile& file, uint8_t* texture, uint8_t* palette);

// How far a palette entry lies from a colour: the sum of the absolute
// differences of red, green and blue, or of their squares.
enum class ColourDistance { kAbsolute, kSquared };

// shade_table[3l + m][c]: the palette entry nearest to colour c at brightness
// step 3l + m.
void build_shade_table(const uint8_t* palette, const ShadeTable& shade_table,
                       ColourDistance distance = ColourDistance::kAbsolute);

// Palette index 0..255 nearest to the colour; the lowest index wins a tie.
// The plain scan of every entry: ColourSearch (colour_search.h), which
// build_shade_table uses, is held to it.
int32_t nearest_colour(const uint8_t* palette, int32_t red, int32_t green, int32_t blue,
                       ColourDistance distance = ColourDistance::kAbsolute);

}  // namespace torus
