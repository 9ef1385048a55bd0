// Many polygons of one picture filled together, the rows of the picture
// shared out among the drawing threads: each row is drawn by one thread,
// polygon after polygon in their order, so the picture is that of calling
// fill_polygon for each in turn, however the rows are shared.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <optional>
#include <utility>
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
  // Adds up the tallies of the first finders parts.
  void sum_tallies(int finders);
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
// drew rows[k]..rows[k + 1] - 1 on drawing thread k + offset (offset 1: on
// the helpers while the caller went on). One part and no offset: all rows
// on the calling thread.
struct BatchSplit {
  int parts = 1;
  int offset = 0;
  std::array<int32_t, kMaxDrawingThreads + 1> rows{0, kPictureSize};
};
BatchSplit& last_batch_split();

// A copy of what work handed to the helpers reads, kept until that work
// is done.
template <typename T>
class KeptWhileDrawn {
 public:
  // The new copy, once the work that read the last one is done.
  T& keep(T value) {
    if (value_ && !drawing_finished(ticket_)) wait_for_drawing();
    return value_.emplace(std::move(value));
  }
  void handed_out(uint32_t ticket) { ticket_ = ticket; }

 private:
  std::optional<T> value_;
  uint32_t ticket_ = 0;
};

// Runs draw(rows) for the rows as the last batch shared them, each part on
// the thread that drew those rows then, which holds them in its cache.
// After a batch drawn in the background, draw is copied and runs there
// too, after it: the ticket of that work.
template <typename Draw>
std::optional<uint32_t> draw_rows_like_last_batch(const Draw& draw) {
  const BatchSplit& last = last_batch_split();
  if (last.parts <= 1 && last.offset == 0) {
    wait_for_drawing();
    draw(kAllRows);
    return std::nullopt;
  }
  struct Shared {
    Draw draw;
    BatchSplit split;
    static void part(const void* context, int k) {
      const Shared& s = *static_cast<const Shared*>(context);
      s.draw(RowRange{s.split.rows[static_cast<size_t>(k)], s.split.rows[static_cast<size_t>(k) + 1]});
    }
  };
  if (last.offset == 0) {
    const Shared shared{draw, last};
    run_drawing_parts(last.parts, &Shared::part, &shared);
    return std::nullopt;
  }
  static KeptWhileDrawn<Shared> kept;
  const uint32_t ticket = post_drawing_parts(last.parts, &Shared::part, &kept.keep(Shared{draw, last}));
  kept.handed_out(ticket);
  return ticket;
}

// Polygons of a batch at least this many are found on all threads.
constexpr int32_t kPolygonsWorthSharing = 256;

namespace batch_detail {

// One batch's polygons drawn by rows.
template <typename Make>
struct Drawing {
  PolygonPlan* plan;
  Make make;
  int32_t count;
  int finders;

  void draw_rows(RowRange rows) const {
    PolygonLists p;
    for (int32_t i = 0; i < count; ++i) {
      if (!plan->crosses(i, rows)) continue;
      make(i, p);
      draw_polygon_rows(p.x_offset, p.y_offset, p.points, p.shades, p.mapped ? &p.texcoords : nullptr, nullptr, rows);
    }
  }
  static void find_part(const void* context, int part) {
    const Drawing& d = *static_cast<const Drawing*>(context);
    const auto slice = [&d](int k) { return static_cast<int32_t>(int64_t{d.count} * k / d.finders); };
    d.plan->find_rows(slice(part), slice(part + 1), part, d.make);
  }
  static void draw_part(const void* context, int part) {
    const Drawing& d = *static_cast<const Drawing*>(context);
    const auto start = std::chrono::steady_clock::now();
    const auto& split = d.plan->split();
    d.draw_rows(RowRange{split[static_cast<size_t>(part)], split[static_cast<size_t>(part) + 1]});
    d.plan->record_time(part, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
};

// Finds the rows of the batch's polygons; false when each must be filled
// in turn (one drawing thread, or storage that might be refused), which
// it then does.
template <typename Make>
bool plan_batch(Drawing<Make>& d) {
  wait_for_drawing();
  last_batch_split() = BatchSplit{};
  if (drawing_threads() == 1 || !d.plan->start(d.count)) {
    PolygonLists lists;
    for (int32_t i = 0; i < d.count; ++i) {
      d.make(i, lists);
      fill_polygon(lists.x_offset, lists.y_offset, lists.points, lists.shades, lists.mapped ? &lists.texcoords : nullptr);
    }
    return false;
  }
  d.finders = d.count >= kPolygonsWorthSharing ? drawing_threads() : 1;
  if (d.finders == 1)
    d.plan->find_rows(0, d.count, 0, d.make);
  else
    run_drawing_parts(d.finders, &Drawing<Make>::find_part, &d);
  d.plan->sum_tallies(d.finders);
  return true;
}

// Draws a planned batch: on the calling thread when sharing is not worth
// it, else split among all threads or, behind, among the helpers only
// while the caller goes on (the ticket of that work).
template <typename Make>
std::optional<uint32_t> draw_planned(Drawing<Make>& d, bool behind) {
  if (!d.plan->worth_sharing()) {
    d.draw_rows(kAllRows);
    return std::nullopt;
  }
  const int parts = behind ? drawing_threads() - 1 : drawing_threads();
  d.plan->make_split(parts);
  last_batch_split() = BatchSplit{parts, behind ? 1 : 0, d.plan->split()};
  if (behind) return post_drawing_parts(parts, &Drawing<Make>::draw_part, &d);
  run_drawing_parts(parts, &Drawing<Make>::draw_part, &d);
  return std::nullopt;
}

}  // namespace batch_detail

// fill_polygon for polygons 0..count - 1 in turn, polygon i given by
// make(i, lists). make is called more than once for a polygon, from any
// drawing thread, and must give the same lists each time.
template <typename Make>
void fill_polygons(PolygonPlan& plan, int32_t count, const Make& make) {
  batch_detail::Drawing<Make> d{&plan, make, count, 1};
  if (batch_detail::plan_batch(d)) batch_detail::draw_planned(d, false);
}

// fill_polygons whose pixels are drawn on the helpers while the caller goes
// on, when there are two or more and the work is worth it: make is copied and
// must refer only to what stays as it is until the drawing is done. The
// fillers wait for it before they draw; anything else that reads the
// picture waits for it first (wait_for_drawing, DrawingDone).
template <typename Make>
void fill_polygons_in_background(PolygonPlan& plan, int32_t count, const Make& make) {
  // A single helper would take longer over all the rows, most of them last
  // drawn by the other thread, than the two threads together.
  if (drawing_threads() < 3) return fill_polygons(plan, count, make);
  static KeptWhileDrawn<batch_detail::Drawing<Make>> kept;
  batch_detail::Drawing<Make>& d = kept.keep(batch_detail::Drawing<Make>{&plan, make, count, 1});
  if (!batch_detail::plan_batch(d)) return;
  if (const std::optional<uint32_t> ticket = batch_detail::draw_planned(d, true)) kept.handed_out(*ticket);
}

}  // namespace torus
