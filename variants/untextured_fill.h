// The fillers of the untextured viewers, on the edge walks of the
// texture-mapped filler (textured/fill/), which draw the same rows and
// spans:
//
//   kind      pixels                                  drawn for
//   kColour   palette index interpolated from the     torus_material's lit materials
//             corners: low 8 bits of colour >> 16
//   kFlat     one palette index: low 8 bits of s0     torus_lightbutton, the pattern material
//
// Both draw exactly what reference_fill (textured/fill/reference_fill.h)
// draws; behind them the inside walk serves polygons inside the picture and
// the clipped walk any other.
#pragma once

#include "textured/fill/canvas.h"
#include "textured/fill/fill_rows.h"
#include "textured/fill/polygon.h"

namespace torus {

// A RowFiller (fill_rows.h) for kColour and kFlat polygons; other kinds
// draw nothing.
void untextured_rows(const Canvas& canvas, const Polygon& polygon, RowRange rows, bool take_storage);

// One whole fill of such a polygon.
void fill_untextured(const Canvas& canvas, const Polygon& polygon);

}  // namespace torus
