/*
 * Draws through the library in several video modes and compares the picture, the BIOS calls or raw
 * memory with what is expected. A run sets the mode, moves the pen and draws; the picture is read
 * from the rig, mostly after the run has ended, and reduced to the set of pixels that are not
 * colour 0. Lines are checked against an independent Bresenham stepper. The last tests use extreme
 * coordinates and page offsets and look for changes outside the video memory meant.
 */
#include <cstdint>
#include <algorithm>
#include <cstdlib>
#include <random>
#include <set>
#include <utility>
#include <vector>

#include "program16_fixture.h"
#include "rtlib16/rt16.h"

namespace rt16_test {
namespace {

using namespace rt16;

using Pixels = std::set<std::pair<int, int>>;

// Since lit() leaves out colour 0, a pixel wrongly drawn in that colour over an empty screen would
// not show up in the set.
class Screen16Test : public Program16Test {
 protected:
  // Pixels of the screen that are not colour 0.
  Pixels lit() {
    const pc::Screen s = screen();
    Pixels out;
    for (int y = 0; y < s.height; ++y)
      for (int x = 0; x < s.width; ++x)
        if (s.pixels[static_cast<size_t>(y * s.width + x)] != 0) out.insert({x, y});
    return out;
  }

  int pixel(int x, int y) {
    const pc::Screen s = screen();
    return s.pixels[static_cast<size_t>(y * s.width + x)];
  }

  // Records the video BIOS calls a program makes (AH, and the registers).
  void watch_video_bios() {
    // The old service is fetched before the new one replaces it, so calls still reach the BIOS.
    // The registers are saved before passing them on, because the BIOS may change them.
    const pc::Service bios = machine().service(0x10);
    machine().serve(0x10, [this, bios](pc::Regs& r) {
      calls_.push_back(r);
      bios(r);
    });
  }
  // Grows with each call until the test ends.
  std::vector<pc::Regs> calls_;
};

// The Bresenham stepping of the line paths, from (x0, y0): ties diagonal.
Pixels reference_line(int x0, int y0, int x1, int y1) {
  Pixels out;
  const int sx = x1 >= x0 ? 1 : -1, sy = y1 >= y0 ? 1 : -1;
  const int dx = std::abs(x1 - x0), dy = std::abs(y1 - y0);
  const bool x_major = dx >= dy;
  const int major = x_major ? dx : dy, minor = x_major ? dy : dx;
  // e decides between a straight and a diagonal step. From (0,0) to (9,3) it starts at -3: a
  // straight step to (1,0) makes it 3, then a diagonal one to (2,1) makes it -9. Zero counts as
  // diagonal.
  int e = 2 * minor - major, x = x0, y = y0;
  for (int i = 0; i <= major; ++i) {
    out.insert({x, y});
    if (e < 0) {
      (x_major ? x : y) += x_major ? sx : sy;
      e += 2 * minor;
    } else {
      x += sx;
      y += sy;
      e += 2 * minor - 2 * major;
    }
  }
  return out;
}

TEST_F(Screen16Test, LineToThePenDrawsOnePixelInEveryPath) {
  for (Int mode : {Int{0x12}, Int{0x13}, Int{0x04}, Int{0x06}, Int{0x0D}}) {
    run([&] {
      rt_set_video_mode(mode);
      rt_move_to(17, 9);
      rt_line_to(17, 9, 1);
    });
    EXPECT_EQ(lit(), (Pixels{{17, 9}})) << "mode " << mode;
  }
}

TEST_F(Screen16Test, HorizontalLineInMode12hChangesOnlyItsBits) {
  run([] {
    rt_set_video_mode(0x12);
    // The line is drawn over colour 15, so colour 5 has to clear bits in two planes and not merely
    // set some.
    for (Int x = 0; x < 24; ++x) rt_set_pixel(x, 7, 0x0F);
    rt_move_to(3, 7);
    rt_line_to(12, 7, 0x05);
  });
  for (int x = 0; x < 24; ++x) EXPECT_EQ(pixel(x, 7), x >= 3 && x <= 12 ? 5 : 15) << x;
  // The picture is the four planes' bits: bits 4..0 of byte 80y and 7..3 of
  // byte 80y + 1 took colour 5's plane bits, nothing else changed.
  EXPECT_EQ(lit().size(), 24u);
}

TEST_F(Screen16Test, PlanarLinesFollowBresenhamFromTheLeftEndInEitherDirection) {
  std::mt19937 random(5);
  std::uniform_int_distribution<int> x_of(0, 639), y_of(0, 479);
  for (int k = 0; k < 40; ++k) {
    const int x0 = x_of(random), y0 = y_of(random);
    int x1 = x_of(random), y1 = y_of(random);
    if (k % 5 == 0) y1 = y0;              // horizontal
    if (k % 7 == 0) x1 = x0;              // vertical
    // This comes last and so overrides a vertical choice; x moves by at most 159. For k = 0 all
    // three apply and the line shrinks to one point.
    if (k % 11 == 0) x1 = std::clamp(x0 + (y1 - y0) % 160, 0, 639);  // steep
    run([&] {
      rt_set_video_mode(0x12);
      rt_move_to(static_cast<Int>(x0), static_cast<Int>(y0));
      rt_line_to(static_cast<Int>(x1), static_cast<Int>(y1), 0x0E);
    });
    const Pixels forward = lit();
    const bool left_first = x0 <= x1;
    // Which pixel a tie picks depends on the end the stepping starts from, so the reference starts
    // at the left end too.
    EXPECT_EQ(forward, left_first ? reference_line(x0, y0, x1, y1) : reference_line(x1, y1, x0, y0))
        << x0 << "," << y0 << " -> " << x1 << "," << y1;
    run([&] {
      rt_set_video_mode(0x12);
      rt_move_to(static_cast<Int>(x1), static_cast<Int>(y1));
      rt_line_to(static_cast<Int>(x0), static_cast<Int>(y0), 0x0E);
    });
    EXPECT_EQ(lit(), forward);
  }
}

TEST_F(Screen16Test, XorLineTwiceRestoresTheScreen) {
  std::vector<uint8_t> before, once, twice;
  run([&] {
    rt_set_video_mode(0x12);
    for (Int i = 0; i < 20; ++i) {
      rt_move_to(static_cast<Int>(10 * i), 0);
      rt_line_to(static_cast<Int>(300 - 7 * i), 200, static_cast<uint16_t>(i % 15 + 1));
    }
    before = screen().pixels;
    rt_move_to(5, 190);
    // Bit 7 of the colour asks for exclusive or, and the low bits give colour 3.
    rt_line_to(400, 20, 0x0083);
    once = screen().pixels;
    rt_move_to(5, 190);
    rt_line_to(400, 20, 0x0083);
    twice = screen().pixels;
  });
  EXPECT_EQ(twice, before);
  size_t changed = 0;
  for (size_t i = 0; i < before.size(); ++i) {
    if (once[i] != before[i]) {
      EXPECT_EQ(once[i], before[i] ^ 3);
      ++changed;
    }
  }
  // The line spans 395 columns and 170 rows, so it has one pixel per column: 396.
  EXPECT_GE(changed, 396u);  // every pixel of the line
}

TEST_F(Screen16Test, ClearAfterLinesLeavesColourZeroAndTheRowCount) {
  run([&] {
    rt_set_video_mode(0x12);
    EXPECT_EQ(memory().read8(0x484), 0x1D);
    for (Int i = 0; i < 30; ++i) {
      rt_move_to(static_cast<Int>(i * 20), 0);
      rt_line_to(static_cast<Int>(639 - i * 20), 479, static_cast<uint16_t>(0x80 | (i % 15 + 1)));
    }
    rt_set_pixel(639, 479, 9);
    // Watching starts after the drawing, so the first recorded call belongs to the clearing.
    watch_video_bios();
    rt_clear_screen();
  });
  EXPECT_TRUE(lit().empty());
  EXPECT_EQ(memory().read8(0x484), 0x1D);
  ASSERT_GE(calls_.size(), 2u);
  // Function 06 with a count of 0 blanks the whole window from CX to DX; function 02 then puts the
  // cursor at the top left.
  EXPECT_EQ(calls_[0].ax, 0x0600);
  EXPECT_EQ(calls_[0].cx, 0x0000);
  EXPECT_EQ(calls_[0].dx, 0x1D4F);  // rows 0..29, columns 0..79
  EXPECT_EQ(calls_[1].ax >> 8, 0x02);
  EXPECT_EQ(calls_[1].dx, 0x0000);
}

TEST_F(Screen16Test, ClearTakesOneRowMoreFor24hAndRestoresIt) {
  run([&] {
    rt_set_video_mode(3);
    memory().write8(0x484, 0x24);
    watch_video_bios();
    rt_clear_screen();
  });
  ASSERT_FALSE(calls_.empty());
  EXPECT_EQ(calls_[0].dx >> 8, 0x25);
  EXPECT_EQ(calls_[0].bx >> 8, 0x07);  // text attribute
  EXPECT_EQ(memory().read8(0x484), 0x24);
}

TEST_F(Screen16Test, StylePatternWorksAsSequenceOnVerticalAndByColumnOnHorizontalLines) {
  run([] {
    rt_set_video_mode(0x12);
    rt_move_to(100, 10);
    rt_line_to(100, 17, 0xAA02);  // pattern 10101010: draw mask 01010101
    // Column 200 is a multiple of 8, so the mask starts on a byte boundary and again skips the
    // first pixel.
    rt_move_to(200, 10);
    rt_line_to(215, 10, 0xAA02);
  });
  Pixels expected;
  for (int y = 11; y <= 17; y += 2) expected.insert({100, y});
  for (int x = 201; x <= 215; x += 2) expected.insert({x, 10});
  EXPECT_EQ(lit(), expected);
}

TEST_F(Screen16Test, Mode13hLineIsDrawnFromBothEnds) {
  run([] {
    rt_set_video_mode(0x13);
    rt_move_to(10, 10);
    rt_line_to(20, 14, 0xC8);
    rt_move_to(100, 10);
    rt_line_to(110, 13, 0xC9);
  });
  const Pixels p = lit();
  // 11 pixels, the middle one (15, 12) drawn from both sides; the second
  // line's middle falls between rows, so its two halves meet on two pixels.
  EXPECT_EQ(p.size(), 11u + 12u);
  // Mirroring about the middle swaps the ends, so each coordinate maps to the sum of both ends
  // minus itself: 10 + 20 = 30 and 10 + 14 = 24 for the first line, 210 and 23 for the second.
  for (const auto& [x, y] : p) {
    if (x < 50)
      EXPECT_TRUE(p.count({30 - x, 24 - y})) << x << "," << y;  // point symmetric
    else
      EXPECT_TRUE(p.count({210 - x, 23 - y})) << x << "," << y;
  }
  EXPECT_EQ(pixel(10, 10), 0xC8);
  EXPECT_EQ(pixel(15, 12), 0xC8);
  EXPECT_EQ(pixel(20, 14), 0xC8);
}

TEST_F(Screen16Test, CgaAndBiosPaths) {
  run([] {
    rt_set_video_mode(4);
    rt_move_to(0, 0);
    rt_line_to(9, 3, 2);
  });
  EXPECT_EQ(lit(), reference_line(0, 0, 9, 3));
  EXPECT_EQ(pixel(9, 3), 2);
  run([&] {
    rt_set_video_mode(3);
    watch_video_bios();
    rt_move_to(5, 1);
    rt_line_to(0, 3, 0x8F);
  });
  Pixels dots;
  for (const pc::Regs& r : calls_) {
    // Function 0C writes one pixel, and the colour byte 8F goes to the BIOS whole, bit 7 included.
    ASSERT_EQ(r.ax, 0x0C8F);
    dots.insert({r.cx, r.dx});
  }
  // The reference starts at the pen, the right end here, unlike for the planar lines.
  EXPECT_EQ(dots, reference_line(5, 1, 0, 3));
}

TEST_F(Screen16Test, PixelsSetAndRead) {
  run([] {
    rt_set_video_mode(0x12);
    rt_set_pixel(639, 479, 0x0A);
    EXPECT_EQ(rt_read_pixel(639, 479), 0x0A);
    rt_set_pixel(639, 479, 0x83);
    // 0A exclusive or 3 is 9.
    EXPECT_EQ(rt_read_pixel(639, 479), 0x09);
    rt_set_video_mode(0x13);
    rt_set_pixel(319, 199, 0xFE);
    EXPECT_EQ(rt_read_pixel(319, 199), 0xFE);
    // No rt_move_to comes before this: setting the pixel also moved the pen to (319, 199), and the
    // line from there to the origin passes (160, 100).
    rt_line_to(0, 0, 0x11);  // the pen stood on the pixel
    EXPECT_EQ(rt_read_pixel(160, 100), 0x11);
  });
}

TEST_F(Screen16Test, EveryWriteStaysInVideoMemoryWhateverTheCoordinates) {
  const std::vector<uint8_t> ram_before = [&] {
    std::vector<uint8_t> v(0xA0000);
    memory().read_block(0, v.data(), 0xA0000);
    return v;
  }();
  for (Int mode : {Int{0x12}, Int{0x13}, Int{0x04}, Int{0x06}, Int{0x10}, Int{0x0D}}) {
    run([&] {
      rt_set_video_mode(mode);
      // Each point is joined to each, itself included. From -32768 to 32767 the distance is 65535,
      // more than a signed 16-bit number holds.
      const Int far[][2] = {{-32768, -32768}, {32767, 32767}, {-32768, 32767}, {32767, -32768},
                            {-5, 100}, {100, -5}, {700, 500}, {639, 479}};
      for (const auto& a : far)
        for (const auto& b : far) {
          rt_move_to(a[0], a[1]);
          rt_line_to(b[0], b[1], 0x0F);
          rt_set_pixel(b[0], b[1], 0x0F);
        }
    });
  }
  // Nothing outside the program's own memory (below 20000h) and video
  // memory changed.
  std::vector<uint8_t> ram_after(0xA0000);
  memory().read_block(0, ram_after.data(), 0xA0000);
  for (uint32_t a = 0x20000; a < 0xA0000; ++a) ASSERT_EQ(ram_after[a], ram_before[a]) << std::hex << a;
}

TEST_F(Screen16Test, APageOffsetCannotCarryPlanarWritesPastThePlanes) {
  std::vector<uint8_t> text_before(0x10000), text_after(0x10000);
  run([&] {
    rt_set_video_mode(0x12);
    memory().read_block(0xB0000, text_before.data(), 0x10000);
    // Row 400 starts 32000 bytes further on, at 17CF0 when counted from the start of the planes.
    // Wrapped to 16 bits that is 7CF0; unwrapped it would land at B7CF0, inside the block compared
    // here.
    memory().write16(0x44E, 0xFFF0);  // a page far up in the planes
    for (Int y = 400; y < 480; y += 7) {
      rt_move_to(0, y);
      rt_line_to(639, y, 0x0F);
      rt_set_pixel(600, y, 0x0F);
    }
    memory().read_block(0xB0000, text_after.data(), 0x10000);
  });
  EXPECT_EQ(text_after, text_before);
}

}  // namespace
}  // namespace rt16_test
