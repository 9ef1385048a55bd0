// Many polygons of one picture in one call, and the wall under the shadow
// marks. Each call is synchronous: when it returns every pixel is drawn and
// nothing of it runs on, so any writer of the picture may write at once.
// The pictures are those of one reference_fill after another in the given
// order; inside, the rows of the picture may be shared out (fast path:
// polygon_batch.h).
#pragma once

#include <cstdint>

#include "textured/fill/canvas.h"
#include "textured/fill/fill_rows.h"
#include "textured/fill/polygon.h"

namespace torus {

// Polygon index of a batch, made on demand: make(context, index, out) may
// be called several times for one index, at any moment of the call, and
// must give the same polygon each time. It raises no run-time error and
// reads only what stays unchanged during the call.
struct PolygonSource {
  int32_t count = 0;
  void (*make)(const void* context, int32_t index, Polygon& out) = nullptr;
  const void* context = nullptr;
};

// A source from a callable make(index, out) that outlives the call.
template <typename Make>
PolygonSource polygon_source(int32_t count, const Make& make) {
  return PolygonSource{count,
                       [](const void* context, int32_t index, Polygon& out) {
                         (*static_cast<const Make*>(context))(index, out);
                       },
                       &make};
}

// One whole fill of filler (fill_rows.h) for polygons 0..count - 1 in turn:
// fill_polygon's with textured_rows.
void fill_polygons(const Canvas& canvas, const PolygonSource& polygons, RowFiller filler);

// fill_polygons of the marks, then the wall's tiles one by one (each
// pixel holding the mark colour takes the tile's shadowed shade).
void draw_wall_under_marks(const Canvas& canvas, const PolygonSource& marks, const WallTiles& wall);

// A frame's batches: between begin_frame and end_frame the filler shares
// the rows among threads only when the last frame's work paid for them,
// and keeps them awake from one batch to the next. A batch outside a frame
// is judged alone. The pictures are the same either way.
void begin_frame();
void end_frame();

// A watcher of the batches, for the bench's counts of what a frame draws:
// called before each batch is drawn, with the wall (or null) after the
// marks. Null: none (the default).
using BatchWatcher = void (*)(const Canvas& canvas, const PolygonSource& polygons, RowFiller filler,
                              const WallTiles* wall);
void watch_batches(BatchWatcher watcher);

}  // namespace torus
