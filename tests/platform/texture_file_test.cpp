// The generated TEXTURE.BMP, read the way the textured viewers read it.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <vector>

namespace {

std::vector<uint8_t> read_texture() {
  std::ifstream f(TORUS_BIN_DIR "/TEXTURE.BMP", std::ios::binary);
  return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

uint32_t le(const std::vector<uint8_t>& d, size_t at, int bytes) {
  uint32_t v = 0;
  for (int i = bytes - 1; i >= 0; --i) v = v << 8 | d[at + static_cast<size_t>(i)];
  return v;
}

struct Colour6 {
  int r, g, b;
};

// Palette entry i as the viewers keep it: red, green, blue shifted right by 2.
std::array<Colour6, 256> palette(const std::vector<uint8_t>& d) {
  std::array<Colour6, 256> p{};
  for (size_t i = 0; i < 256; ++i)
    p[i] = {d[54 + 4 * i + 2] >> 2, d[54 + 4 * i + 1] >> 2, d[54 + 4 * i] >> 2};
  return p;
}

TEST(TextureFile, HeaderIsTheLayoutTheViewersRead) {
  const std::vector<uint8_t> d = read_texture();
  ASSERT_EQ(d.size(), 1078u + 640u * 480u);
  EXPECT_EQ(d[0], 'B');
  EXPECT_EQ(d[1], 'M');
  EXPECT_EQ(le(d, 2, 4), d.size());
  EXPECT_EQ(le(d, 10, 4), 1078u);  // pixel data offset
  EXPECT_EQ(le(d, 14, 4), 40u);    // info header size
  EXPECT_EQ(le(d, 18, 4), 640u);
  EXPECT_EQ(le(d, 22, 4), 480u);  // positive: bottom row first
  EXPECT_EQ(le(d, 26, 2), 1u);
  EXPECT_EQ(le(d, 28, 2), 8u);
  EXPECT_EQ(le(d, 30, 4), 0u);  // uncompressed
  for (size_t i = 0; i < 256; ++i) EXPECT_EQ(d[54 + 4 * i + 3], 0) << i;
}

TEST(TextureFile, PaletteServesTheHelpTextAndTheShadowMark) {
  const std::vector<uint8_t> d = read_texture();
  ASSERT_EQ(d.size(), 1078u + 640u * 480u);
  const auto p = palette(d);
  EXPECT_EQ(p[0].r + p[0].g + p[0].b, 0);
  EXPECT_EQ(p[7].r, p[7].g);
  EXPECT_EQ(p[7].g, p[7].b);
  EXPECT_GE(p[7].r, 36);  // light grey
  // Nearest-colour shading (lowest index wins ties) must never give 255, the
  // shadow mark: check every entry of the viewers' shade table.
  for (size_t c = 0; c < 256; ++c) {
    int tg = 0, tb = 0;
    for (int l = 0; l < 64; ++l) {
      const int tr = p[c].r * l / 64;
      for (int m = 0; m < 3; ++m) {
        if (m == 1) tg = p[c].g * l / 64;
        if (m == 2) tb = p[c].b * l / 64;
        int best = 2147483647, best_index = 0;
        for (int i = 0; i < 256; ++i) {
          const int dist = std::abs(p[static_cast<size_t>(i)].r - tr) +
                           std::abs(p[static_cast<size_t>(i)].g - tg) +
                           std::abs(p[static_cast<size_t>(i)].b - tb);
          if (dist < best) {
            best = dist;
            best_index = i;
          }
        }
        ASSERT_NE(best_index, 255) << "colour " << c << " level " << l << " step " << m;
      }
    }
  }
}

TEST(TextureFile, WallTileRepeatsAcrossItsRows) {
  const std::vector<uint8_t> d = read_texture();
  ASSERT_EQ(d.size(), 1078u + 640u * 480u);
  auto texel = [&](int u, int v) {
    return d[1078 + static_cast<size_t>(479 - v) * 640 + static_cast<size_t>(u)];
  };
  for (int v = 378; v < 442; ++v)
    for (int u = 64; u < 640; ++u) ASSERT_EQ(texel(u, v), texel(u % 64, v)) << u << "," << v;
  // The torus rows are not one flat colour.
  std::array<bool, 256> seen{};
  int distinct = 0;
  for (int v = 0; v < 378; v += 3)
    for (int u = 0; u < 628; u += 3)
      if (!seen[texel(u, v)]) {
        seen[texel(u, v)] = true;
        ++distinct;
      }
  EXPECT_GT(distinct, 32);
}

}  // namespace
