// The current mode of the display as an indexed picture (Screen, pc.h).
//
//   text      cells of 8 x character height from the ROM set of that
//             height, one index per attribute colour (0..15), bit 7 of the
//             attribute a bright background; mode 7 underlines attribute 01h
//   CGA       colour numbers 0..3 (0..1)
//   planar    the 4-bit pixel value (mode 11h: plane 0 only)
//   8-bit     the palette index
//   16/32-bit quantised to red 3, green 3, blue 2 bits with a matching palette
//
// Palette entries 0..15 of text, CGA and planar modes go through the
// attribute controller's palette registers; the rest are the DAC entries.
#pragma once

#include <optional>

#include "platform/pc.h"

namespace pc {

struct VideoHardware;

void render_screen(const VideoHardware& hw, Screen& out, bool cursor_visible);

// Planar and packed modes: what render_screen reads, counted (PictureMark,
// pc.h). Text and CGA modes show RAM the machine does not follow: none.
std::optional<PictureMark> picture_mark(const VideoHardware& hw);

// The pixels of a planar mode (not the palette). render_planar, which
// render_screen uses, spreads each plane byte over eight pixels by a table;
// render_planar_plain gathers every pixel bit by bit, plane by plane, and
// is the reference the table-driven one must match.
void render_planar(const VideoHardware& hw, Screen& out);
void render_planar_plain(const VideoHardware& hw, Screen& out);

}  // namespace pc
