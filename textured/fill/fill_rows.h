// Rows of one fill, for the fast paths that share a picture's rows among
// threads: every row is drawn as the whole fill draws it, so fills split
// into row ranges, each drawn in the fills' order, make the same picture.
#pragma once

#include <cstdint>

#include "textured/fill/canvas.h"
#include "textured/fill/polygon.h"

namespace torus {

struct TwoLevelTexels;

// The rows first..last of the picture that a polygon can fill: its corner
// rows clipped to the picture. first > last: it lies wholly above or below.
struct PolygonRows {
  int64_t first, last;
  bool empty() const { return first > last; }
};
PolygonRows polygon_rows(int64_t y_offset, const PointList& points);

// What fill_polygon draws in rows, once its working storage was taken.
// prepared, when given, serves the two-level spans that map its texels one
// to one.
void draw_polygon_rows(const Canvas& canvas, const Polygon& polygon, RowRange rows,
                       const TwoLevelTexels* prepared = nullptr);

// A filler's rows of one polygon into the canvas (the texture-mapped
// filler's: textured_rows); take_storage: its working storage is taken
// first, as one whole fill takes it (then rows are all the picture's).
using RowFiller = void (*)(const Canvas& canvas, const Polygon& polygon, RowRange rows, bool take_storage);
void textured_rows(const Canvas& canvas, const Polygon& polygon, RowRange rows, bool take_storage);

// fill_polygon with prepared texels for its two-level spans.
void fill_polygon_prepared(const Canvas& canvas, const Polygon& polygon, const TwoLevelTexels* prepared);

}  // namespace torus
