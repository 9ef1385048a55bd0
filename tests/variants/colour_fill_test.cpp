// The untextured fillers (kColour for the material viewer, kFlat for the
// light-button viewer and the pattern material) on plain buffers against
// the reference filler: random polygons partly off every side of the
// picture, small ones on shared rows and columns, batches on every count of
// threads, and absurd coordinates, which must draw safely; and the
// reference against the literal algorithms of these fillers.
#include "variants/untextured_fill.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <random>

#include "tests/textured/fill/plain_canvas.h"
#include "tests/variants/literal_colour_fillers.h"
#include "textured/fill/drawing_threads.h"
#include "textured/fill/fill_batch.h"
#include "textured/fill/polygon_batch.h"
#include "textured/fill/reference_fill.h"
#include "textured/fill/wide_spans.h"

namespace torus::testing {
namespace {

int pick(std::mt19937& rng, int lo, int hi) {
  return std::uniform_int_distribution<int>(lo, hi)(rng);
}

using CornerColours = CornerShades;

struct RandomPolygon {
  PointList points{};
  CornerColours colours{};
  int32_t x_offset = 0, y_offset = 0;
};

Polygon colour_polygon(int64_t x_offset, int64_t y_offset, const PointList& points,
                       const CornerColours& colours) {
  Polygon p;
  p.kind = SpanKind::kColour;
  p.x_offset = x_offset;
  p.y_offset = y_offset;
  p.points = points;
  p.shades = colours;
  return p;
}

Polygon flat_polygon(int64_t x_offset, int64_t y_offset, const PointList& points, int32_t colour) {
  Polygon p;
  p.kind = SpanKind::kFlat;
  p.x_offset = x_offset;
  p.y_offset = y_offset;
  p.points = points;
  p.shades = {colour, colour, colour, colour};
  p.pool_bytes = kFlatPoolBytes;
  return p;
}

// The polygon through the reference filler into picture.
void reference_into(std::vector<uint8_t>& picture, const Polygon& p) {
  Canvas c = canvas();
  c.picture = picture.data();
  reference_fill(c, p);
}

// The literal algorithm's points: n, then the corners.
std::vector<int32_t> literal_points(const PointList& points) {
  std::vector<int32_t> out;
  for (int64_t p : points) out.push_back(static_cast<int32_t>(p));
  return out;
}

::testing::AssertionResult same_picture(const std::vector<uint8_t>& got, const std::vector<uint8_t>& want,
                                        int polygon) {
  const auto diff = std::mismatch(got.begin(), got.end(), want.begin());
  if (diff.first == got.end()) return ::testing::AssertionSuccess();
  const auto at = diff.first - got.begin();
  return ::testing::AssertionFailure()
         << "polygon " << polygon << " differs first at pixel (" << at % kPictureSize << ", "
         << at / kPictureSize << "): " << int{*diff.first} << " for " << int{*diff.second};
}

CornerColours random_colours(std::mt19937& rng) {
  if (pick(rng, 0, 3) == 0) {  // the pattern material: one colour
    const int32_t c = pick(rng, 1, 63);
    return {c, c, c, c};
  }
  return {pick(rng, 64, 253), pick(rng, 64, 253), pick(rng, 64, 253), pick(rng, 64, 253)};
}

// Where random polygons lie: corner x and y, the offsets, and how often a
// polygon is a triangle (one in triangle_odds).
struct Spread {
  int x_lo, x_hi, y_lo, y_hi, offset_lo, offset_hi, triangle_odds;
};
constexpr Spread kAcrossTheEdges{-700, 1200, -300, 800, -100, 300, 4};
constexpr Spread kSmall{-6, 6, -6, 6, -4, 483, 5};  // the finest mesh's size, at the edges

RandomPolygon random_polygon(std::mt19937& rng, const Spread& spread) {
  RandomPolygon r;
  r.points[0] = pick(rng, 1, spread.triangle_odds) == 1 ? 3 : 4;
  for (int k = 1; k <= 7; k += 2) {
    r.points[static_cast<size_t>(k)] = pick(rng, spread.x_lo, spread.x_hi);
    r.points[static_cast<size_t>(k + 1)] = pick(rng, spread.y_lo, spread.y_hi);
  }
  r.colours = random_colours(rng);
  r.x_offset = pick(rng, spread.offset_lo, spread.offset_hi);
  r.y_offset = pick(rng, spread.offset_lo, spread.offset_hi);
  return r;
}

// A flat polygon inside the picture, where the light-button torus lies.
Polygon random_flat_inside(std::mt19937& rng) {
  PointList points{};
  points[0] = pick(rng, 0, 4) == 0 ? 3 : 4;
  const int reach = pick(rng, 0, 2) == 0 ? 479 : 12;
  const int cx = pick(rng, 0, 479), cy = pick(rng, 0, 479);
  for (int k = 1; k <= 7; k += 2) {
    points[static_cast<size_t>(k)] = std::clamp(cx + pick(rng, -reach, reach), 0, 479) - 240;
    points[static_cast<size_t>(k + 1)] = std::clamp(cy + pick(rng, -reach, reach), 0, 479) - 240;
  }
  return flat_polygon(240, 240, points, pick(rng, 0, 300));  // its low 8 bits are drawn
}

// count polygons from make(rng) through the filler and the reference
// filler, compared after each.
template <typename Make>
void expect_reference_pixels(int count, uint32_t seed, Make make) {
  reset_pictures();
  clear_picture(7);
  std::vector<uint8_t> reference = picture_copy();
  std::mt19937 rng(seed);
  for (int i = 0; i < count; ++i) {
    const Polygon p = make(rng);
    fill_untextured(canvas(), p);
    reference_into(reference, p);
    ASSERT_TRUE(same_picture(picture_copy(), reference, i));
  }
}

TEST(ColourSpans, DrawTheReferencePixels) {
  expect_reference_pixels(1500, 2024, [](std::mt19937& rng) {
    const RandomPolygon r = random_polygon(rng, kAcrossTheEdges);
    return colour_polygon(r.x_offset, r.y_offset, r.points, r.colours);
  });
}

TEST(ColourSpans, SmallPolygonsDrawTheReferencePixels) {
  expect_reference_pixels(3000, 99, [](std::mt19937& rng) {
    const RandomPolygon r = random_polygon(rng, kSmall);
    return colour_polygon(r.x_offset, r.y_offset, r.points, r.colours);
  });
}

TEST(FlatSpans, DrawTheReferencePixels) {
  expect_reference_pixels(3000, 31337, random_flat_inside);
  expect_reference_pixels(1500, 77, [](std::mt19937& rng) {
    const RandomPolygon r = random_polygon(rng, pick(rng, 0, 1) == 0 ? kAcrossTheEdges : kSmall);
    return flat_polygon(r.x_offset, r.y_offset, r.points, r.colours[0]);
  });
}

// A colour polygon inside the picture, of any width up to the picture's, its
// corners' colours anywhere in the palette (0 and 255 among them, the
// steepest steps) or all one.
Polygon random_colour_inside(std::mt19937& rng) {
  Polygon p = random_flat_inside(rng);
  p.kind = SpanKind::kColour;
  p.pool_bytes = kPoolBytes;
  const int ends = pick(rng, 0, 3);
  for (int32_t& c : p.shades) c = ends == 0 ? pick(rng, 0, 1) * 255 : pick(rng, 0, 255);
  if (ends == 1) p.shades = {p.shades[0], p.shades[0], p.shades[0], p.shades[0]};
  return p;
}

// Each span path that runs here (wide_spans.h) draws the reference's
// colour spans: inside polygons of every width, clipped ones, the finest
// mesh's.
TEST(ColourSpans, EverySpanPathDrawsTheReferencePixels) {
  const SpanPath chosen = span_path();
  for (const SpanPath path : {SpanPath::kScalar, SpanPath::kWide}) {
    if (!span_path_runs(path)) continue;
    set_span_path(path);
    SCOPED_TRACE(path == SpanPath::kWide ? "wide path" : "scalar path");
    expect_reference_pixels(1500, 4711, random_colour_inside);
    expect_reference_pixels(1500, 4712, [](std::mt19937& rng) {
      const RandomPolygon r = random_polygon(rng, pick(rng, 0, 1) == 0 ? kAcrossTheEdges : kSmall);
      return colour_polygon(r.x_offset, r.y_offset, r.points, r.colours);
    });
    expect_reference_pixels(1500, 4713, random_flat_inside);
  }
  set_span_path(chosen);
}

// Outside the picture the flat filler clips as the colour filler does: a
// polygon of one colour draws the same pixels with both.
TEST(FlatSpans, ClipsLikeTheColourFiller) {
  reset_pictures();
  std::mt19937 rng(5);
  for (int i = 0; i < 500; ++i) {
    PointList points{};
    points[0] = 4;
    for (int k = 1; k <= 7; k += 2) {
      points[static_cast<size_t>(k)] = pick(rng, -900, 1400);
      points[static_cast<size_t>(k + 1)] = pick(rng, -900, 1400);
    }
    const int32_t c = pick(rng, 1, 253);
    clear_picture();
    fill_untextured(canvas(), colour_polygon(0, 0, points, CornerColours{c, c, c, c}));
    const std::vector<uint8_t> want = picture_copy();
    clear_picture();
    fill_untextured(canvas(), flat_polygon(0, 0, points, c));
    ASSERT_TRUE(same_picture(picture_copy(), want, i));
  }
}

// The faces of a frame in one batch, with the rows shared among every
// count of threads: the picture of one reference fill after another.
TEST(UntexturedSpans, BatchesDrawTheReferencePixelsOneAfterAnother) {
  std::mt19937 rng(8);
  std::vector<Polygon> polygons(2000);
  for (Polygon& p : polygons) {
    const RandomPolygon r = random_polygon(rng, pick(rng, 0, 9) == 0 ? kAcrossTheEdges : kSmall);
    p = pick(rng, 0, 1) == 0 ? colour_polygon(r.x_offset, r.y_offset, r.points, r.colours)
                             : flat_polygon(r.x_offset, r.y_offset, r.points, r.colours[0]);
  }
  reset_pictures();
  std::vector<uint8_t> want = picture_copy();
  for (const Polygon& p : polygons) reference_into(want, p);
  const auto make = [&polygons](int32_t i, Polygon& p) { p = polygons[static_cast<size_t>(i)]; };
  for (int threads = 1; threads <= kMaxDrawingThreads; ++threads) {
    set_drawing_threads(threads);
    clear_picture();
    fill_polygons(canvas(), polygon_source(static_cast<int32_t>(polygons.size()), make), untextured_rows);
    EXPECT_TRUE(same_picture(picture_copy(), want, -1)) << threads << " threads";
    EXPECT_EQ(std::min(threads, kDrawingThreadsHere), last_batch_threads());
  }
  set_drawing_threads(0);
}

// The storage of a fill as the texture-mapped filler takes it: none when it
// surely fits, else the row heads and the pool, and nothing drawn when a
// block is refused.
TEST(UntexturedSpans, TakeTheirStorageAsEveryFill) {
  for (const Polygon& p : {colour_polygon(0, 0, PointList{4, 10, 10, 20, 10, 20, 20, 10, 20}, {70, 80, 90, 100}),
                           flat_polygon(0, 0, PointList{4, -10, 10, 20, 10, 20, 20, -10, 20}, 9)}) {
    reset_pictures();
    pictures().storage.capacity = 4 * 11 + p.pool_bytes - 1;
    fill_untextured(canvas(), p);
    ASSERT_EQ(1u, pictures().storage.taken.size());
    EXPECT_EQ(4 * 11, pictures().storage.taken[0].row_head_bytes);
    EXPECT_EQ(p.pool_bytes, pictures().storage.taken[0].pool_bytes);
    EXPECT_EQ(1, pictures().storage.given_back);
    EXPECT_EQ(0, pixel(15, 15));
    pictures().storage = RecordingStorage{};
    fill_untextured(canvas(), p);
    EXPECT_TRUE(pictures().storage.taken.empty());
    EXPECT_NE(0, pixel(15, 15));
  }
}

TEST(UntexturedSpans, AbsurdCoordinatesDrawSafely) {
  reset_pictures();
  constexpr int64_t G = 1000000000;
  constexpr int64_t kMax = std::numeric_limits<int64_t>::max(), kMin = std::numeric_limits<int64_t>::min();
  struct Case {
    PointList points;
    int64_t x_offset, y_offset;
  };
  const Case cases[] = {
      {PointList{4, -G, -G, G, -G + 1, G + 7, G, -G, G}, 240, 240},                // zoomed far in
      {PointList{4, -G, 100, G, 101, G, 102, -G, 103}, 0, 0},                      // a sliver across
      {PointList{4, 239, -G, 241, -G, 241, G, 239, G}, 0, 0},                      // a needle down
      {PointList{4, kMin, kMin, kMax, kMin, kMax, kMax, kMin, kMax}, kMax, kMin},  // the type's ends
      {PointList{4, 0, 0, 3 * G, 1, -3 * G, 2, 0, 479}, 0, 0},  // far crossings in few rows
      {PointList{kMax, 1, 1, 2, 2, 3, 3, 4, 4}, 0, 0},          // a corner count past the list
  };
  std::vector<uint8_t> reference = picture_copy();
  int i = 0;
  for (const Case& c : cases) {
    for (const Polygon& p : {colour_polygon(c.x_offset, c.y_offset, c.points, CornerColours{64, 253, 100, 200}),
                             flat_polygon(c.x_offset, c.y_offset, c.points, 9)}) {
      fill_untextured(canvas(), p);
      reference_into(reference, p);
      EXPECT_TRUE(same_picture(picture_copy(), reference, i++));
    }
  }
  // A polygon far larger than the picture covers all of it, in its colour.
  clear_picture();
  fill_untextured(canvas(), flat_polygon(240, 240, PointList{4, -G, -G, G, -G, G, G, -G, G}, 77));
  const std::vector<uint8_t> all = picture_copy();
  EXPECT_TRUE(std::all_of(all.begin(), all.end(), [](uint8_t p) { return p == 77; }));
  clear_picture();
  fill_untextured(canvas(), colour_polygon(240, 240, PointList{4, -G, -G, G, -G, G, G, -G, G},
                                           CornerColours{90, 90, 90, 90}));
  const std::vector<uint8_t> grey = picture_copy();
  EXPECT_TRUE(std::all_of(grey.begin(), grey.end(), [](uint8_t p) { return p == 90; }));
}

// The reference filler's colour and flat kinds against the literal
// algorithms of the two fillers, wherever those can draw: the colour one
// anywhere in the 32-bit range, the flat one, which neither clips nor
// rejects a polygon, inside the picture.
TEST(ReferenceFill, DrawsTheLiteralColourAndFlatAlgorithms) {
  reset_pictures();
  std::vector<uint8_t> literal = picture_copy(), reference = literal;
  int i = 0;
  for (const Spread& spread : {kAcrossTheEdges, kSmall}) {
    std::mt19937 rng(static_cast<uint32_t>(spread.x_hi));
    for (int k = 0; k < 2000; ++k, ++i) {
      const RandomPolygon r = random_polygon(rng, spread);
      reference_into(reference, colour_polygon(r.x_offset, r.y_offset, r.points, r.colours));
      literal_colour_fill(literal, r.x_offset, r.y_offset, literal_points(r.points), r.colours);
      ASSERT_TRUE(same_picture(reference, literal, i));
    }
  }
  std::mt19937 rng(31337);
  for (int k = 0; k < 3000; ++k, ++i) {
    const Polygon p = random_flat_inside(rng);
    reference_into(reference, p);
    literal_flat_fill(literal, 240, 240, literal_points(p.points), p.shades[0]);
    ASSERT_TRUE(same_picture(reference, literal, i));
  }
}

}  // namespace
}  // namespace torus::testing
