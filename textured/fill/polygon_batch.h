// Fast path of fill_batch.h: the rows of the picture shared out among the
// drawing threads. Each row is drawn by one thread, polygon after polygon
// in their order, so the picture is that of one fill after another however
// the rows are shared. Reference: reference_fill.cpp, one polygon after
// another.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "textured/fill/drawing_threads.h"
#include "textured/fill/fill_batch.h"

namespace torus {

// The rows each polygon of a batch fills and an estimate of the work in
// each row of the picture, and from that the batch's pieces: runs of rows
// of about equal work, handed to the drawing threads as they come free.
// One per kind of batch, kept from call to call for its storage.
class PolygonPlan {
 public:
  // False when the working storage of some fill might be refused: then
  // each polygon is filled in turn, so that a refusal comes where it would.
  bool start(const Canvas& canvas, int32_t count);
  // Rows and work of polygons first..end - 1, counted in tally k.
  void find_rows(const PolygonSource& polygons, int32_t first, int32_t end, int k);
  bool crosses(int32_t index, RowRange rows) const {
    const Rows& r = rows_[static_cast<size_t>(index)];
    return r.first < rows.end && r.last >= rows.first;
  }
  // Adds up the first tallies tallies, and per_row in every row.
  void sum_tallies(int tallies, int64_t per_row = 0);
  // Whether the work summed is worth sharing among the threads.
  bool worth_sharing() const;
  // The work summed, in the units of the estimate.
  int64_t work() const;
  // Cuts the rows into count pieces (at most kMaxPieces) of about equal
  // work, top to bottom, and lists the polygons that cross each.
  void make_pieces(int count);
  int pieces() const { return pieces_; }
  // Rows of piece k.
  RowRange piece(int k) const {
    return RowRange{cuts_[static_cast<size_t>(k)], cuts_[static_cast<size_t>(k) + 1]};
  }
  // The polygons that cross piece k, in their order.
  std::span<const int32_t> piece_polygons(int k) const {
    const auto from = static_cast<size_t>(listed_[static_cast<size_t>(k)]);
    const auto to = static_cast<size_t>(listed_[static_cast<size_t>(k) + 1]);
    return std::span<const int32_t>(crossing_).subspan(from, to - from);
  }
  static constexpr int kMaxPieces = 32;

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
  int pieces_ = 0;
  std::array<int32_t, kMaxPieces + 1> cuts_{};
  std::array<uint8_t, kPictureSize> piece_of_row_{};
  // Piece k's polygons are crossing_[listed_[k]..listed_[k + 1] - 1].
  std::array<int32_t, kMaxPieces + 1> listed_{};
  std::vector<int32_t> crossing_;
};

// How many threads the last batch's rows were shared among (1: all drawn
// on the calling thread), for tests.
int last_batch_threads();

}  // namespace torus
