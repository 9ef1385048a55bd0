// The untextured span kinds (kColour for the material viewer, kFlat for
// the light-button viewer) against the literal algorithms of their
// fillers, through the filler and through the reference filler: random
// polygons partly off every side of the picture, small ones on shared rows
// and columns, and absurd coordinates, which must draw safely.
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <random>

#include "tests/textured/textured_pc.h"
#include "tests/variants/literal_colour_fillers.h"
#include "textured/fill_polygon.h"
#include "textured/reference_fill.h"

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

// The polygon through the filler into the picture and through the
// reference filler into reference.
void fill_both(const Polygon& p, std::vector<uint8_t>& reference) {
  fill_polygon(canvas(), p);
  Canvas c = canvas();
  c.picture = reference.data();
  reference_fill(c, p);
}

// The literal algorithm's points: n, then the corners.
std::vector<int32_t> literal_points(const PointList& points) {
  std::vector<int32_t> out;
  for (int64_t p : points) out.push_back(static_cast<int32_t>(p));
  return out;
}

::testing::AssertionResult same_picture(const std::vector<uint8_t>& want, int polygon) {
  const std::vector<uint8_t> got = picture_copy();
  const auto diff = std::mismatch(got.begin(), got.end(), want.begin());
  if (diff.first == got.end()) return ::testing::AssertionSuccess();
  const auto at = diff.first - got.begin();
  return ::testing::AssertionFailure()
         << "polygon " << polygon << " differs first at pixel (" << at % kPictureSize << ", "
         << at / kPictureSize << "): " << int{*diff.first} << " for " << int{*diff.second};
}

// Draws count polygons from make(rng), each with the filler and the literal
// algorithm, and compares the pictures after each.
template <typename Make>
void expect_literal_colour_pixels(int count, uint32_t seed, Make make) {
  TexturedPc pc;
  pc.run([&] {
    clear_picture(7);
    std::vector<uint8_t> want = picture_copy(), reference = want;
    std::mt19937 rng(seed);
    for (int i = 0; i < count; ++i) {
      const RandomPolygon p = make(rng);
      fill_both(colour_polygon(p.x_offset, p.y_offset, p.points, p.colours), reference);
      literal_colour_fill(want, p.x_offset, p.y_offset, literal_points(p.points), p.colours);
      ASSERT_TRUE(same_picture(want, i));
      ASSERT_TRUE(reference == want) << "reference, polygon " << i;
    }
  });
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

void expect_spread_like_literal(int count, uint32_t seed, const Spread& spread) {
  expect_literal_colour_pixels(count, seed, [&](std::mt19937& rng) {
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
  });
}

// Partly off every side of the picture.
TEST(ColourSpans, DrawsTheSamePixelsAsTheLiteralAlgorithm) {
  expect_spread_like_literal(1500, 2024, Spread{-700, 1200, -300, 800, -100, 300, 4});
}

// The finest mesh's size, corners on shared rows and columns, at the edges.
TEST(ColourSpans, SmallPolygonsDrawTheSamePixelsAsTheLiteralAlgorithm) {
  expect_spread_like_literal(3000, 99, Spread{-6, 6, -6, 6, -4, 483, 5});
}

// The flat filler neither clips nor rejects as stated: inside the picture
// (where the light-button torus always lies) it draws what that does.
TEST(FlatSpans, InsideThePictureDrawsTheSamePixelsAsTheLiteralAlgorithm) {
  TexturedPc pc;
  pc.run([] {
    clear_picture(7);
    std::vector<uint8_t> want = picture_copy(), reference = want;
    std::mt19937 rng(31337);
    for (int i = 0; i < 3000; ++i) {
      PointList points{};
      points[0] = pick(rng, 0, 4) == 0 ? 3 : 4;
      const int reach = pick(rng, 0, 2) == 0 ? 479 : 12;
      const int cx = pick(rng, 0, 479), cy = pick(rng, 0, 479);
      for (int k = 1; k <= 7; k += 2) {
        points[static_cast<size_t>(k)] = std::clamp(cx + pick(rng, -reach, reach), 0, 479) - 240;
        points[static_cast<size_t>(k + 1)] = std::clamp(cy + pick(rng, -reach, reach), 0, 479) - 240;
      }
      const int32_t colour = pick(rng, 0, 300);  // its low 8 bits are drawn
      fill_both(flat_polygon(240, 240, points, colour), reference);
      literal_flat_fill(want, 240, 240, literal_points(points), colour);
      ASSERT_TRUE(same_picture(want, i));
      ASSERT_TRUE(reference == want) << "reference, polygon " << i;
    }
  });
}

// Outside the picture the flat filler clips as the colour filler does: a
// polygon of one colour draws the same pixels with both.
TEST(FlatSpans, ClipsLikeTheColourFiller) {
  TexturedPc pc;
  pc.run([] {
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
      fill_polygon(canvas(), colour_polygon(0, 0, points, CornerColours{c, c, c, c}));
      const std::vector<uint8_t> want = picture_copy();
      clear_picture();
      fill_polygon(canvas(), flat_polygon(0, 0, points, c));
      ASSERT_TRUE(same_picture(want, i));
    }
  });
}

TEST(UntexturedSpans, AbsurdCoordinatesDrawSafely) {
  TexturedPc pc;
  pc.run([] {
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
    for (const Case& c : cases) {
      fill_polygon(canvas(),
                   colour_polygon(c.x_offset, c.y_offset, c.points, CornerColours{64, 253, 100, 200}));
      fill_polygon(canvas(), flat_polygon(c.x_offset, c.y_offset, c.points, 9));
    }
    // A polygon far larger than the picture covers all of it, in its colour.
    clear_picture();
    fill_polygon(canvas(), flat_polygon(240, 240, PointList{4, -G, -G, G, -G, G, G, -G, G}, 77));
    const std::vector<uint8_t> all = picture_copy();
    EXPECT_TRUE(std::all_of(all.begin(), all.end(), [](uint8_t p) { return p == 77; }));
    clear_picture();
    fill_polygon(canvas(), colour_polygon(240, 240, PointList{4, -G, -G, G, -G, G, G, -G, G},
                                          CornerColours{90, 90, 90, 90}));
    const std::vector<uint8_t> grey = picture_copy();
    EXPECT_TRUE(std::all_of(grey.begin(), grey.end(), [](uint8_t p) { return p == 90; }));
  });
}

}  // namespace
}  // namespace torus::testing
