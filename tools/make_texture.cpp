// Build-time generator of TEXTURE.BMP, the texture of the textured viewers:
// an uncompressed 640 x 480 Windows bitmap with 8 bits per pixel.
//
//   make_texture OUT.BMP
//
// Layout the viewers read: a 54-byte header (40-byte info header), a
// 256-entry palette of blue, green, red, 0, the pixels from offset 1078,
// bottom row first, 640 bytes per row.
//   rows   0..377  wrap the torus: u (columns 0..627) runs around the ring,
//                  v (rows) around the tube
//   rows 378..441  the 64 x 64 wall tile in columns 0..63 (repeated across)
//   rows 442..479  not used by the viewers: a chart of the palette
//
// Palette: entry 0 black and entry 7 light grey (the help text is index 7 on
// index 0); 0..15 greys; then eight hue ramps of 30 steps from dark to
// bright, which the viewers' shade table draws on. Entry 255 repeats entry
// 254, so that nearest-colour shading (lowest index wins) never gives 255,
// the viewers' shadow mark.
//
// To use your own picture instead see docs/texture.md (in short: any image
// converted to a 640 x 480, 256-colour, uncompressed BMP3 file, for
// instance with ImageMagick's convert in.png -resize 640x480! -colors 256
// -type palette -compress none BMP3:TEXTURE.BMP).
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

constexpr int kWidth = 640, kHeight = 480;
constexpr int kTorusRows = 378, kTileTop = 378, kTileSize = 64;
constexpr int kTorusColumns = 628;
constexpr int kRampSteps = 30, kRampBase = 16;

struct Rgb6 {
  int r, g, b;
};

enum Ramp { kBrick, kOrange, kGold, kGreen, kTeal, kBlue, kPurple, kStone };

constexpr Rgb6 kRampColours[8] = {{50, 16, 10}, {63, 34, 8},  {63, 54, 14}, {14, 50, 18},
                                  {6, 46, 48},  {14, 24, 63}, {44, 18, 60}, {52, 46, 36}};

std::array<Rgb6, 256> make_palette() {
  std::array<Rgb6, 256> p{};
  // Greys: 0 black, 7 light grey, the others spread between them and white.
  static const int greys[16] = {0, 5, 10, 15, 20, 25, 31, 42, 36, 46, 50, 54, 57, 60, 62, 63};
  for (int i = 0; i < 16; ++i) p[static_cast<size_t>(i)] = {greys[i], greys[i], greys[i]};
  for (int ramp = 0; ramp < 8; ++ramp) {
    const Rgb6 c = kRampColours[ramp];
    for (int l = 0; l < kRampSteps; ++l) {
      Rgb6 v{c.r * (l + 1) / kRampSteps, c.g * (l + 1) / kRampSteps, c.b * (l + 1) / kRampSteps};
      if (l >= 24) {  // the brightest steps go towards white: highlights
        const int w = l - 23;
        v = {v.r + (63 - v.r) * w / 12, v.g + (63 - v.g) * w / 12, v.b + (63 - v.b) * w / 12};
      }
      p[static_cast<size_t>(kRampBase + ramp * kRampSteps + l)] = v;
    }
  }
  p[255] = p[254];
  return p;
}

uint32_t hash(uint32_t x, uint32_t y, uint32_t salt) {
  uint32_t h = x * 0x9E3779B1u ^ (y + 0x7F4A7C15u) * 0x85EBCA77u ^ salt * 0xC2B2AE3Du;
  h ^= h >> 15;
  h *= 0x2C1B3C6Du;
  h ^= h >> 12;
  return h;
}

uint8_t shade(int ramp, int level) {
  if (level < 0) level = 0;
  if (level > kRampSteps - 1) level = kRampSteps - 1;
  const int index = kRampBase + ramp * kRampSteps + level;
  return static_cast<uint8_t>(index > 254 ? 254 : index);  // 255 is the shadow mark
}

// Torus skin: 16 cells around the ring and 6 around the tube, each a bevelled
// panel in one of six hues with a gold diamond in its middle.
uint8_t torus_texel(int u, int v) {
  const int i = u * 16 / kTorusColumns, j = v / 63;
  const int left = (i * kTorusColumns + 15) / 16, right = ((i + 1) * kTorusColumns + 15) / 16 - 1;
  const int top = j * 63, bottom = top + 62;
  static const int hues[6] = {kBrick, kTeal, kOrange, kBlue, kGreen, kPurple};
  const int ramp = hues[(i + 2 * j) % 6];
  const int du = u - left, dv = v - top, eu = right - u, ev = bottom - v;
  const int edge = std::min(std::min(du, eu), std::min(dv, ev));
  const int noise = static_cast<int>(hash(static_cast<uint32_t>(u), static_cast<uint32_t>(v), 1) % 3) - 1;
  if (edge < 2) return shade(ramp, 6);  // groove between panels
  if (edge < 5)
    return shade(ramp, (du < 5 || dv < 5) && du + dv < eu + ev ? 27 : 13);  // bevel lit from top left
  const int cu = (left + right) / 2, cv = (top + bottom) / 2;
  const int d = std::abs(u - cu) + std::abs(v - cv);
  if (d <= 12) return shade(kGold, d >= 11 ? 8 : 26 - d + noise);
  // A soft gradient along the tube adds depth to each panel.
  return shade(ramp, 21 - (v - top) / 12 + noise);
}

// Wall tile: four courses of bricks 16 rows high, 32 columns wide, every
// other course offset by half a brick; repeats without seams in both ways.
uint8_t wall_texel(int x, int y) {
  x &= kTileSize - 1;
  y &= kTileSize - 1;
  const int course = y / 16, row = y % 16;
  const int shifted = (x + (course % 2) * 16) % kTileSize;
  const int brick = shifted / 32, col = shifted % 32;
  const uint32_t n = hash(static_cast<uint32_t>(x), static_cast<uint32_t>(y), 2);
  if (row >= 14 || col >= 30) return shade(kStone, 14 + static_cast<int>(n % 3));  // mortar
  const int tone = static_cast<int>(hash(static_cast<uint32_t>(brick), static_cast<uint32_t>(course), 3) % 5);
  int level = 17 + tone + static_cast<int>(n % 4) - 1;
  if (row == 0 || col == 0) level += 3;    // lit top and left edges
  if (row == 13 || col == 29) level -= 4;  // shaded lower and right edges
  return shade(kBrick, level);
}

uint8_t chart_texel(int x, int y) {
  const int index = 16 + x * 239 / kWidth;
  return y % 19 == 0 ? 0 : static_cast<uint8_t>(index);
}

void put16(std::vector<uint8_t>& out, uint32_t v) {
  out.push_back(static_cast<uint8_t>(v));
  out.push_back(static_cast<uint8_t>(v >> 8));
}
void put32(std::vector<uint8_t>& out, uint32_t v) {
  put16(out, v & 0xFFFF);
  put16(out, v >> 16);
}

std::vector<uint8_t> make_bitmap() {
  std::vector<uint8_t> out;
  const uint32_t pixel_bytes = kWidth * kHeight, offset = 14 + 40 + 1024;
  out.push_back('B');
  out.push_back('M');
  put32(out, offset + pixel_bytes);
  put32(out, 0);
  put32(out, offset);
  put32(out, 40);
  put32(out, kWidth);
  put32(out, kHeight);  // positive: bottom row first
  put16(out, 1);
  put16(out, 8);
  put32(out, 0);  // no compression
  put32(out, pixel_bytes);
  put32(out, 2835);
  put32(out, 2835);
  put32(out, 256);
  put32(out, 0);
  for (const Rgb6& c : make_palette()) {
    auto to8 = [](int v) { return static_cast<uint8_t>(v << 2 | v >> 4); };  // >> 2 gives v back
    out.push_back(to8(c.b));
    out.push_back(to8(c.g));
    out.push_back(to8(c.r));
    out.push_back(0);
  }
  for (int y = kHeight - 1; y >= 0; --y) {
    for (int x = 0; x < kWidth; ++x) {
      uint8_t texel;
      if (y < kTorusRows)
        texel = torus_texel(x < kTorusColumns ? x : x - kTorusColumns, y);
      else if (y < kTileTop + kTileSize)
        texel = wall_texel(x, y - kTileTop);
      else
        texel = chart_texel(x, y - kTileTop - kTileSize);
      out.push_back(texel);
    }
  }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_texture OUT.BMP\n");
    return 2;
  }
  const std::vector<uint8_t> bitmap = make_bitmap();
  std::FILE* f = std::fopen(argv[1], "wb");
  if (!f) {
    std::fprintf(stderr, "make_texture: cannot write %s\n", argv[1]);
    return 1;
  }
  const bool written = std::fwrite(bitmap.data(), 1, bitmap.size(), f) == bitmap.size();
  const bool closed = std::fclose(f) == 0;
  return written && closed ? 0 : 1;
}
