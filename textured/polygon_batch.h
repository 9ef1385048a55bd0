// Many polygons of one picture filled together, the rows of the picture
// shared out among the drawing threads: each row is drawn by one thread,
// polygon after polygon in their order, so the picture is that of calling
// fill_polygon for each in turn, however the rows are shared.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <vector>

#include "textured/drawing_threads.h"
#include "textured/fill_polygon.h"

namespace torus {

// The lists of one fill_polygon call.
struct PolygonLists {
  int64_t x_offset = 0, y_offset = 0;
  PointList points{};
  CornerShades shades{};
  TexCoordList texcoords{};
  bool mapped = false;  // false: no texture coordinates (fill_polygon's null)
};

// The rows each polygon of a batch fills, an estimate of the work in each
// row of the picture, and how long each thread's rows took last time: one
// per kind of batch, so that the split learns what its rows cost.
class PolygonPlan {
 public:
  // False when the working storage of some fill might be refused: then
  // each polygon is filled in turn, so that error 2 comes where it would.
  bool start(int32_t count);
  // Rows and work of polygons first..end - 1, counted in part's tally.
  template <typename Make>
  void find_rows(int32_t first, int32_t end, int part, const Make& make) {
    Tally& tally = tallies_[static_cast<size_t>(part)];
    tally.clear();
    PolygonLists lists;
    for (int32_t i = first; i < end; ++i) {
      make(i, lists);
      note_rows(i, lists, tally);
    }
  }
  bool crosses(int32_t index, RowRange rows) const {
    const Rows& r = rows_[static_cast<size_t>(index)];
    return r.first < rows.end && r.last >= rows.first;
  }
  // How many threads the work is worth, from the tallies of parts finders.
  int parts_worth(int finders);
  // Shares the rows among parts: about equal time by last time's costs.
  void make_split(int parts);
  // Part k draws rows split()[k]..split()[k + 1] - 1.
  const std::array<int32_t, kMaxDrawingThreads + 1>& split() const { return split_; }
  // How long part took for the rows split gave it.
  void record_time(int part, double seconds) { seconds_[static_cast<size_t>(part)] = seconds; }

 private:
  struct Rows {
    int32_t first, last;  // first > last: nothing to draw
  };
  // Work of the rows: set-up of the polygons that start there, and the
  // change of the per-row work from the row above.
  struct Tally {
    std::array<int64_t, kPictureSize + 1> once, per_row_change;
    void clear() {
      once.fill(0);
      per_row_change.fill(0);
    }
  };
  void note_rows(int32_t index, const PolygonLists& lists, Tally& tally);

  std::vector<Rows> rows_;
  std::array<Tally, kMaxDrawingThreads> tallies_{};
  std::array<int64_t, kPictureSize + 1> before_{};  // estimated work of the rows above each row
  // The last split and its time per unit of estimated work, part by part.
  int parts_ = 0;
  std::array<int32_t, kMaxDrawingThreads + 1> split_{};
  std::array<double, kMaxDrawingThreads> seconds_{};
  std::array<int64_t, kMaxDrawingThreads> estimate_{};
};

// How the rows of the picture were shared out in the last batch: part k
// drew rows[k]..rows[k + 1] - 1 on drawing thread k. One part: all rows on
// the calling thread.
struct BatchSplit {
  int parts = 1;
  std::array<int32_t, kMaxDrawingThreads + 1> rows{0, kPictureSize};
};
BatchSplit& last_batch_split();

// Runs draw(rows) for the rows as the last batch shared them, each part on
// the thread that drew those rows then, which holds them in its cache.
template <typename Draw>
void draw_rows_like_last_batch(const Draw& draw) {
  const BatchSplit& last = last_batch_split();
  if (last.parts <= 1) {
    draw(kAllRows);
    return;
  }
  struct Shared {
    const Draw& draw;
    const BatchSplit& split;
  } shared{draw, last};
  run_drawing_parts(
      last.parts,
      [](const void* context, int part) {
        const Shared& s = *static_cast<const Shared*>(context);
        s.draw(RowRange{s.split.rows[static_cast<size_t>(part)], s.split.rows[static_cast<size_t>(part) + 1]});
      },
      &shared);
}

// Polygons of a batch at least this many are found on all threads.
constexpr int32_t kPolygonsWorthSharing = 256;

// fill_polygon for polygons 0..count - 1 in turn, polygon i given by
// make(i, lists). make is called more than once for a polygon, from any
// drawing thread, and must give the same lists each time.
template <typename Make>
void fill_polygons(PolygonPlan& plan, int32_t count, const Make& make) {
  PolygonLists lists;
  last_batch_split() = BatchSplit{};
  if (drawing_threads() == 1 || !plan.start(count)) {
    for (int32_t i = 0; i < count; ++i) {
      make(i, lists);
      fill_polygon(lists.x_offset, lists.y_offset, lists.points, lists.shades, lists.mapped ? &lists.texcoords : nullptr);
    }
    return;
  }
  const auto draw_rows = [&plan, &make, count](RowRange rows) {
    PolygonLists p;
    for (int32_t i = 0; i < count; ++i) {
      if (!plan.crosses(i, rows)) continue;
      make(i, p);
      draw_polygon_rows(p.x_offset, p.y_offset, p.points, p.shades, p.mapped ? &p.texcoords : nullptr, nullptr, rows);
    }
  };
  using DrawRows = decltype(draw_rows);
  struct Shared {
    PolygonPlan& plan;
    const Make& make;
    const DrawRows& draw_rows;
    int32_t count;
    int parts;
  } shared{plan, make, draw_rows, count, 1};
  const int finders = count >= kPolygonsWorthSharing ? drawing_threads() : 1;
  if (finders == 1) {
    plan.find_rows(0, count, 0, make);
  } else {
    shared.parts = finders;
    run_drawing_parts(
        finders,
        [](const void* context, int part) {
          const Shared& s = *static_cast<const Shared*>(context);
          const auto slice = [&s](int k) { return static_cast<int32_t>(int64_t{s.count} * k / s.parts); };
          s.plan.find_rows(slice(part), slice(part + 1), part, s.make);
        },
        &shared);
  }
  shared.parts = plan.parts_worth(finders);
  if (shared.parts == 1) {
    draw_rows(kAllRows);
    return;
  }
  plan.make_split(shared.parts);
  last_batch_split().parts = shared.parts;
  last_batch_split().rows = plan.split();
  run_drawing_parts(
      shared.parts,
      [](const void* context, int part) {
        const Shared& s = *static_cast<const Shared*>(context);
        const auto start = std::chrono::steady_clock::now();
        const auto& split = s.plan.split();
        s.draw_rows(RowRange{split[static_cast<size_t>(part)], split[static_cast<size_t>(part) + 1]});
        s.plan.record_time(part, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
      },
      &shared);
}

}  // namespace torus
