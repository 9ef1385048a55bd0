#include "textured/fill/polygon_batch.h"

#include <algorithm>

#include "textured/fill/edge_walk.h"
#include "textured/fill/storage.h"
#include "textured/fill/fill_polygon.h"
#include "textured/fill/fill_rows.h"
#include "textured/fill/wall.h"

namespace torus {
namespace {

// Rough costs, in one unit: a polygon's set-up, each row it fills, and a
// pixel of a span (texture and shade lookups; a flat row is stored in
// blocks, nearly whatever its length).
constexpr int32_t kSetUpWork = 200, kRowWork = 20, kShadedPixelWork = 2, kFlatBlockPixels = 16;
// A wall row drawn from prepared texels: 480 pixels selected in blocks.
constexpr int64_t kWallRowWork = kRowWork + kPictureSize / 4;
// Less work than this (a few tens of microseconds) is drawn on the calling
// thread: sharing it would cost more than it saves.
constexpr int64_t kWorkWorthSharing = 60000;
// With the count of threads chosen here (not asked for), a frame is shared
// only when the last one had this much work, and a batch outside a frame
// only when it has. Below, the wakes cost more CPU time than the helpers
// save: the textured viewer's default view (about 400 000 with its wall)
// is drawn on one thread, the finest mesh (1 200 000 to 1 800 000) on all.
constexpr int64_t kFrameWorkWorthSharing = 700000;

int g_last_threads = 1;
BatchWatcher g_watcher = nullptr;

// The frame being drawn, between begin_frame and end_frame.
struct Frame {
  bool open = false;
  bool shared = false;   // its batches may be shared
  int64_t work = 0;      // estimated so far
  int64_t last_work = 0;  // of the last frame
  int32_t shared_batches = 0, last_shared_batches = 0;  // handed out so far; in the last frame
  bool counting = false;  // its work is estimated while drawn on one thread
  uint32_t number = 0;
};
// A frame drawn on one thread has its work estimated only now and then: it
// costs a few percent of a small frame, and the work changes slowly.
constexpr uint32_t kFramesPerCount = 8;
Frame g_frame;

// Pieces per drawing thread: enough that a helper that wakes late, or a
// core that runs slower, leaves no thread waiting long for the last one;
// few, since a polygon that crosses a cut is set up once more.
constexpr int kPiecesPerThread = 2;

}  // namespace

int last_batch_threads() {
  return g_last_threads;
}

bool PolygonPlan::start(const Canvas& canvas, int32_t count) {
  rows_.resize(static_cast<size_t>(std::max(count, 0)));
  // Storage for the tallest polygon fits: every fill's does.
  return storage_surely_fits(canvas, kPictureSize, kPoolBytes);
}

void PolygonPlan::find_rows(const PolygonSource& polygons, int32_t first, int32_t end, int k) {
  Tally& tally = tallies_[static_cast<size_t>(k)];
  tally.clear();
  Polygon p;
  for (int32_t i = first; i < end; ++i) {
    polygons.make(polygons.context, i, p);
    note_rows(i, p, tally);
  }
}

namespace {

// Estimated work of each row a polygon fills.
int32_t row_work(const Polygon& p) {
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
  return kRowWork + (flat ? pixels / kFlatBlockPixels : pixels * kShadedPixelWork);
}

}  // namespace

void PolygonPlan::note_rows(int32_t index, const Polygon& p, Tally& tally) {
  Rows& r = rows_[static_cast<size_t>(index)];
  const PolygonRows rows = polygon_rows(p.y_offset, p.points);
  if (rows.empty()) {
    r = Rows{0, -1};
    return;
  }
  r = Rows{static_cast<int32_t>(rows.first), static_cast<int32_t>(rows.last)};
  const int32_t per_row = row_work(p);
  tally.once[static_cast<size_t>(r.first)] += kSetUpWork;
  tally.per_row_change[static_cast<size_t>(r.first)] += per_row;
  tally.per_row_change[static_cast<size_t>(r.last) + 1] -= per_row;
}

void PolygonPlan::sum_tallies(int tallies, int64_t extra_per_row) {
  int64_t per_row = 0;
  for (size_t y = 0; y < kPictureSize; ++y) {
    int64_t work = extra_per_row;
    for (size_t k = 0; k < static_cast<size_t>(tallies); ++k) {
      per_row += tallies_[k].per_row_change[y];
      work += tallies_[k].once[y];
    }
    before_[y + 1] = before_[y] + work + per_row;
  }
}

bool PolygonPlan::worth_sharing() const {
  return before_[kPictureSize] >= kWorkWorthSharing;
}

int64_t PolygonPlan::work() const {
  return before_[kPictureSize];
}

void PolygonPlan::make_pieces(int count) {
  pieces_ = std::clamp(count, 1, kMaxPieces);
  const int64_t total = before_[kPictureSize];
  cuts_[0] = 0;
  size_t y = 0;
  for (int k = 1; k < pieces_; ++k) {
    const int64_t share = total / pieces_ * k + total % pieces_ * k / pieces_;
    while (y < kPictureSize && before_[y] < share) ++y;
    cuts_[static_cast<size_t>(k)] = static_cast<int32_t>(y);
  }
  cuts_[static_cast<size_t>(pieces_)] = kPictureSize;
  for (size_t k = 0; k < static_cast<size_t>(pieces_); ++k)
    std::fill(piece_of_row_.begin() + cuts_[k], piece_of_row_.begin() + cuts_[k + 1], static_cast<uint8_t>(k));
  // Each polygon listed under every piece it crosses: counted, then placed.
  std::array<int32_t, kMaxPieces + 1> next{};
  for (const Rows& r : rows_) {
    if (r.first > r.last) continue;
    for (size_t k = piece_of_row_[static_cast<size_t>(r.first)]; k <= piece_of_row_[static_cast<size_t>(r.last)]; ++k)
      ++next[k + 1];
  }
  for (size_t k = 0; k < static_cast<size_t>(pieces_); ++k) next[k + 1] += next[k];
  listed_ = next;
  crossing_.resize(static_cast<size_t>(next[static_cast<size_t>(pieces_)]));
  for (size_t i = 0; i < rows_.size(); ++i) {
    const Rows& r = rows_[i];
    if (r.first > r.last) continue;
    for (size_t k = piece_of_row_[static_cast<size_t>(r.first)]; k <= piece_of_row_[static_cast<size_t>(r.last)]; ++k)
      crossing_[static_cast<size_t>(next[k]++)] = static_cast<int32_t>(i);
  }
}

namespace {

// One batch drawn by rows: its polygons, then (when given) the wall.
struct Drawing {
  const Canvas* canvas;
  PolygonPlan* plan;
  const PolygonSource* polygons;
  RowFiller filler;
  const WallTiles* wall = nullptr;  // drawn row by row after the polygons
  const TwoLevelTexels* prepared = nullptr;

  void draw_rows(RowRange rows) const {
    Polygon p;
    for (int32_t i = 0; i < polygons->count; ++i) {
      if (!plan->crosses(i, rows)) continue;
      polygons->make(polygons->context, i, p);
      filler(*canvas, p, rows, false);
    }
    if (wall != nullptr) draw_wall_rows(*canvas, *wall, prepared, rows);
  }
  static void draw_piece(const void* context, int k) {
    const Drawing& d = *static_cast<const Drawing*>(context);
    const RowRange rows = d.plan->piece(k);
    Polygon p;
    for (const int32_t i : d.plan->piece_polygons(k)) {
      d.polygons->make(d.polygons->context, i, p);
      d.filler(*d.canvas, p, rows, false);
    }
    if (d.wall != nullptr) draw_wall_rows(*d.canvas, *d.wall, d.prepared, rows);
  }
};

// Whether the frame's work is estimated while it is drawn on one thread,
// for the next frame's choice.
bool counting_frame_work() {
  return g_frame.open && g_frame.counting;
}

// The work of a batch as PolygonPlan estimates it, without its rows kept.
int64_t estimated_work(const PolygonSource& polygons) {
  int64_t work = 0;
  Polygon p;
  for (int32_t i = 0; i < polygons.count; ++i) {
    polygons.make(polygons.context, i, p);
    const PolygonRows rows = polygon_rows(p.y_offset, p.points);
    if (!rows.empty()) work += kSetUpWork + (rows.last - rows.first + 1) * int64_t{row_work(p)};
  }
  return work;
}

void fill_in_turn(const Canvas& canvas, const PolygonSource& polygons, RowFiller filler) {
  // When the tallest polygon's storage with the largest pool surely fits,
  // every fill's does and leaves no trace: it need not be taken each time
  // (nothing of the storage changes during the batch).
  const bool all_fit = storage_surely_fits(canvas, kPictureSize, kPoolBytes);
  if (counting_frame_work()) g_frame.work += estimated_work(polygons);
  Polygon p;
  for (int32_t i = 0; i < polygons.count; ++i) {
    polygons.make(polygons.context, i, p);
    filler(canvas, p, kAllRows, !all_fit || p.pool_bytes > kPoolBytes);
  }
}

// Whether a batch may be shared before its work is known: in a frame the
// last frame's work decides, outside one (or with a count asked for) the
// batch's own.
bool may_share() {
  if (drawing_threads() == 1) return false;
  return !g_frame.open || g_frame.shared || drawing_threads_asked_for();
}

// Whether a batch of this much work is shared.
bool worth_sharing(const PolygonPlan& plan) {
  if (!plan.worth_sharing()) return false;
  return g_frame.open || drawing_threads_asked_for() || plan.work() >= kFrameWorkWorthSharing;
}

// Draws the batch with its rows shared among the threads, when that is
// worth it and safe; false when nothing was drawn.
bool draw_shared(Drawing& d, int64_t extra_per_row) {
  g_last_threads = 1;
  const int threads = drawing_threads();
  if (!may_share() || !d.plan->start(*d.canvas, d.polygons->count)) return false;
  // The rows are found here: handing that out as well costs the helpers a
  // second wait in each batch, more CPU time than it saves.
  d.plan->find_rows(*d.polygons, 0, d.polygons->count, 0);
  d.plan->sum_tallies(1, extra_per_row);
  g_frame.work += d.plan->work();
  if (!worth_sharing(*d.plan)) {
    d.draw_rows(kAllRows);
    return true;
  }
  d.plan->make_pieces(threads * kPiecesPerThread);
  g_last_threads = threads;
  // After what was the last frame's last shared batch the helpers sleep at
  // once rather than spin for a batch that most likely will not come.
  if (g_frame.open && ++g_frame.shared_batches >= g_frame.last_shared_batches) end_drawing_frame();
  run_drawing_pieces(d.plan->pieces(), &Drawing::draw_piece, &d);
  return true;
}

}  // namespace

void watch_batches(BatchWatcher watcher) {
  g_watcher = watcher;
}

void begin_frame() {
  g_frame.open = true;
  g_frame.work = 0;
  g_frame.shared_batches = 0;
  g_frame.shared = drawing_threads() > 1 && (drawing_threads_asked_for() || g_frame.last_work >= kFrameWorkWorthSharing);
  g_frame.counting = !g_frame.shared && drawing_threads() > 1 && ++g_frame.number % kFramesPerCount == 0;
  if (g_frame.shared) begin_drawing_frame();
}

void end_frame() {
  if (!g_frame.open) return;
  g_frame.open = false;
  if (g_frame.shared || g_frame.counting) g_frame.last_work = g_frame.work;
  g_frame.last_shared_batches = g_frame.shared_batches;
  end_drawing_frame();
}

void fill_polygons(const Canvas& canvas, const PolygonSource& polygons, RowFiller filler) {
  if (g_watcher != nullptr) g_watcher(canvas, polygons, filler, nullptr);
  static PolygonPlan plan;
  Drawing d{&canvas, &plan, &polygons, filler};
  if (!draw_shared(d, 0)) fill_in_turn(canvas, polygons, filler);
}

void draw_wall_under_marks(const Canvas& canvas, const PolygonSource& marks, const WallTiles& wall) {
  if (g_watcher != nullptr) g_watcher(canvas, marks, textured_rows, &wall);
  static PolygonPlan plan;
  // The tile's texels in both shades, looked up once for all tiles and
  // kept from frame to frame while the shades, texture and shade table stay.
  static TwoLevelTexels tile;
  const Polygon& t = wall.tile;
  prepare_two_level_texels(canvas, tile, t.shades, t.texcoords[1], t.texcoords[2], wall.pitch, wall.pitch);
  Drawing d{&canvas, &plan, &marks, textured_rows};
  if (wall_drawn_by_rows(canvas, wall, &tile)) {
    d.wall = &wall;
    d.prepared = &tile;
    if (draw_shared(d, kWallRowWork)) return;
  }
  fill_in_turn(canvas, marks, textured_rows);
  if (counting_frame_work()) g_frame.work += kPictureSize * kWallRowWork;
  draw_wall(canvas, wall, &tile);
}

}  // namespace torus
