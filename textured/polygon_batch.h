// Fast path of fill_batch.h: the rows of the picture shared out among the
// drawing threads. Each row is drawn by one thread, polygon after polygon
// in their order, so the picture is that of one fill after another however
// the rows are shared. Reference: reference_fill.cpp, one polygon after
// another.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "textured/drawing_threads.h"
#include "textured/fill_batch.h"

namespace torus {

// The rows each polygon of a batch fills, an estimate of the work in each
// row of the picture, and how long each thread's rows took last time: one
// per kind of batch, so that the split learns what its rows cost.
class PolygonPlan {
 public:
  // False when the working storage of some fill might be refused: then
  // each polygon is filled in turn, so that error 2 comes where it would.
  bool start(int32_t count);
  // Rows and work of polygons first..end - 1, counted in part's tally.
  void find_rows(const PolygonSource& polygons, int32_t first, int32_t end, int part);
  bool crosses(int32_t index, RowRange rows) const {
    const Rows& r = rows_[static_cast<size_t>(index)];
    return r.first < rows.end && r.last >= rows.first;
  }
  // Adds up the tallies of the first finders parts, and per_row in every row.
  void sum_tallies(int finders, int64_t per_row = 0);
  // Whether the work summed is worth sharing among the threads.
  bool worth_sharing() const;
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
  void note_rows(int32_t index, const Polygon& polygon, Tally& tally);

  std::vector<Rows> rows_;
  std::array<Tally, kMaxDrawingThreads> tallies_{};
  std::array<int64_t, kPictureSize + 1> before_{};  // estimated work of the rows above each row
  // The last split and its time per unit of estimated work, part by part.
  int parts_ = 0;
  std::array<int32_t, kMaxDrawingThreads + 1> split_{};
  std::array<double, kMaxDrawingThreads> seconds_{};
  std::array<int64_t, kMaxDrawingThreads> estimate_{};
};

// Polygons of a batch at least this many are found on all threads.
constexpr int32_t kPolygonsWorthSharing = 256;

// How many parts the last batch's rows were shared into (1: all on the
// calling thread), for tests.
int last_batch_parts();

}  // namespace torus
