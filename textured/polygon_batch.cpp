#include "textured/polygon_batch.h"

#include <algorithm>
#include <chrono>

#include "textured/edge_walk.h"
#include "textured/fill_polygon.h"
#include "textured/fill_rows.h"
#include "textured/wall.h"

namespace torus {
namespace {

// Rough costs, in one unit: a polygon's set-up, each row it fills, and a
// pixel of a span (texture and shade lookups; a flat row is stored in
// blocks, nearly whatever its length). What a unit takes in each part of
// the picture is measured as it is drawn.
constexpr int32_t kSetUpWork = 200, kRowWork = 20, kShadedPixelWork = 2, kFlatBlockPixels = 16;
// A wall row drawn from prepared texels: 480 pixels selected in blocks.
constexpr int64_t kWallRowWork = kRowWork + kPictureSize / 4;
// Less work than this (a few tens of microseconds) is drawn on the calling
// thread: sharing it would cost more than it saves.
constexpr int64_t kWorkWorthSharing = 60000;

int g_last_parts = 1;

}  // namespace

int last_batch_parts() {
  return g_last_parts;
}

bool PolygonPlan::start(int32_t count) {
  rows_.resize(static_cast<size_t>(std::max(count, 0)));
  // Storage for the tallest polygon fits: every fill's does.
  return storage_surely_fits(kPictureSize);
}

void PolygonPlan::find_rows(const PolygonSource& polygons, int32_t first, int32_t end, int part) {
  Tally& tally = tallies_[static_cast<size_t>(part)];
  tally.clear();
  Polygon p;
  for (int32_t i = first; i < end; ++i) {
    polygons.make(polygons.context, i, p);
    note_rows(i, p, tally);
  }
}

void PolygonPlan::note_rows(int32_t index, const Polygon& p, Tally& tally) {
  Rows& r = rows_[static_cast<size_t>(index)];
  const PolygonRows rows = polygon_rows(p.y_offset, p.points);
  if (rows.empty()) {
    r = Rows{0, -1};
    return;
  }
  r = Rows{static_cast<int32_t>(rows.first), static_cast<int32_t>(rows.last)};
  const auto n = static_cast<int>(std::clamp<int64_t>(p.points[0], 0, kMaxCorners));
  int64_t left = kPictureSize, right = 0;
  for (int k = 0; k < n; ++k) {
    const int64_t x = std::clamp<int64_t>(offset_coordinate(p.points[2 * k + 1], p.x_offset), 0, kPictureSize);
    left = std::min(left, x);
    right = std::max(right, x);
  }
  // A polygon's spans are about half its width on average.
  const auto pixels = static_cast<int32_t>(std::max<int64_t>(right - left, 0) / 2);
  const bool flat = p.kind == SpanKind::kFlat;
  const int32_t per_row = kRowWork + (flat ? pixels / kFlatBlockPixels : pixels * kShadedPixelWork);
  tally.once[static_cast<size_t>(r.first)] += kSetUpWork;
  tally.per_row_change[static_cast<size_t>(r.first)] += per_row;
  tally.per_row_change[static_cast<size_t>(r.last) + 1] -= per_row;
}

void PolygonPlan::sum_tallies(int finders, int64_t extra_per_row) {
  int64_t per_row = 0;
  for (size_t y = 0; y < kPictureSize; ++y) {
    int64_t work = extra_per_row;
    for (size_t k = 0; k < static_cast<size_t>(finders); ++k) {
      per_row += tallies_[k].per_row_change[y];
      work += tallies_[k].once[y];
    }
    before_[y + 1] = before_[y] + work + per_row;
  }
}

bool PolygonPlan::worth_sharing() const {
  return before_[kPictureSize] >= kWorkWorthSharing;
}

void PolygonPlan::make_split(int parts) {
  parts = std::clamp(parts, 1, kMaxDrawingThreads);
  // Time per unit of work in each part of the last split, where it was
  // measured; elsewhere (and the first time) their mean.
  std::array<double, kMaxDrawingThreads> cost{};
  double known = 0, sum = 0;
  if (parts_ == parts) {
    for (size_t k = 0; k < static_cast<size_t>(parts); ++k) {
      if (estimate_[k] <= 0 || seconds_[k] <= 0) continue;
      cost[k] = seconds_[k] / static_cast<double>(estimate_[k]);
      sum += cost[k];
      known += 1;
    }
  }
  const double mean = known > 0 ? sum / known : 1.0;
  for (size_t k = 0; k < static_cast<size_t>(parts); ++k)
    if (cost[k] <= 0) cost[k] = mean;
  // Each row's work at the cost of the part it was in.
  std::array<double, kPictureSize + 1> weighted{};
  size_t old_part = 0;
  for (size_t y = 0; y < kPictureSize; ++y) {
    while (parts_ == parts && old_part + 1 < static_cast<size_t>(parts) &&
           static_cast<int32_t>(y) >= split_[old_part + 1])
      ++old_part;
    weighted[y + 1] = weighted[y] + static_cast<double>(before_[y + 1] - before_[y]) * cost[old_part];
  }
  split_[0] = 0;
  size_t y = 0;
  for (int k = 1; k < parts; ++k) {
    const double share = weighted[kPictureSize] * k / parts;
    while (y < kPictureSize && weighted[y] < share) ++y;
    split_[static_cast<size_t>(k)] = static_cast<int32_t>(y);
  }
  split_[static_cast<size_t>(parts)] = kPictureSize;
  for (size_t k = 0; k < static_cast<size_t>(parts); ++k) {
    estimate_[k] = before_[static_cast<size_t>(split_[k + 1])] - before_[static_cast<size_t>(split_[k])];
    seconds_[k] = 0;
  }
  parts_ = parts;
}

namespace {

// One batch drawn by rows: its polygons, then (when given) the wall.
struct Drawing {
  const Canvas* canvas;
  PolygonPlan* plan;
  const PolygonSource* polygons;
  const WallTiles* wall = nullptr;  // drawn row by row after the polygons
  const TwoLevelTexels* prepared = nullptr;
  int finders = 1;

  void draw_rows(RowRange rows) const {
    Polygon p;
    for (int32_t i = 0; i < polygons->count; ++i) {
      if (!plan->crosses(i, rows)) continue;
      polygons->make(polygons->context, i, p);
      draw_polygon_rows(*canvas, p, rows);
    }
    if (wall != nullptr) draw_wall_rows(*canvas, *wall, prepared, rows);
  }
  static void find_part(const void* context, int part) {
    const Drawing& d = *static_cast<const Drawing*>(context);
    const int32_t count = d.polygons->count;
    const auto slice = [&](int k) { return static_cast<int32_t>(int64_t{count} * k / d.finders); };
    d.plan->find_rows(*d.polygons, slice(part), slice(part + 1), part);
  }
  static void draw_part(const void* context, int part) {
    const Drawing& d = *static_cast<const Drawing*>(context);
    const auto start = std::chrono::steady_clock::now();
    const auto& split = d.plan->split();
    d.draw_rows(RowRange{split[static_cast<size_t>(part)], split[static_cast<size_t>(part) + 1]});
    d.plan->record_time(part, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
};

void fill_in_turn(const Canvas& canvas, const PolygonSource& polygons) {
  Polygon p;
  for (int32_t i = 0; i < polygons.count; ++i) {
    polygons.make(polygons.context, i, p);
    fill_polygon(canvas, p);
  }
}

// Draws the batch with its rows shared among the threads, when that is
// worth it and safe; false when nothing was drawn.
bool draw_shared(Drawing& d, int64_t extra_per_row) {
  g_last_parts = 1;
  const int threads = drawing_threads();
  if (threads == 1 || !d.plan->start(d.polygons->count)) return false;
  d.finders = d.polygons->count >= kPolygonsWorthSharing ? threads : 1;
  if (d.finders == 1)
    d.plan->find_rows(*d.polygons, 0, d.polygons->count, 0);
  else
    run_drawing_parts(d.finders, &Drawing::find_part, &d);
  d.plan->sum_tallies(d.finders, extra_per_row);
  if (!d.plan->worth_sharing()) {
    d.draw_rows(kAllRows);
    return true;
  }
  d.plan->make_split(threads);
  g_last_parts = threads;
  run_drawing_parts(threads, &Drawing::draw_part, &d);
  return true;
}

}  // namespace

void fill_polygons(const Canvas& canvas, const PolygonSource& polygons) {
  static PolygonPlan plan;
  Drawing d{&canvas, &plan, &polygons};
  if (!draw_shared(d, 0)) fill_in_turn(canvas, polygons);
}

void draw_wall_under_marks(const Canvas& canvas, const PolygonSource& marks, const WallTiles& wall) {
  static PolygonPlan plan;
  // The tile's texels in both shades, looked up once for all tiles and
  // kept from frame to frame while the shades, texture and shade table stay.
  static TwoLevelTexels tile;
  const Polygon& t = wall.tile;
  prepare_two_level_texels(canvas, tile, t.shades, t.texcoords[1], t.texcoords[2], wall.pitch, wall.pitch);
  Drawing d{&canvas, &plan, &marks};
  if (wall_drawn_by_rows(wall, &tile)) {
    d.wall = &wall;
    d.prepared = &tile;
    if (draw_shared(d, kWallRowWork)) return;
  }
  fill_in_turn(canvas, marks);
  draw_wall(canvas, wall, &tile);
}

}  // namespace torus
