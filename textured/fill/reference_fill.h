// The fillers as plainly as they can be written: this defines every picture
// the fillers draw. The fill of fill_polygon.h and the batches of
// fill_batch.h draw the same pixels faster; tests hold them to this.
//
// One fill:
//   1. The rows the polygon can fill: its corner rows (offset) clipped to
//      0..479; none: nothing is drawn and no storage is taken.
//   2. Working storage from the canvas's storage: 4 bytes per row and the
//      pool, unless they surely fit (a refused block: nothing is drawn).
//   3. Each edge, from its upper corner (included) to its lower one
//      (excluded), horizontal ones skipped, is walked over its rows inside
//      0..479 in 16.16 (64-bit): x = x1 * 65536 + (row - y1) * step with
//      step = ((x2 - x1) * 65536) / dy, truncated; the carried values
//      likewise. Each row gets the crossing x / 65536 (truncated), after
//      every crossing of that row with an equal x.
//   4. Each row's crossings in pairs, left to right; a pair with its left
//      end at 480 or more or its right end below 0 ends the row. Steps per
//      pixel are (right - left) / (xr - xl), truncated (0 for one pixel);
//      the left end is clipped to column 0 with its values advanced, the
//      right end to 479, and the span covers both ends.
//   5. Each pixel as the polygon's span kind says (polygon.h), the lookups
//      clamped to their tables (valid data never reaches the clamps).
#pragma once

#include "textured/fill/canvas.h"
#include "textured/fill/polygon.h"

namespace torus {

void reference_fill(const Canvas& canvas, const Polygon& polygon);

}  // namespace torus
