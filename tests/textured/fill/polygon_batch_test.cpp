// Polygons filled together with the rows shared among threads: the picture
// of one reference fill after another, however the rows are split and
// however many threads draw; the pieces share the work evenly; a stack
// near its limit takes it polygon by polygon.
#include "textured/fill/polygon_batch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "tests/textured/fill/plain_canvas.h"
#include "textured/fill/reference_fill.h"

namespace torus::testing {
namespace {

int pick(std::mt19937& rng, int lo, int hi) {
  return std::uniform_int_distribution<int>(lo, hi)(rng);
}

// Polygons of every mode and size: torus-face sized ones, large ones partly
// off every side, crossed ones, and a few far out of any 32-bit range.
std::vector<Polygon> random_polygons(int count, uint32_t seed) {
  std::mt19937 rng(seed);
  std::vector<Polygon> out(static_cast<size_t>(count));
  for (Polygon& p : out) {
    p.x_offset = 240;
    p.y_offset = 240;
    p.points[0] = pick(rng, 0, 5) == 0 ? 3 : 4;
    const int kind = pick(rng, 0, 9);
    const int reach = kind < 6 ? 8 : 400;
    const int cx = pick(rng, -260, 260), cy = pick(rng, -260, 260);
    for (int k = 1; k <= 7; k += 2) {
      p.points[static_cast<size_t>(k)] = cx + pick(rng, -reach, reach);
      p.points[static_cast<size_t>(k) + 1] = cy + pick(rng, -reach, reach);
      p.texcoords[static_cast<size_t>(k)] = pick(rng, 0, 639);
      p.texcoords[static_cast<size_t>(k) + 1] = pick(rng, 0, 479);
    }
    if (kind == 9) p.points[2] = int64_t{1} << pick(rng, 33, 62);
    switch (pick(rng, 0, 5)) {
      case 0:
        p.shades = {255, 255, 255, 255};
        break;
      case 1:
        p.shades = {pick(rng, 0, 189), pick(rng, 0, 189), -1, 0};
        break;
      default:
        p.shades = {pick(rng, 0, 189), pick(rng, 0, 189), pick(rng, 0, 189), pick(rng, 0, 189)};
    }
    const bool mapped = pick(rng, 0, 7) != 0;
    p = textured_polygon(p.x_offset, p.y_offset, p.points, p.shades, mapped ? &p.texcoords : nullptr);
    if (pick(rng, 0, 5) == 0) p.kind = SpanKind::kOneShade;
  }
  return out;
}

constexpr CornerShades kMarks{255, 255, 255, 255};

void clear_with_marks() {
  clear_picture();
  std::fill_n(pictures().render_buffer + 100 * kPictureSize, 200 * kPictureSize, uint8_t{255});
}

// The picture of reference_fill for each polygon in turn, over shadow marks.
std::vector<uint8_t> one_after_another(const std::vector<Polygon>& polygons) {
  clear_with_marks();
  for (const Polygon& p : polygons) reference_fill(canvas(), p);
  return picture_copy();
}

void prepare_tables() {
  fill_pattern_texture();
  fill_shade_table(pattern_shade);
}

// Rows split anywhere (empty ranges, single rows, ranges drawn bottom part
// first) give the picture of the whole fills.
TEST(PolygonBatch, RowRangesDrawTheRowsOfTheWholeFills) {
  reset_pictures();
  prepare_tables();
  std::mt19937 rng(99);
  for (int round = 0; round < 30; ++round) {
    const std::vector<Polygon> polygons = random_polygons(60, static_cast<uint32_t>(round));
    const std::vector<uint8_t> expected = one_after_another(polygons);
    std::vector<int32_t> cuts{0, kPictureSize};
    for (int k = pick(rng, 0, 6); k > 0; --k) cuts.push_back(pick(rng, 0, kPictureSize));
    std::sort(cuts.begin(), cuts.end());
    std::vector<RowRange> ranges;
    for (size_t k = 0; k + 1 < cuts.size(); ++k) ranges.push_back(RowRange{cuts[k], cuts[k + 1]});
    std::shuffle(ranges.begin(), ranges.end(), rng);
    clear_with_marks();
    for (const RowRange& rows : ranges)
      for (const Polygon& p : polygons) draw_polygon_rows(canvas(), p, rows);
    const std::vector<uint8_t> got = picture_copy();
    const auto diff = std::mismatch(got.begin(), got.end(), expected.begin());
    ASSERT_TRUE(diff.first == got.end()) << "round " << round << ": pixel ("
                                         << (diff.first - got.begin()) % kPictureSize << ", "
                                         << (diff.first - got.begin()) / kPictureSize << ")";
  }
}

// Batches large enough to be shared among the threads, several in a row so
// that the split moves as it learns, with every count of threads: the
// picture of one fill after another. The wall under marks is that of the
// marks, then one fill per tile.
TEST(PolygonBatch, FillsThePictureOfOneFillAfterAnother) {
  reset_pictures();
  prepare_tables();
  const CornerShades wall{150, 40, -1, 0};
  const PointList tile{4, 0, 0, 63, 0, 63, 64, 0, 64};
  const TexCoordList tile_texels{0, 0, 378, 63, 378, 63, 442, 0, 442};
  const WallTiles tiles = wall_tiles(8, 8, 64, tile, wall, &tile_texels);
  for (int round = 0; round < 8; ++round) {
    set_drawing_threads(1 + round % kMaxDrawingThreads);
    std::vector<Polygon> polygons = random_polygons(3000, 1000 + static_cast<uint32_t>(round));
    const std::vector<uint8_t> expected = one_after_another(polygons);
    const auto make = [&polygons](int32_t i, Polygon& p) { p = polygons[static_cast<size_t>(i)]; };
    const auto count = static_cast<int32_t>(polygons.size());
    clear_with_marks();
    fill_polygons(canvas(), polygon_source(count, make), textured_rows);
    ASSERT_TRUE(picture_copy() == expected) << "round " << round << ", " << drawing_threads() << " threads";
    EXPECT_EQ(drawing_threads(), last_batch_threads());
    // The marks of the batch, then the wall over them.
    for (Polygon& p : polygons)
      if (p.kind != SpanKind::kFlat) p = textured_polygon(p.x_offset, p.y_offset, p.points, {255, 255, 255, 255}, nullptr);
    one_after_another(polygons);
    for (int32_t b = 0; b < 8; ++b)
      for (int32_t a = 0; a < 8; ++a) {
        Polygon t = tiles.tile;
        t.x_offset = a * 64;
        t.y_offset = b * 64;
        reference_fill(canvas(), t);
      }
    const std::vector<uint8_t> expected_wall = picture_copy();
    clear_with_marks();
    draw_wall_under_marks(canvas(), polygon_source(count, make), tiles);
    ASSERT_TRUE(picture_copy() == expected_wall) << "round " << round << ", " << drawing_threads() << " threads";
  }
  set_drawing_threads(0);
}

// With the count chosen here, a frame is shared when the last frame whose
// work was estimated had work enough to pay for the threads: frames after
// an empty one are drawn on one thread until one of them is estimated, the
// next ones on all; the pictures are those of one fill after another
// either way.
TEST(PolygonBatch, AFrameIsSharedWhenTheLastOneHadWorkEnough) {
  set_drawing_threads(0);
  if (drawing_threads_asked_for() || drawing_threads() == 1) GTEST_SKIP() << "the count is asked for, or one";
  reset_pictures();
  prepare_tables();
  const std::vector<Polygon> many = random_polygons(3000, 77), none;
  const std::vector<uint8_t> expected = one_after_another(many);
  const auto draw_frame = [](const std::vector<Polygon>& polygons) {
    const auto make = [&polygons](int32_t i, Polygon& p) { p = polygons[static_cast<size_t>(i)]; };
    clear_with_marks();
    begin_frame();
    fill_polygons(canvas(), polygon_source(static_cast<int32_t>(polygons.size()), make), textured_rows);
    end_frame();
    return last_batch_threads();
  };
  for (int round = 0; round < 2; ++round) {
    // Shared frames are always estimated: one empty frame is enough.
    draw_frame(none);
    int alone = 0;
    while (draw_frame(many) == 1) {
      ASSERT_TRUE(picture_copy() == expected);
      ASSERT_LT(++alone, 9) << "never shared";
    }
    EXPECT_GE(alone, 1) << "shared right after an empty frame";
    ASSERT_TRUE(picture_copy() == expected);
    EXPECT_EQ(drawing_threads(), draw_frame(many));
    ASSERT_TRUE(picture_copy() == expected);
  }
}

// Pieces cover the picture top to bottom, each with about the same work.
TEST(PolygonPlan, PiecesShareTheWorkEvenly) {
  reset_pictures();
  // Equal one-row polygons on rows 0..119 only, one on each row.
  std::vector<Polygon> polygons(120);
  for (int32_t y = 0; y < 120; ++y) {
    Polygon& p = polygons[static_cast<size_t>(y)];
    p.kind = SpanKind::kFlat;
    p.points = {4, 10, y, 20, y, 20, y, 10, y};
    p.shades = {5, 5, 5, 5};
  }
  PolygonPlan plan;
  ASSERT_TRUE(plan.start(canvas(), 120));
  const auto make = [&](int32_t i, Polygon& p) { p = polygons[static_cast<size_t>(i)]; };
  plan.find_rows(polygon_source(120, make), 0, 120, 0);
  plan.sum_tallies(1);
  for (int count : {1, 2, 4, 7, PolygonPlan::kMaxPieces, 1000}) {
    plan.make_pieces(count);
    const int n = std::min(count, PolygonPlan::kMaxPieces);
    ASSERT_EQ(n, plan.pieces());
    EXPECT_EQ(0, plan.piece(0).first);
    EXPECT_EQ(kPictureSize, plan.piece(n - 1).end);
    for (int k = 0; k + 1 < n; ++k) EXPECT_EQ(plan.piece(k).end, plan.piece(k + 1).first);
    if (n == 4) {  // all the work lies in rows 0..119
      EXPECT_NEAR(30, plan.piece(1).first, 1);
      EXPECT_NEAR(60, plan.piece(2).first, 1);
      EXPECT_NEAR(90, plan.piece(3).first, 1);
    }
  }
}

// Near the storage's limit each polygon is filled in turn, taking its
// storage as one fill does: the polygon whose storage is refused is not
// drawn, those before and after it are, and the batch is not shared.
TEST(PolygonBatch, StorageNearItsLimitIsTakenPolygonByPolygon) {
  for (int threads : {1, kMaxDrawingThreads}) {
    set_drawing_threads(threads);
    reset_pictures();
    // A polygon of 21 rows fits, one of 201 does not.
    pictures().storage.capacity = kPoolBytes + 4 * 100;
    std::vector<Polygon> polygons(300);
    for (size_t i = 0; i < polygons.size(); ++i) {
      const int64_t bottom = i == 1 ? 200 : 20, x = static_cast<int64_t>(i % 40) * 10;
      polygons[i] = textured_polygon(0, 0, PointList{4, x, 0, x + 5, 0, x + 5, bottom, x, bottom}, kMarks, nullptr);
    }
    const auto make = [&](int32_t i, Polygon& p) { p = polygons[static_cast<size_t>(i)]; };
    fill_polygons(canvas(), polygon_source(static_cast<int32_t>(polygons.size()), make), textured_rows);
    EXPECT_EQ(1, last_batch_threads());
    // Only the tall one might not fit; it alone is taken, and refused.
    ASSERT_EQ(1u, pictures().storage.taken.size());
    EXPECT_EQ(4 * 201, pictures().storage.taken[0].row_head_bytes);
    EXPECT_EQ(255, pictures().render_buffer[10 * kPictureSize + 2]);  // drawn
    EXPECT_EQ(0, pictures().render_buffer[100 * kPictureSize + 12]);  // refused
    EXPECT_EQ(255, pictures().render_buffer[10 * kPictureSize + 22]);
  }
  set_drawing_threads(0);
}

}  // namespace
}  // namespace torus::testing
