#include "textured/polygon_batch.h"

#include <algorithm>

#include "textured/crossing_lists.h"

namespace torus {
namespace {

// Rough costs, in one unit: a polygon's set-up, each row it fills, and a
// pixel of a span (texture and shade lookups; a shadow mark's row is
// stored in blocks, nearly whatever its length). What a unit takes in each
// part of the picture is measured as it is drawn.
constexpr int32_t kSetUpWork = 200, kRowWork = 20, kShadedPixelWork = 2, kMarkBlockPixels = 16;
// Less work than this (a few tens of microseconds) is drawn on the calling
// thread: sharing it would cost more than it saves.
constexpr int64_t kWorkWorthSharing = 60000;

}  // namespace

bool PolygonPlan::start(int32_t count) {
  rows_.resize(static_cast<size_t>(std::max(count, 0)));
  // Storage for the tallest polygon fits: every fill's does.
  return storage_surely_fits(kPictureSize);
}

void PolygonPlan::note_rows(int32_t index, const PolygonLists& p, Tally& tally) {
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
  const bool marks = fill_mode(p.shades) == FillMode::kMark;
  const int32_t per_row = kRowWork + (marks ? pixels / kMarkBlockPixels : pixels * kShadedPixelWork);
  tally.once[static_cast<size_t>(r.first)] += kSetUpWork;
  tally.per_row_change[static_cast<size_t>(r.first)] += per_row;
  tally.per_row_change[static_cast<size_t>(r.last) + 1] -= per_row;
}

void PolygonPlan::sum_tallies(int finders) {
  int64_t per_row = 0;
  for (size_t y = 0; y < kPictureSize; ++y) {
    int64_t work = 0;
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

BatchSplit& last_batch_split() {
  static BatchSplit split;
  return split;
}

}  // namespace torus
