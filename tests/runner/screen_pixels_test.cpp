/*
 * Tests the conversion of an indexed screen to 32-bit pixels and the timing of the cursor blink. A
 * screen of two pixels, or a variant of it, goes through both overloads of screen_pixels: one
 * fills a vector, the other writes rows a given pitch apart. Input that is refused must return
 * false and leave the output as it was.
 */
#include "platform/host/screen_pixels.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace pchost {
namespace {

// In both colours the three parts differ, so swapped channels cannot pass unnoticed.
pc::Screen two_by_one() {
  pc::Screen s;
  s.width = 2;
  s.height = 1;
  s.pixels = {7, 200};
  s.palette[7] = {0x12, 0x34, 0x56};
  s.palette[200] = {0xFF, 0x00, 0x80};
  return s;
}

TEST(ScreenPixels, EachPixelItsPaletteColourInTheSurfacesLayout) {
  std::vector<uint32_t> out;
  ASSERT_TRUE(screen_pixels(two_by_one(), PixelLayout::Argb8888, out));
  EXPECT_EQ(out, (std::vector<uint32_t>{0xFF123456u, 0xFFFF0080u}));

  ASSERT_TRUE(screen_pixels(two_by_one(), PixelLayout::RgbaBytes, out));
  ASSERT_EQ(out.size(), 2u);
  // Compared byte by byte in memory order, since this layout is one of bytes and not of 32-bit
  // values.
  uint8_t bytes[8];
  std::memcpy(bytes, out.data(), sizeof bytes);
  const uint8_t expected[8] = {0x12, 0x34, 0x56, 0xFF, 0xFF, 0x00, 0x80, 0xFF};
  EXPECT_EQ(std::memcmp(bytes, expected, sizeof bytes), 0);
}

TEST(ScreenPixels, NoPictureOfItsStatedSizeLeavesTheOutputAlone) {
  pc::Screen empty;
  pc::Screen short_rows = two_by_one();
  short_rows.height = 2;
  // Here -2 * -1 is 2, the number of pixels present, so a check of the product alone would accept
  // it.
  pc::Screen negative = two_by_one();
  negative.width = -2;
  negative.height = -1;
  for (const pc::Screen* s : {&empty, &short_rows, &negative}) {
    std::vector<uint32_t> out{1, 2, 3};
    EXPECT_FALSE(screen_pixels(*s, PixelLayout::Argb8888, out));
    EXPECT_EQ(out, (std::vector<uint32_t>{1, 2, 3}));
  }
}

// Rows a pitch apart, as a locked texture gives them: only each row's
// pixels are written; a pitch narrower than a row writes nothing.
TEST(ScreenPixels, RowsGoAPitchApartAndThePaddingIsLeft) {
  pc::Screen s = two_by_one();
  s.height = 2;
  s.pixels = {7, 200, 200, 7};
  // A pitch of 12 bytes is two 4-byte pixels and one of padding, so elements 2 and 5 must keep the
  // filler.
  std::vector<uint32_t> out(6, 0xDEADBEEFu);
  ASSERT_TRUE(screen_pixels(s, PixelLayout::Argb8888, out.data(), 12));
  EXPECT_EQ(out, (std::vector<uint32_t>{0xFF123456u, 0xFFFF0080u, 0xDEADBEEFu, 0xFFFF0080u, 0xFF123456u,
                                        0xDEADBEEFu}));
  std::vector<uint32_t> narrow(4, 1);
  EXPECT_FALSE(screen_pixels(s, PixelLayout::Argb8888, narrow.data(), 4));
  pc::Screen empty;
  EXPECT_FALSE(screen_pixels(empty, PixelLayout::Argb8888, narrow.data(), 8));
  EXPECT_EQ(narrow, (std::vector<uint32_t>(4, 1)));
}

// The number of whole 267000 us periods decides: 534000 is period 2, even and lit; 267000 * 1001
// is period 1001, odd and dark.
TEST(CursorBlink, LitForThe267MsFromEachEvenStart) {
  const struct {
    uint64_t us;
    bool lit;
  } cases[] = {{0, true},       {266999, true}, {267000, false},
               {533999, false}, {534000, true}, {267000ull * 1001, false}};
  for (const auto& c : cases) EXPECT_EQ(cursor_lit_at(c.us), c.lit) << c.us;
}

}  // namespace
}  // namespace pchost
