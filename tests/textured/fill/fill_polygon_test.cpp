// The texture-mapped filler on plain buffers: coverage, clipping, modes,
// storage and absurd coordinates; the fast paths equal to the reference
// filler, and the reference equal to the literal algorithm.
#include "textured/fill/fill_polygon.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <random>

#include "tests/textured/fill/literal_filler.h"
#include "tests/textured/fill/plain_canvas.h"
#include "textured/fill/reference_fill.h"
#include "textured/fill/wide_spans.h"

namespace torus::testing {
namespace {

PointList quad(int64_t x0, int64_t y0, int64_t x1, int64_t y1, int64_t x2, int64_t y2, int64_t x3,
               int64_t y3) {
  return {4, x0, y0, x1, y1, x2, y2, x3, y3};
}
PointList rect(int64_t left, int64_t top, int64_t right, int64_t bottom) {
  return quad(left, top, right, top, right, bottom, left, bottom);
}
TexCoordList texcoords(int32_t u0, int32_t v0, int32_t u1, int32_t v1, int32_t u2, int32_t v2, int32_t u3,
                       int32_t v3) {
  return {0, u0, v0, u1, v1, u2, v2, u3, v3};
}
constexpr CornerShades kMark{255, 255, 255, 255};

uint8_t& pixel(int32_t x, int32_t y) {
  return pictures().render_buffer[y * kPictureSize + x];
}

// The covered pixels of one row as [first, last] runs.
std::vector<std::pair<int, int>> runs(int32_t y, uint8_t background = 0) {
  std::vector<std::pair<int, int>> r;
  for (int x = 0; x < kPictureSize; ++x) {
    if (pixel(x, y) == background) continue;
    if (!r.empty() && r.back().second == x - 1)
      r.back().second = x;
    else
      r.push_back({x, x});
  }
  return r;
}

using Runs = std::vector<std::pair<int, int>>;

// Shade row s shows colour s, whatever the texel.
void reveal_shades() {
  fill_shade_table([](int32_t s, int32_t) { return static_cast<uint8_t>(s); });
}

TEST(FillPolygon, CornerRowsBelongToTheEdgeBelowAndSpansIncludeBothEnds) {
  reset_pictures();
  clear_picture();
  fill_polygon(0, 0, rect(10, 10, 20, 20), kMark, nullptr);
  for (int y = 0; y < kPictureSize; ++y) {
    const Runs expected = (y >= 10 && y <= 19) ? Runs{{10, 20}} : Runs{};
    ASSERT_EQ(expected, runs(y)) << "row " << y;
  }
  // A triangle's top corner row holds one pixel; its bottom row none.
  clear_picture();
  fill_polygon(100, 100, PointList{3, 0, 0, 10, 10, -10, 10, 0, 0}, kMark, nullptr);
  EXPECT_EQ((Runs{{100, 100}}), runs(100));
  EXPECT_EQ((Runs{{95, 105}}), runs(105));
  EXPECT_EQ((Runs{{91, 109}}), runs(109));
  EXPECT_EQ(Runs{}, runs(110));
}

TEST(FillPolygon, SharedEdgesNeitherOverlapNorLeaveAGapInY) {
  reset_pictures();
  fill_pattern_texture();
  reveal_shades();
  clear_picture();
  const TexCoordList t = texcoords(0, 0, 0, 0, 0, 0, 0, 0);
  // Stacked: rows 10..29 from the upper quad, 30..49 from the lower.
  fill_polygon(0, 0, quad(10, 10, 90, 10, 97, 30, 13, 30), CornerShades{1, 1, 1, 1}, &t);
  fill_polygon(0, 0, quad(13, 30, 97, 30, 80, 50, 20, 50), CornerShades{2, 2, 2, 2}, &t);
  for (int y = 10; y < 50; ++y) {
    const Runs r = runs(y);
    ASSERT_EQ(1u, r.size()) << "row " << y;
    const uint8_t expected = y < 30 ? 1 : 2;
    for (int x = r[0].first; x <= r[0].second; ++x) ASSERT_EQ(expected, pixel(x, y)) << x << "," << y;
  }
  EXPECT_EQ(Runs{}, runs(9));
  EXPECT_EQ(Runs{}, runs(50));
  // Side by side along a slanted edge: no gap in any row, and the shared
  // column is drawn by both, the later one winning.
  clear_picture();
  fill_polygon(0, 0, quad(100, 100, 150, 100, 200, 200, 100, 200), CornerShades{3, 3, 3, 3}, &t);
  fill_polygon(0, 0, quad(150, 100, 250, 100, 250, 200, 200, 200), CornerShades{4, 4, 4, 4}, &t);
  for (int y = 100; y < 200; ++y) {
    ASSERT_EQ((Runs{{100, 250}}), runs(y)) << "row " << y;
    const int shared = 150 + (y - 100) / 2;
    EXPECT_EQ(3, pixel(shared - 1, y)) << y;
    EXPECT_EQ(4, pixel(shared, y)) << y;
  }
}

TEST(FillPolygon, WallTileMapsTexelsOneToOneWithTwoShadeLevels) {
  reset_pictures();
  fill_pattern_texture();
  fill_shade_table(pattern_shade);
  clear_picture(7);
  // Shadow marks on a diagonal; a mark outside the tile stays.
  for (int i = 0; i < 64; ++i) pixel(i, i) = 255;
  pixel(64, 0) = 255;
  const PointList tile{4, 0, 0, 63, 0, 63, 64, 0, 64};
  const TexCoordList tile_tex = texcoords(0, 378, 63, 378, 63, 442, 0, 442);
  fill_polygon(0, 0, tile, CornerShades{150, 40, -1, 0}, &tile_tex);
  for (int y = 0; y < kPictureSize; ++y) {
    for (int x = 0; x < kPictureSize; ++x) {
      uint8_t expected = 7;
      if (x < 64 && y < 64) expected = pattern_shade(x == y ? 40 : 150, pattern_texel(x, 378 + y));
      if (x == 64 && y == 0) expected = 255;
      ASSERT_EQ(expected, pixel(x, y)) << x << "," << y;
    }
  }
}

// Prepared texels give the pixels of the lookups they replace, and are
// passed over where a span does not map them one to one, where the shades
// differ, or where the span leaves the block.
TEST(FillPolygon, PreparedWallTexelsDrawTheSamePixelsAsLookups) {
  reset_pictures();
  fill_pattern_texture();
  fill_shade_table(pattern_shade);
  const CornerShades shades{150, 40, -1, 0};
  TwoLevelTexels block;
  prepare_two_level_texels(block, shades, 0, 378, 64, 64);
  ASSERT_EQ(64, block.width);
  struct Case {
    const char* what;
    PointList points;
    TexCoordList tex;
    CornerShades shades;
    int64_t x_offset, y_offset;
  };
  const Case cases[] = {
      {"tile", rect(0, 0, 63, 64), texcoords(0, 378, 63, 378, 63, 442, 0, 442), shades, 448, 448},
      {"tile off the left", rect(0, 0, 63, 64), texcoords(0, 378, 63, 378, 63, 442, 0, 442), shades, -20, 5},
      {"two texels a pixel", rect(0, 0, 31, 64), texcoords(0, 378, 62, 378, 62, 442, 0, 442), shades, 10, 10},
      {"other shades", rect(0, 0, 63, 64), texcoords(0, 378, 63, 378, 63, 442, 0, 442),
       CornerShades{90, 12, -1, 0}, 30, 40},
      {"past the block", rect(0, 0, 63, 64), texcoords(10, 378, 73, 378, 73, 442, 10, 442), shades, 100, 100},
      {"above the block", rect(0, 0, 63, 10), texcoords(0, 370, 63, 370, 63, 380, 0, 380), shades, 200, 0},
      {"slanted sides", quad(0, 0, 63, 0, 70, 64, 5, 64), texcoords(0, 378, 63, 378, 63, 442, 0, 442), shades,
       300, 300},
      {"v across the rows", rect(0, 0, 63, 64), texcoords(0, 378, 63, 380, 63, 442, 0, 440), shades, 50, 300},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> looked_up;
    for (const TwoLevelTexels* prepared : {static_cast<const TwoLevelTexels*>(nullptr), static_cast<const TwoLevelTexels*>(&block)}) {
      clear_picture(7);
      for (int i = 0; i < kPictureSize; ++i) pixel(i, (i * 7) % kPictureSize) = 255;  // marks
      for (int x = 100; x < 180; ++x) pixel(x, 120) = 255;
      fill_polygon(c.x_offset, c.y_offset, c.points, c.shades, &c.tex, prepared);
      if (prepared == nullptr)
        looked_up = picture_copy();
      else
        EXPECT_TRUE(looked_up == picture_copy()) << c.what;
    }
  }
  // A block kept from an earlier call follows what the texture and the
  // shade rows hold now.
  prepare_two_level_texels(block, shades, 0, 378, 64, 64);
  pictures().texture[380 * kTextureWidth + 5] = static_cast<uint8_t>(pictures().texture[380 * kTextureWidth + 5] + 1);
  prepare_two_level_texels(block, shades, 0, 378, 64, 64);
  EXPECT_EQ(pictures().shade[150][pictures().texture[380 * kTextureWidth + 5]], block.lit[2 * 64 + 5]);
  pictures().shade[40][pictures().texture[378 * kTextureWidth]] ^= 0x55;
  prepare_two_level_texels(block, shades, 0, 378, 64, 64);
  EXPECT_EQ(pictures().shade[40][pictures().texture[378 * kTextureWidth]], block.shadowed[0]);
  // A block that does not fit the texture is empty and serves nothing.
  prepare_two_level_texels(block, shades, 600, 378, 64, 64);
  EXPECT_EQ(0, block.width);
}

TEST(FillPolygon, MarkModeWrites255AndIgnoresTextureCoordinates) {
  reset_pictures();
  clear_picture();
  const TexCoordList absurd = texcoords(-2000000000, 2000000000, 2000000000, -2000000000, 7, 7, 0, 0);
  fill_polygon(0, 0, rect(5, 5, 40, 30), kMark, &absurd);
  fill_polygon(0, 0, rect(50, 5, 60, 30), CornerShades{255, 3, 4, 5}, nullptr);
  for (int y = 5; y < 30; ++y) {
    ASSERT_EQ((Runs{{5, 40}, {50, 60}}), runs(y)) << y;
    for (int x = 5; x <= 60; ++x) {
      if (x <= 40 || x >= 50) {
        ASSERT_EQ(255, pixel(x, y));
      }
    }
  }
}

TEST(FillPolygon, LeftClipMapsAsIfThePictureExtendedLeft) {
  reset_pictures();
  fill_pattern_texture();
  fill_shade_table(pattern_shade);
  // Vertical left edge at x = -100, so its crossings are exact; a slanted
  // right edge, and shade and texture varying along x and y.
  const PointList p = quad(-100, 20, 230, 40, 180, 300, -100, 260);
  const TexCoordList t = texcoords(0, 0, 500, 30, 420, 400, 20, 350);
  const CornerShades s{10, 180, 120, 60};
  clear_picture();
  fill_polygon(0, 0, p, s, &t);
  const std::vector<uint8_t> clipped = picture_copy();
  clear_picture();
  fill_polygon(150, 0, p, s, &t);
  for (int y = 0; y < kPictureSize; ++y)
    for (int x = 0; x + 150 < kPictureSize; ++x)
      ASSERT_EQ(pixel(x + 150, y), clipped[y * kPictureSize + x]) << x << "," << y;
}

TEST(FillPolygon, RowsOutsideThePictureAreWalkedButNotFilled) {
  reset_pictures();
  fill_pattern_texture();
  fill_shade_table(pattern_shade);
  const TexCoordList t = texcoords(3, 5, 600, 40, 500, 470, 10, 400);
  const CornerShades s{0, 189, 100, 50};
  const PointList p = quad(40, 0, 420, 37, 300, 600, 10, 350);
  // Drawn whole from y = 0 (rows from 480 on not filled), then from
  // y = -100 and -260 with those rows walked above the picture.
  clear_picture();
  fill_polygon(0, 0, p, s, &t);
  const std::vector<uint8_t> whole = picture_copy();
  for (int shift : {100, 260}) {
    clear_picture();
    fill_polygon(0, -shift, p, s, &t);
    for (int y = 0; y + shift < kPictureSize; ++y)
      for (int x = 0; x < kPictureSize; ++x)
        ASSERT_EQ(whole[(y + shift) * kPictureSize + x], pixel(x, y)) << shift << ": " << x << "," << y;
    for (int y = 600 - shift; y < kPictureSize; ++y) ASSERT_EQ(Runs{}, runs(y)) << y;
  }
}

TEST(FillPolygon, SpanWhollyLeftOfThePictureEndsItsRow) {
  reset_pictures();
  // A bow tie lying on its side, crossing at (0, 50): each row has a span
  // of the left triangle (x <= 0) and then one of the right triangle. The
  // first lies left of column 0 and ends its row before the second is
  // looked at; only row 50, where the left span reaches column 0, is drawn.
  const PointList bow = quad(-100, 0, 100, 100, 100, 0, -100, 100);
  clear_picture();
  fill_polygon(0, 0, bow, kMark, nullptr);
  for (int y = 0; y < 100; ++y) ASSERT_EQ(y == 50 ? (Runs{{0, 100}}) : Runs{}, runs(y)) << y;
  // Moved right, every row shows both spans.
  clear_picture();
  fill_polygon(200, 0, bow, kMark, nullptr);
  EXPECT_EQ((Runs{{100, 120}, {280, 300}}), runs(10));
  // Spans at or right of column 480 draw nothing; 479 is the last column.
  clear_picture();
  fill_polygon(0, 0, rect(480, 0, 900, 10), kMark, nullptr);
  fill_polygon(0, 20, rect(479, 0, 900, 10), kMark, nullptr);
  EXPECT_EQ(Runs{}, runs(5));
  EXPECT_EQ((Runs{{479, 479}}), runs(25));
}

TEST(FillPolygon, SpanStartsWithTheLeftCrossingValuesAndStepsEvenly) {
  reset_pictures();
  reveal_shades();
  clear_picture();
  // Shade 10 at x = 100 rising by exactly one row per pixel to 100 at x = 190.
  fill_polygon(0, 0, rect(100, 50, 190, 60), CornerShades{10, 100, 100, 10}, nullptr);
  for (int x = 100; x <= 190; ++x) ASSERT_EQ(x - 90, pixel(x, 55)) << x;
  // Texture coordinates without a texture list read texel (0, 0).
  fill_pattern_texture();
  fill_shade_table([](int32_t, int32_t c) { return static_cast<uint8_t>(c); });
  fill_polygon(0, 0, rect(100, 70, 190, 80), CornerShades{10, 100, 100, 10}, nullptr);
  for (int x = 100; x <= 190; ++x) ASSERT_EQ(pattern_texel(0, 0), pixel(x, 75)) << x;
}

// The storage of a fill: none for a polygon wholly above or below the
// picture; where it surely fits nothing is taken; else the row heads of the
// rows it can fill (clipped) and the pool, given back when it ends, and a
// refused block leaves the polygon undrawn. Every fast path and the
// reference alike.
TEST(FillPolygon, StorageIsTakenOnlyForPolygonsThatCanBeSeen) {
  struct Case {
    const char* what;
    Polygon polygon;
  };
  const TexCoordList t = texcoords(0, 0, 63, 0, 63, 64, 0, 64);
  Polygon one_shade = textured_polygon(0, 0, rect(10, 10, 20, 20), CornerShades{9, 9, 9, 9}, &t);
  one_shade.kind = SpanKind::kOneShade;
  const Case cases[] = {
      {"inside, marks", textured_polygon(0, 0, rect(10, 10, 20, 20), kMark, nullptr)},
      {"inside, shaded", textured_polygon(0, 0, rect(10, 10, 20, 20), CornerShades{9, 9, 9, 9}, &t)},
      {"inside, one shade", one_shade},
      {"clipped, two levels", textured_polygon(-5, 0, rect(15, 10, 25, 20), CornerShades{9, 9, -1, 0}, &t)},
      {"clipped, marks", textured_polygon(0, 0, rect(10, 10, 20, 20 + 1000), kMark, nullptr)},
  };
  using Fill = void (*)(const Canvas&, const Polygon&);
  for (const Fill fill : {static_cast<Fill>(&torus::fill_polygon), static_cast<Fill>(&reference_fill)}) {
    for (const Case& c : cases) {
      reset_pictures();
      fill_shade_table([](int32_t, int32_t) { return uint8_t{1}; });
      RecordingStorage& storage = pictures().storage;
      fill(canvas(), c.polygon);
      EXPECT_TRUE(storage.taken.empty()) << c.what << ": ample storage is not taken";
      EXPECT_EQ((Runs{{10, 20}}), runs(15)) << c.what;
      const PolygonRows rows = polygon_rows(c.polygon.y_offset, c.polygon.points);
      const FillBlocks blocks = fill_blocks(rows.last - rows.first + 1, kPoolBytes);
      for (const bool fits : {true, false}) {
        clear_picture();
        storage = RecordingStorage{};
        storage.capacity = blocks.row_head_bytes + blocks.pool_bytes - (fits ? 0 : 1);
        // Hidden polygons take nothing, however little is left.
        Polygon hidden = c.polygon;
        hidden.y_offset = -2000;
        fill(canvas(), hidden);
        hidden.y_offset = 480;
        fill(canvas(), hidden);
        EXPECT_TRUE(storage.taken.empty()) << c.what;
        fill(canvas(), c.polygon);
        ASSERT_EQ(1u, storage.taken.size()) << c.what;
        EXPECT_EQ(blocks.row_head_bytes, storage.taken[0].row_head_bytes) << c.what;
        EXPECT_EQ(blocks.pool_bytes, storage.taken[0].pool_bytes) << c.what;
        EXPECT_EQ(1, storage.given_back) << c.what;
        EXPECT_EQ(0, storage.used) << c.what;
        EXPECT_EQ(fits ? (Runs{{10, 20}}) : Runs{}, runs(15)) << c.what << (fits ? ", fits" : ", refused");
      }
    }
  }
  // The rows of a polygon partly off the picture, and the flat filler's pool.
  reset_pictures();
  pictures().storage.capacity = 1000;
  Polygon tall = textured_polygon(0, -100, rect(10, 0, 20, 200), kMark, nullptr);
  tall.pool_bytes = kFlatPoolBytes;
  torus::fill_polygon(canvas(), tall);
  ASSERT_EQ(1u, pictures().storage.taken.size());
  EXPECT_EQ(4 * 101, pictures().storage.taken[0].row_head_bytes);
  EXPECT_EQ(kFlatPoolBytes, pictures().storage.taken[0].pool_bytes);
}

TEST(FillPolygon, AbsurdCoordinatesDrawSafely) {
  reset_pictures();
  fill_pattern_texture();
  fill_shade_table(pattern_shade);
  clear_picture();
  constexpr int64_t G = 1000000000;
  constexpr int64_t kMax = std::numeric_limits<int64_t>::max(), kMin = std::numeric_limits<int64_t>::min();
  const TexCoordList t = texcoords(0, 0, 639, 0, 639, 479, 0, 479);
  const TexCoordList wild = texcoords(-G, G, G, -G, 2147483647, -2147483647, 5, 5);
  struct Case {
    PointList points;
    int64_t x_offset, y_offset;
  };
  const Case cases[] = {
      {quad(-G, -G, G, -G + 1, G + 7, G, -G, G), 240, 240},                // zoomed far in
      {quad(-G, 100, G, 101, G, 102, -G, 103), 0, 0},                      // a sliver across
      {quad(239, -G, 241, -G, 241, G, 239, G), 0, 0},                      // a needle down
      {quad(kMin, kMin, kMax, kMin, kMax, kMax, kMin, kMax), kMax, kMin},  // the type's ends
      {quad(0, 0, 3 * G, 1, -3 * G, 2, 0, 479), 0, 0},                     // far crossings in few rows
      {PointList{kMax, 1, 1, 2, 2, 3, 3, 4, 4}, 0, 0},                     // a corner count past the list
  };
  for (const Case& c : cases) {
    for (const CornerShades& s : {CornerShades{0, 189, 90, 45}, CornerShades{10, 20, -1, 0}, kMark}) {
      fill_polygon(c.x_offset, c.y_offset, c.points, s, &t);
      fill_polygon(c.x_offset, c.y_offset, c.points, s, &wild);
    }
  }
  // A polygon far larger than the picture covers all of it.
  clear_picture();
  fill_polygon(240, 240, quad(-G, -G, G, -G, G, G, -G, G), kMark, nullptr);
  for (int y = 0; y < kPictureSize; ++y) ASSERT_EQ((Runs{{0, 479}}), runs(y)) << y;
}

struct RandomPolygon {
  PointList points{};
  TexCoordList tex{};
  CornerShades shades{};
  int32_t x_offset = 0, y_offset = 0;
  bool with_texcoords = true;
};

// The random polygons come from makers of RandomPolygon.
using MakePolygon = RandomPolygon (*)(std::mt19937& rng);

Polygon as_polygon(const RandomPolygon& p) {
  return textured_polygon(p.x_offset, p.y_offset, p.points, p.shades, p.with_texcoords ? &p.tex : nullptr);
}

::testing::AssertionResult same_pixels(const std::vector<uint8_t>& got, const std::vector<uint8_t>& want, int i) {
  const auto diff = std::mismatch(got.begin(), got.end(), want.begin());
  if (diff.first == got.end()) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "polygon " << i << " differs first at pixel ("
                                       << (diff.first - got.begin()) % kPictureSize << ", "
                                       << (diff.first - got.begin()) / kPictureSize << ")";
}

// Draws count polygons from make(rng) over shadow marks, each with the
// filler and the reference filler, and compares the pictures after each;
// rows_apart: with the shade rows apart, not one block.
void expect_reference_pixels(int count, uint32_t seed, MakePolygon make, bool rows_apart = false) {
  reset_pictures();
  pictures().place_shade_rows(rows_apart);
  ASSERT_EQ(canvas().shade_block == nullptr, rows_apart);
  fill_pattern_texture();
  fill_shade_table(pattern_shade);
  for (int y = 0; y < kPictureSize; y += 5) std::fill_n(pictures().render_buffer + y * kPictureSize + y / 3, 70, 255);
  // The reference filler draws into a picture of its own.
  std::vector<uint8_t> reference_pixels = picture_copy();
  Canvas reference = canvas();
  reference.picture = reference_pixels.data();
  std::mt19937 rng(seed);
  for (int i = 0; i < count; ++i) {
    const Polygon p = as_polygon(make(rng));
    torus::fill_polygon(canvas(), p);
    reference_fill(reference, p);
    ASSERT_TRUE(same_pixels(picture_copy(), reference_pixels, i));
  }
}

int pick(std::mt19937& rng, int lo, int hi) {
  return std::uniform_int_distribution<int>(lo, hi)(rng);
}

CornerShades random_shades(std::mt19937& rng) {
  switch (pick(rng, 0, 3)) {
    case 0:
      return kMark;
    case 1:
      return {pick(rng, 0, 189), pick(rng, 0, 189), -1, pick(rng, -5, 5)};
    default:
      return {pick(rng, 0, 189), pick(rng, 0, 189), pick(rng, 0, 189), pick(rng, 0, 189)};
  }
}

// Random polygons of every mode, partly off every side of the picture,
// drawn over shadow marks.
RandomPolygon any_polygon(std::mt19937& rng) {
  RandomPolygon r;
  const int shape = pick(rng, 0, 3);
  r.points[0] = shape == 3 ? 3 : 4;
  for (int k = 1; k <= 7; k += 2) {
    r.points[k] = pick(rng, -700, 1200);
    r.points[k + 1] = pick(rng, -300, 800);
    r.tex[k] = pick(rng, 0, 639);
    r.tex[k + 1] = pick(rng, 0, 479);
  }
  if (shape == 0) {  // an upright rectangle, like a wall tile
    const int64_t l = pick(rng, -100, 500), top = pick(rng, -100, 500), w = pick(rng, 0, 120),
                  h = pick(rng, 0, 120);
    r.points = rect(l, top, l + w, top + h);
    const int u = pick(rng, 0, 500), v = pick(rng, 0, 350);
    r.tex = texcoords(u, v, u + static_cast<int>(w), v, u + static_cast<int>(w), v + static_cast<int>(h), u,
                      v + static_cast<int>(h));
  }
  r.shades = random_shades(rng);
  r.x_offset = pick(rng, -100, 300);
  r.y_offset = pick(rng, -100, 300);
  r.with_texcoords = pick(rng, 0, 5) != 0;
  return r;
}

TEST(FillPolygon, DrawsTheReferencePixels) {
  expect_reference_pixels(1500, 12345, any_polygon);
}

// Polygons of the finest mesh's size, convex or crossed, with corners on
// shared rows and columns: where the rows are walked in short bands.
RandomPolygon small_polygon(std::mt19937& rng) {
  RandomPolygon r;
  r.points[0] = pick(rng, 0, 4) == 0 ? 3 : 4;
  for (int k = 1; k <= 7; k += 2) {
    r.points[k] = pick(rng, -6, 6);
    r.points[k + 1] = pick(rng, -6, 6);
    r.tex[k] = pick(rng, 0, 627);
    r.tex[k + 1] = pick(rng, 0, 377);
  }
  r.shades = random_shades(rng);
  r.x_offset = pick(rng, -4, 483);
  r.y_offset = pick(rng, -4, 483);
  r.with_texcoords = pick(rng, 0, 7) != 0;
  return r;
}

// Polygons with corners far off the picture or on its edges, texture
// coordinates and shades at and past their tables' ends.
RandomPolygon absurd_polygon(std::mt19937& rng) {
  RandomPolygon r = any_polygon(rng);
  constexpr int kFar = 1000000000;
  for (int k = 1; k <= 8; ++k) {
    switch (pick(rng, 0, 5)) {
      case 0:
        r.points[k] = pick(rng, 0, 1) == 0 ? -kFar : kFar;
        break;
      case 1:
        r.points[k] = pick(rng, 0, 1) == 0 ? 0 : kPictureSize - 1;
        break;
      default:
        break;
    }
    const int table = k % 2 == 1 ? kTextureWidth : kTextureRows;
    if (pick(rng, 0, 3) == 0) r.tex[k] = std::array<int, 4>{-1, 0, table - 1, table}[static_cast<size_t>(pick(rng, 0, 3))];
  }
  for (int32_t& s : r.shades)
    if (pick(rng, 0, 4) == 0) s = std::array<int32_t, 4>{-1, 0, kShadeRows - 1, kShadeRows}[static_cast<size_t>(pick(rng, 0, 3))];
  return r;
}

TEST(FillPolygon, SmallPolygonsDrawTheReferencePixels) {
  expect_reference_pixels(3000, 777, small_polygon);
}

}  // namespace
}  // namespace torus::testing

namespace torus::testing {
namespace {

// Polygons wholly inside the picture, of every size and shape (crossed and
// concave ones give rows of four crossings), with corners on the picture's
// edges: where the filler walks without clipping.
RandomPolygon polygon_inside(std::mt19937& rng) {
  RandomPolygon r;
  r.points[0] = pick(rng, 0, 4) == 0 ? 3 : 4;
  const int reach = pick(rng, 0, 2) == 0 ? 479 : 40;
  const int cx = pick(rng, 0, 479), cy = pick(rng, 0, 479);
  for (int k = 1; k <= 7; k += 2) {
    r.points[k] = std::clamp(cx + pick(rng, -reach, reach), 0, 479);
    r.points[k + 1] = std::clamp(cy + pick(rng, -reach, reach), 0, 479);
    r.tex[k] = pick(rng, 0, 639);
    r.tex[k + 1] = pick(rng, 0, 479);
  }
  r.shades = random_shades(rng);
  r.with_texcoords = pick(rng, 0, 7) != 0;
  return r;
}

TEST(FillPolygon, PolygonsInsideThePictureDrawTheReferencePixels) {
  expect_reference_pixels(1500, 4242, polygon_inside);
}

// Each span path that runs here (wide_spans.h) against the reference:
// inside polygons of every width, whose spans pass 8 pixels at a time with
// or without a shorter last pass, clipped ones, absurd ones, and the
// finest mesh's; with the shade rows as one block (a row found by a shift)
// and apart.
TEST(FillPolygon, EverySpanPathDrawsTheReferencePixels) {
  const SpanPath chosen = span_path();
  struct Spread {
    MakePolygon make;
    int count;
    uint32_t seed;
  };
  for (const SpanPath path : {SpanPath::kScalar, SpanPath::kWide}) {
    if (!span_path_runs(path)) continue;
    set_span_path(path);
    SCOPED_TRACE(path == SpanPath::kWide ? "wide path" : "scalar path");
    for (const Spread& spread : {Spread{polygon_inside, 800, 99}, Spread{any_polygon, 500, 5},
                                 Spread{small_polygon, 1000, 6}, Spread{absurd_polygon, 300, 7}})
      expect_reference_pixels(spread.count, spread.seed, spread.make);
    // Where the shade rows lie apart only the interpolated spans differ.
    SCOPED_TRACE("rows apart");
    for (const Spread& spread : {Spread{polygon_inside, 400, 98}, Spread{small_polygon, 500, 8}})
      expect_reference_pixels(spread.count, spread.seed, spread.make, true);
  }
  set_span_path(chosen);
}

// The block is taken only when every row follows the one before it.
TEST(FillPolygon, ShadeRowsAreOneBlockOnlyWhenEachFollowsTheLast) {
  std::vector<uint8_t> bytes(kShadeRows * kColours + kColours);
  std::array<const uint8_t*, kShadeRows> rows{};
  for (int s = 0; s < kShadeRows; ++s) rows[static_cast<size_t>(s)] = bytes.data() + s * kColours;
  EXPECT_EQ(packed_shade_rows(rows.data()), bytes.data());
  EXPECT_EQ(packed_shade_rows(nullptr), nullptr);
  for (const int moved : {1, 95, kShadeRows - 1}) {
    auto shifted = rows;
    shifted[static_cast<size_t>(moved)] += kColours;
    EXPECT_EQ(packed_shade_rows(shifted.data()), nullptr) << "row " << moved;
  }
}

}  // namespace
}  // namespace torus::testing

namespace torus::testing {
namespace {

// Tiles drawn at once give the pixels of one reference fill per tile: the wall, tiles
// at another origin and pitch, tiles past the picture's edges, and tilings
// that are not drawn at once (gaps, slanted texels, other shades).
TEST(FillTiled, DrawsThePixelsOfOneFillPerTile) {
  reset_pictures();
  fill_pattern_texture();
  fill_shade_table(pattern_shade);
  const CornerShades shades{150, 40, -1, 0};
  TwoLevelTexels block;
  prepare_two_level_texels(block, shades, 0, 378, 64, 64);
  struct Case {
    const char* what;
    int32_t columns, rows, pitch;
    PointList points;
    TexCoordList tex;
    CornerShades shades;
  };
  const Case cases[] = {
      {"the wall", 8, 8, 64, rect(0, 0, 63, 64), texcoords(0, 378, 63, 378, 63, 442, 0, 442), shades},
      {"offset origin, smaller pitch", 13, 11, 40, rect(7, 3, 46, 43),
       texcoords(5, 380, 44, 380, 44, 420, 5, 420), shades},
      {"past the edges", 3, 2, 64, rect(400, 430, 463, 494), texcoords(0, 378, 63, 378, 63, 442, 0, 442), shades},
      {"gaps between tiles", 8, 8, 64, rect(0, 0, 59, 64), texcoords(0, 378, 59, 378, 59, 442, 0, 442), shades},
      {"two texels a pixel", 8, 8, 32, rect(0, 0, 31, 32), texcoords(0, 378, 62, 378, 62, 442, 0, 442), shades},
      {"other shades", 8, 8, 64, rect(0, 0, 63, 64), texcoords(0, 378, 63, 378, 63, 442, 0, 442),
       CornerShades{90, 12, -1, 0}},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> one_by_one;
    for (bool at_once : {false, true}) {
      const auto marked_picture = [] {
        clear_picture(7);
        for (int i = 0; i < kPictureSize; ++i) pixel(i, (i * 7) % kPictureSize) = 255;  // marks
        for (int x = 100; x < 180; ++x) pixel(x, 120) = 255;
      };
      marked_picture();
      if (at_once) {
        // On every span path that runs here (the whole tiles' selects differ).
        const SpanPath chosen = span_path();
        for (const SpanPath path : {SpanPath::kScalar, SpanPath::kWide}) {
          if (!span_path_runs(path)) continue;
          set_span_path(path);
          marked_picture();
          fill_tiled(c.columns, c.rows, c.pitch, c.points, c.shades, &c.tex, &block);
          EXPECT_TRUE(one_by_one == picture_copy()) << c.what << (path == SpanPath::kWide ? ", wide path" : "");
        }
        set_span_path(chosen);
      } else {
        for (int32_t b = 0; b < c.rows; ++b)
          for (int32_t a = 0; a < c.columns; ++a)
            reference_fill(canvas(), textured_polygon(a * c.pitch, b * c.pitch, c.points, c.shades, &c.tex));
        one_by_one = picture_copy();
      }
    }
  }
}

}  // namespace
}  // namespace torus::testing

namespace torus::testing {
namespace {

// Every span kind of the texture-mapped filler against the reference filler: small
// and large polygons, clipped on every side, crossed, with values outside
// their tables and corners far outside any 32-bit range, over shadow marks.
TEST(FillPolygon, EverySpanKindDrawsTheReferencePixels) {
  reset_pictures();
  fill_pattern_texture();
  fill_shade_table(pattern_shade);
  clear_picture();
  for (int y = 0; y < kPictureSize; y += 3) std::fill_n(pictures().render_buffer + y * kPictureSize + y / 2, 90, 255);
  std::vector<uint8_t> reference_pixels = picture_copy();
  Canvas reference = canvas();
  reference.picture = reference_pixels.data();
  std::mt19937 rng(2024);
  constexpr SpanKind kKinds[] = {SpanKind::kShaded, SpanKind::kTwoLevel, SpanKind::kOneShade, SpanKind::kFlat};
  for (int i = 0; i < 6000; ++i) {
    Polygon p;
    p.kind = kKinds[i % 4];
    p.points[0] = pick(rng, 0, 6) == 0 ? 3 : 4;
    const int size = pick(rng, 0, 3);
    const int reach = size == 0 ? 6 : size == 1 ? 60 : size == 2 ? 400 : 3000;
    const int cx = pick(rng, -300, 780), cy = pick(rng, -300, 780);
    for (int k = 1; k <= 7; k += 2) {
      p.points[static_cast<size_t>(k)] = cx + pick(rng, -reach, reach);
      p.points[static_cast<size_t>(k) + 1] = cy + pick(rng, -reach, reach);
      const bool wild = pick(rng, 0, 30) == 0;
      p.texcoords[static_cast<size_t>(k)] = wild ? pick(rng, -100000, 100000) : pick(rng, 0, 639);
      p.texcoords[static_cast<size_t>(k) + 1] = wild ? pick(rng, -100000, 100000) : pick(rng, 0, 479);
    }
    if (pick(rng, 0, 40) == 0) p.points[static_cast<size_t>(pick(rng, 1, 8))] = int64_t{1} << pick(rng, 33, 62);
    for (int32_t& s : p.shades) s = pick(rng, 0, 40) == 0 ? pick(rng, -1000, 1000) : pick(rng, 0, 191);
    p.x_offset = pick(rng, 0, 3) == 0 ? pick(rng, -200, 700) : 240;
    p.y_offset = pick(rng, 0, 3) == 0 ? pick(rng, -200, 700) : 240;
    fill_polygon(canvas(), p);
    reference_fill(reference, p);
    const std::vector<uint8_t> got = picture_copy();
    const auto diff = std::mismatch(got.begin(), got.end(), reference_pixels.begin());
    ASSERT_TRUE(diff.first == got.end())
        << "polygon " << i << " (kind " << static_cast<int>(p.kind) << ") differs first at pixel ("
        << (diff.first - got.begin()) % kPictureSize << ", " << (diff.first - got.begin()) / kPictureSize << ")";
  }
}

}  // namespace
}  // namespace torus::testing

namespace torus::testing {
namespace {

// A u past 639 reads on into the rows below (texel v * 640 + u), in the
// shaded and the two-level modes and for a one-pixel-wide span; only an
// index past the texture is the filler's own.
std::vector<Polygon> past_the_row_polygons() {
  static const TexCoordList past_the_row = texcoords(600, 100, 1100, 100, 1100, 140, 600, 140);
  static const TexCoordList sliver = texcoords(0, 332, 1025, 301, 301, 301, 301, 301);
  return {
      textured_polygon(0, 0, rect(10, 10, 300, 60), CornerShades{20, 180, 90, 45}, &past_the_row),
      textured_polygon(0, 0, rect(10, 100, 300, 160), CornerShades{53, 120, -1, 0}, &past_the_row),
      textured_polygon(0, 0, PointList{2, 40, 40, 40, 601, 0, 0, 0, 0}, CornerShades{53, 53, -1, 53}, &sliver),
  };
}

TEST(FillPolygon, TexelsPastTheEndOfARowAreReadFromTheRowsBelow) {
  reset_pictures();
  fill_pattern_texture();
  fill_shade_table(pattern_shade);
  std::vector<uint8_t> reference_pixels = picture_copy();
  Canvas reference = canvas();
  reference.picture = reference_pixels.data();
  int i = 0;
  for (const Polygon& p : past_the_row_polygons()) {
    torus::fill_polygon(canvas(), p);
    reference_fill(reference, p);
    EXPECT_TRUE(same_pixels(picture_copy(), reference_pixels, i++));
  }
}

// The reference filler itself against the algorithm written out once more
// in 32-bit arithmetic with linked row lists (literal_filler.h), wherever
// that one can draw: the random polygons of the tests above and the texels
// past the end of a row.
TEST(ReferenceFill, DrawsTheLiteralAlgorithm) {
  reset_pictures();
  fill_pattern_texture();
  fill_shade_table(pattern_shade);
  LiteralPicture literal;
  literal.texture.assign(pictures().texture, pictures().texture + kTextureBytes);
  for (int s = 0; s < kShadeRows; ++s) {
    const uint8_t* row = pictures().shade[static_cast<size_t>(s)];
    literal.shade.emplace_back(row, row + kColours);
  }
  const auto draw_both = [&](const Polygon& p, const TexCoordList* t, int i) {
    reference_fill(canvas(), p);
    literal_fill(literal, static_cast<int32_t>(p.x_offset), static_cast<int32_t>(p.y_offset), p.points, p.shades, t);
    ASSERT_FALSE(literal.lookup_outside) << "polygon " << i;
    ASSERT_TRUE(same_pixels(picture_copy(), literal.pixels, i));
  };
  struct Spread {
    MakePolygon make;
    int count;
    uint32_t seed;
  };
  for (const Spread& spread : {Spread{any_polygon, 1500, 12345}, Spread{small_polygon, 3000, 777},
                               Spread{polygon_inside, 1500, 4242}}) {
    clear_picture();
    literal.pixels.assign(literal.pixels.size(), 0);
    std::mt19937 rng(spread.seed);
    for (int i = 0; i < spread.count; ++i) {
      const RandomPolygon r = spread.make(rng);
      draw_both(as_polygon(r), r.with_texcoords ? &r.tex : nullptr, i);
    }
  }
  for (const Polygon& p : past_the_row_polygons()) draw_both(p, &p.texcoords, -1);
}

}  // namespace
}  // namespace torus::testing
