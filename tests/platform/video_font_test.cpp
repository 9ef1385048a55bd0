// The character sets of the video ROM (int 10h 1130h).
#include <gtest/gtest.h>

#include <vector>

#include "tests/platform/video_rig.h"

namespace {

using video_test::VideoRig;

struct Set {
  uint8_t bh;
  int height;
};
constexpr Set kSets[] = {{0x03, 8}, {0x02, 14}, {0x06, 16}};

std::vector<uint8_t> glyph(VideoRig& rig, uint8_t bh, int height, uint8_t code) {
  pc::Regs r;
  r.ax = 0x1130;
  r.bx = static_cast<uint16_t>(bh << 8);
  r = rig.int10(r);
  EXPECT_EQ(r.cx, height);
  const uint32_t base = pc::linear(r.es, r.bp);
  EXPECT_TRUE(base < 0xA0000 || base >= 0xC0000) << "not in the video memory windows";
  std::vector<uint8_t> g;
  for (int y = 0; y < height; ++y) g.push_back(rig.peek(base + static_cast<uint32_t>(code * height + y)));
  return g;
}

int bits(uint8_t b) {
  return __builtin_popcount(b);
}

// Where the head of an arrow is: the mean row of the rows wider than the
// shaft, against the mean row of all rows drawn. Negative: head on top.
double head_offset(const std::vector<uint8_t>& rows) {
  double all = 0, head = 0;
  int n_all = 0, n_head = 0;
  for (size_t y = 0; y < rows.size(); ++y) {
    if (rows[y] == 0) continue;
    all += static_cast<double>(y);
    ++n_all;
    if (bits(rows[y]) > 2) {
      head += static_cast<double>(y);
      ++n_head;
    }
  }
  if (n_all == 0 || n_head == 0) return 0;
  return head / n_head - all / n_all;
}

// The glyph turned so that columns become rows (left column first).
std::vector<uint8_t> columns(const std::vector<uint8_t>& g) {
  std::vector<uint8_t> c(8, 0);
  for (int x = 0; x < 8; ++x)
    for (size_t y = 0; y < g.size(); ++y)
      if (g[y] & (0x80 >> x)) c[static_cast<size_t>(x)] = static_cast<uint8_t>(c[static_cast<size_t>(x)] + 1);
  return c;
}

// Arrow along x: the column with the most pixels is the head's base side.
double horizontal_head(const std::vector<uint8_t>& g) {
  const std::vector<uint8_t> counts = columns(g);
  double all = 0, head = 0;
  int n_all = 0, n_head = 0;
  for (int x = 0; x < 8; ++x) {
    const int n = counts[static_cast<size_t>(x)];
    if (n == 0) continue;
    all += x;
    ++n_all;
    if (n > 2) {
      head += x;
      ++n_head;
    }
  }
  if (n_all == 0 || n_head == 0) return 0;
  return head / n_head - all / n_all;
}

TEST(VideoFont, ArrowsPointTheirWayInEverySet) {
  VideoRig rig;
  for (const Set& s : kSets) {
    SCOPED_TRACE(s.height);
    EXPECT_LT(head_offset(glyph(rig, s.bh, s.height, 0x18)), 0) << "18h up";
    EXPECT_GT(head_offset(glyph(rig, s.bh, s.height, 0x19)), 0) << "19h down";
    EXPECT_GT(horizontal_head(glyph(rig, s.bh, s.height, 0x1A)), 0) << "1Ah right";
    EXPECT_LT(horizontal_head(glyph(rig, s.bh, s.height, 0x1B)), 0) << "1Bh left";
  }
}

TEST(VideoFont, BlankCodesBlockAndLettersInEverySet) {
  VideoRig rig;
  for (const Set& s : kSets) {
    SCOPED_TRACE(s.height);
    for (uint8_t code : {0x00, 0x20, 0xFF})
      for (uint8_t row : glyph(rig, s.bh, s.height, code)) EXPECT_EQ(row, 0) << int(code);
    for (uint8_t row : glyph(rig, s.bh, s.height, 0xDB)) EXPECT_EQ(row, 0xFF);
    for (uint8_t code : {0x41, 0x80, 0xE1, 0x01}) {  // A, C cedilla, sharp s, face
      int n = 0;
      for (uint8_t row : glyph(rig, s.bh, s.height, code)) n += bits(row);
      EXPECT_GT(n, 8) << int(code);
    }
  }
}

TEST(VideoFont, UpperHalfOfThe8x8SetAndTheGraphicsVector) {
  VideoRig rig;
  EXPECT_EQ(glyph(rig, 0x04, 8, 0x5B), glyph(rig, 0x03, 8, 0xDB));
  rig.int10(0x0012);
  // Mode 12h draws with the 8 x 16 set: int 43h (BH = 1) is that set.
  EXPECT_EQ(glyph(rig, 0x01, 16, 0x41), glyph(rig, 0x06, 16, 0x41));
  pc::Regs r;
  r.ax = 0x1130;
  r.bx = 0x0300;
  EXPECT_EQ(rig.int10(r).dl(), 29);
}

}  // namespace
