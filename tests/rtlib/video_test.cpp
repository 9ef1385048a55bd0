#include <cstdint>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "program_fixture.h"
#include "rtlib/rt.h"

namespace rt_test {
namespace {

constexpr Channel kWindow = 6;

class VideoTest : public ProgramTest {
 protected:
  // A source picture in program memory: value 1 + (r * 7 + c * 3) mod 251,
  // never 0, so that every copied byte shows against the cleared screen.
  static uint8_t pattern(int64_t r, int64_t c) { return static_cast<uint8_t>(1 + (r * 7 + c * 3) % 251); }

  Address make_picture(int32_t rows, int32_t columns) {
    const Address at = rt_alloc_bytes(rows * columns);
    for (int32_t r = 0; r < rows; ++r)
      for (int32_t c = 0; c < columns; ++c)
        memory().write8(at + static_cast<uint32_t>(r * columns + c), pattern(r, c));
    return at;
  }

  // One byte of video memory, positioning the window itself: only after the
  // library has finished drawing.
  uint8_t video_byte(uint32_t offset) {
    pc::Regs r;
    r.ax = 0x4F05;
    r.dx = static_cast<uint16_t>(offset >> 16);  // 64 KB granularity
    pc().machine().interrupt(0x10, r);
    return memory().read8(0xA0000 + (offset & 0xFFFF));
  }

  // Every byte behind the window in banks 0..31 (the whole linear memory
  // when the window holds it), the window positioned by the test itself.
  std::vector<uint8_t> all_banks() {
    std::vector<uint8_t> out(32u * 0x10000);
    for (uint16_t bank = 0; bank < 32; ++bank) {
      pc::Regs r;
      r.ax = 0x4F05;
      r.dx = bank;
      pc().machine().interrupt(0x10, r);
      memory().read_block(0xA0000, out.data() + bank * 0x10000u, 0x10000);
    }
    return out;
  }

  // What draw() leaves on the screen and behind the window, and the window
  // moves it asks for; on_move runs after each move the BIOS makes (and may
  // change what lies under the stores).
  struct Drawn {
    std::vector<uint16_t> banks;
    std::vector<uint8_t> pixels, video;
    std::vector<uint8_t> palette;
  };
  Drawn drawn_by(int32_t mode, const std::function<void()>& draw,
                 const std::function<void(int, uint16_t)>& on_move = nullptr) {
    rt_set_video_mode(mode);
    pc::Machine& m = pc().machine();
    const pc::Service bios = m.service(0x10);
    Drawn d;
    m.serve(0x10, [&](pc::Regs& r) {
      const bool move = r.ax == 0x4F05 && r.bh() == 0;
      bios(r);
      if (!move) return;
      d.banks.push_back(r.dx);
      if (on_move) on_move(static_cast<int>(d.banks.size()), d.banks.back());
    });
    draw();
    m.serve(0x10, bios);
    const pc::Screen s = screen();
    d.pixels = s.pixels;
    for (const pc::Rgb& c : s.palette) d.palette.insert(d.palette.end(), {c.r, c.g, c.b});
    d.video = all_banks();
    return d;
  }

  // The first place two results differ, or "" when they are the same.
  static std::string difference(const Drawn& a, const Drawn& b) {
    if (a.banks != b.banks) return "window moves";
    if (a.palette != b.palette) return "palette";
    if (a.pixels.size() != b.pixels.size()) return "screen size";
    for (size_t i = 0; i < a.pixels.size(); ++i)
      if (a.pixels[i] != b.pixels[i]) return "screen pixel " + std::to_string(i);
    for (size_t i = 0; i < a.video.size(); ++i)
      if (a.video[i] != b.video[i]) return "video byte " + std::to_string(i);
    return "";
  }

  // rt_put_image as single pixels, left to right and top to bottom: each
  // on-screen pixel's bytes read one by one from the source (FFh outside
  // the address space), lowest first.
  void put_image_by_pixels(Address source, int32_t rows, int32_t columns, int32_t y, int32_t x,
                           int32_t source_row_length) {
    const VideoState& v = rt_video_state();
    const int64_t b = v.bytes_per_pixel, s = b == 3 ? 4 : b;
    const int64_t top = std::max<int64_t>(y, 0), bottom = std::min<int64_t>(int64_t{y} + rows, v.screen_height);
    const int64_t left = std::max<int64_t>(x, 0), right = std::min<int64_t>(int64_t{x} + columns, v.screen_width);
    for (int64_t py = top; py < bottom; ++py)
      for (int64_t px = left; px < right; ++px) {
        const int64_t from = int64_t{source} + (py - y) * int64_t{source_row_length} * s + (px - x) * s;
        uint32_t colour = 0;
        for (int64_t i = 0; i < b; ++i) {
          const int64_t at = from + i;
          const uint8_t byte = at >= 0 && at <= int64_t{0xFFFFFFFF} ? memory().read8(static_cast<uint32_t>(at)) : 0xFF;
          colour |= uint32_t{byte} << (8 * i);
        }
        rt_set_pixel(static_cast<int32_t>(px), static_cast<int32_t>(py), colour);
      }
  }

  // A character at (x, y) as its single pixels, from the font and cell
  // height the BIOS gives now, as rt_write_char draws it.
  void char_by_pixels(uint8_t c, int32_t x, int32_t y, uint32_t fg, uint32_t bg) {
    const uint32_t h = memory().read16(0x485);
    const uint32_t glyph = pc::linear(memory().read16(0x43 * 4 + 2), memory().read16(0x43 * 4)) + c * h;
    for (uint32_t row = 0; row < h; ++row) {
      const uint8_t bits = memory().read8(glyph + row);
      for (int32_t bit = 0; bit < 8; ++bit)
        rt_set_pixel(x + bit, y + static_cast<int32_t>(row), (bits & (0x80 >> bit)) ? fg : bg);
    }
  }

  uint32_t glyph16(uint8_t c) {
    const uint32_t font = pc::linear(memory().read16(0x43 * 4 + 2), memory().read16(0x43 * 4));
    return font + c * 16u;
  }

  // The 8 x h cell at (x, y) shows the glyph: fg where its bit is 1, bg where 0.
  void expect_cell(const pc::Screen& s, int x, int y, uint32_t glyph, int h, int fg, int bg) {
    for (int row = 0; row < h; ++row) {
      const uint8_t bits = memory().read8(glyph + static_cast<uint32_t>(row));
      for (int bit = 0; bit < 8; ++bit)
        ASSERT_EQ(s.pixels[static_cast<size_t>((y + row) * s.width + x + bit)],
                  (bits & (0x80 >> bit)) ? fg : bg)
            << "cell (" << x << "," << y << ") row " << row << " bit " << bit;
    }
  }
};

TEST_F(VideoTest, Mode101hState) {
  run([&] {
    rt_set_video_mode(0x101);
    const VideoState& v = rt_video_state();
    EXPECT_EQ(v.mode, 0x101);
    EXPECT_EQ(v.screen_width, 640);
    EXPECT_EQ(v.screen_height, 480);
    EXPECT_EQ(v.bytes_per_line, 640);
    EXPECT_EQ(v.bytes_per_pixel, 1);
    EXPECT_EQ(v.bank_shift, 0);
    EXPECT_EQ(v.write_bank, 0);
    EXPECT_EQ(v.read_bank, 0xFFFF);
    EXPECT_EQ(v.colour, 7u);  // index 7 on index 0
    EXPECT_EQ(memory().read16(0x485), 16);
    EXPECT_NE(v.font_8x8, 0u);
    EXPECT_NE(v.font_8x14, 0u);
  });
}

TEST_F(VideoTest, FullPictureAtColumn160WritesOnlyTheRightPart) {
  run([&] {
    rt_set_video_mode(0x101);
    const Address picture = make_picture(480, 480);
    rt_put_image(picture, 480, 480, 0, 160, 480);
    const pc::Screen s = screen();
    ASSERT_EQ(s.width, 640);
    ASSERT_EQ(s.height, 480);
    for (int r = 0; r < 480; ++r)
      for (int c = 0; c < 640; ++c)
        ASSERT_EQ(s.pixels[static_cast<size_t>(r * 640 + c)], c < 160 ? 0 : pattern(r, c - 160))
            << "row " << r << " column " << c;
  });
}

TEST_F(VideoTest, NarrowCopiesAtEveryAlignment) {
  run([&] {
    rt_set_video_mode(0x101);
    const Address picture = make_picture(2, 16);
    for (int32_t x : {1, 2, 3, 4, 161, 163}) {
      for (int32_t columns : {1, 2, 3, 5, 9}) {
        rt_clear_screen();
        // Row 102 of 640 bytes crosses a bank boundary at column 256.
        const int32_t y = x > 100 ? 102 : 100;
        rt_put_image(picture, 2, columns, y, x, 16);
        const pc::Screen s = screen();
        for (int r = 0; r < 2; ++r)
          for (int c = x - 3; c < x + columns + 3; ++c) {
            const int expected = (c >= x && c < x + columns) ? pattern(r, c - x) : 0;
            ASSERT_EQ(s.pixels[static_cast<size_t>((y + r) * 640 + c)], expected)
                << "x " << x << " columns " << columns << " row " << r << " column " << c;
          }
      }
    }
  });
}

TEST_F(VideoTest, BankBoundaryInsideARow) {
  run([&] {
    rt_set_video_mode(0x101);
    const Address picture = make_picture(1, 640);
    rt_put_image(picture, 1, 640, 102, 0, 640);  // offset 65280: the bank changes at column 256
    const pc::Screen s = screen();
    for (int c = 0; c < 640; ++c) ASSERT_EQ(s.pixels[static_cast<size_t>(102 * 640 + c)], pattern(0, c)) << c;
    EXPECT_EQ(rt_video_state().write_bank, 1);
  });
}

// Three rows over the first bank boundary, at an odd column, in each pixel
// width: the window moves once, between the two runs of the middle row, and
// only when the bank changes.
TEST_F(VideoTest, BankCallsFallBetweenTheRunsOfARow) {
  struct Case {
    int32_t mode, bytes_per_pixel, bytes_per_line;
  };
  for (const Case& c : {Case{0x101, 1, 640}, Case{0x111, 2, 1280}, Case{0x112, 4, 2560}}) {
    run([&] {
      rt_set_video_mode(c.mode);
      const int32_t b = c.bytes_per_pixel, x = 3, columns = 500;
      const int32_t y = 0x10000 / c.bytes_per_line - 1;
      const Address picture = make_picture(3, columns * b);
      auto expected = [&](uint32_t offset) {
        const int64_t r = offset / c.bytes_per_line - y, k = offset % c.bytes_per_line - x * b;
        return (r >= 0 && r < 3 && k >= 0 && k < columns * b) ? pattern(r, k) : 0;
      };
      auto window_is = [&](uint32_t bank, bool written) {
        for (uint32_t o = 0; o < 0x10000; ++o)
          ASSERT_EQ(memory().read8(0xA0000 + o), written ? expected(bank * 0x10000 + o) : 0)
              << "mode " << c.mode << " bank " << bank << " offset " << o;
      };
      pc::Machine& m = pc().machine();
      const pc::Service bios = m.service(0x10);
      std::vector<uint16_t> banks;
      bool watch = true;
      m.serve(0x10, [&](pc::Regs& r) {
        const bool move = r.ax == 0x4F05 && r.bh() == 0;
        if (move) banks.push_back(r.dx);
        if (move && watch) window_is(0, true);  // bank 0 complete before the move
        bios(r);
        if (move && watch) window_is(1, false);  // bank 1 still untouched
      });
      rt_put_image(picture, 3, columns, y, x, columns);
      EXPECT_EQ(banks, std::vector<uint16_t>{1}) << c.mode;
      window_is(1, true);
      EXPECT_EQ(rt_video_state().write_bank, 1);
      watch = false;
      banks.clear();
      rt_put_image(picture, 3, columns, y, x, columns);
      EXPECT_EQ(banks, (std::vector<uint16_t>{0, 1})) << c.mode;
      window_is(1, true);
      m.serve(0x10, bios);
    });
  }
}

// Source rows that run past the end of memory read FFh there; rows in the
// first MiB come through their owners (here the BIOS data area's clock).
TEST_F(VideoTest, SourceRowsOutsidePlainMemory) {
  run([&] {
    rt_set_video_mode(0x101);
    const uint32_t end = memory().size();
    for (uint32_t i = 0; i < 3; ++i) memory().write8(end - 3 + i, static_cast<uint8_t>(0x21 + i));
    rt_put_image(end - 3, 1, 8, 10, 20, 8);
    const uint32_t ticks = memory().read32(0x46C);
    rt_put_image(0x46C, 1, 4, 11, 20, 4);
    const pc::Screen s = screen();
    for (int c = 0; c < 8; ++c)
      EXPECT_EQ(s.pixels[static_cast<size_t>(10 * 640 + 20 + c)], c < 3 ? 0x21 + c : 0xFF) << c;
    for (int c = 0; c < 4; ++c)
      EXPECT_EQ(s.pixels[static_cast<size_t>(11 * 640 + 20 + c)], static_cast<uint8_t>(ticks >> (8 * c)))
          << c;
  });
}

TEST_F(VideoTest, EmptyAndOffScreenRectanglesDrawNothingOutside) {
  run([&] {
    rt_set_video_mode(0x101);
    const Address picture = make_picture(10, 10);
    rt_put_image(picture, 0, 5, 10, 10, 10);
    rt_put_image(picture, 5, 0, 10, 10, 10);
    rt_put_image(picture, -1, 5, 10, 10, 10);
    rt_put_image(picture, 5, -3, 10, 10, 10);
    rt_put_image(picture, 5, 5, 480, 0, 10);
    rt_put_image(picture, 5, 5, 0, 640, 10);
    rt_put_image(picture, 5, 5, -5, 0, 10);
    EXPECT_EQ(rt_take_error(), 0);
    pc::Screen s = screen();
    for (uint8_t p : s.pixels) ASSERT_EQ(p, 0);

    rt_put_image(picture, 10, 10, 475, 635, 10);        // clipped at the right and the bottom
    rt_put_image(picture, 10, 10, -4, -3, 10);          // clipped at the left and the top
    rt_put_image(picture, 1, INT32_MAX, 470, 630, 10);  // columns x bytes is no 32-bit product
    s = screen();
    for (int r = 0; r < 480; ++r)
      for (int c = 0; c < 640; ++c) {
        int expected = 0;
        if (r >= 475 && c >= 635) expected = pattern(r - 475, c - 635);
        if (r < 6 && c < 7) expected = pattern(r + 4, c + 3);
        if (r == 470 && c >= 630) expected = pattern(0, c - 630);
        ASSERT_EQ(s.pixels[static_cast<size_t>(r * 640 + c)], expected) << r << "," << c;
      }
  });
}

TEST_F(VideoTest, TextCellsAndCursor) {
  run([&] {
    rt_set_video_mode(0x101);
    rt_set_colour(0x0507);  // 7 on 5, so that the whole cell shows
    rt_locate(2, 3);
    EXPECT_EQ(rt_video_state().cursor_x, 24);
    EXPECT_EQ(rt_video_state().cursor_y, 32);
    rt_write_zero_text("AB\r\n", kWindow);
    EXPECT_EQ(rt_video_state().cursor_x, 0);
    EXPECT_EQ(rt_video_state().cursor_y, 48);
    const pc::Screen s = screen();
    expect_cell(s, 24, 32, glyph16('A'), 16, 7, 5);
    expect_cell(s, 32, 32, glyph16('B'), 16, 7, 5);
    EXPECT_EQ(s.pixels[32 * 640 + 23], 0);
    EXPECT_EQ(s.pixels[32 * 640 + 40], 0);
    EXPECT_EQ(s.pixels[48 * 640 + 24], 0);
  });
}

// A character cell stores the same bytes, with the same window moves, as
// its single pixels would: over a bank boundary and cut at the right and
// bottom edges, in each pixel width.
TEST_F(VideoTest, CellsStoreWhatTheirPixelsWould) {
  struct Case {
    int32_t mode, bytes_per_line, x, y;
  };
  for (const Case& c : {Case{0x101, 640, 252, 102}, Case{0x111, 1280, 124, 51}, Case{0x112, 2560, 380, 25},
                        Case{0x101, 640, 636, 470}, Case{0x112, 2560, 635, 471}}) {
    run([&] {
      rt_set_video_mode(c.mode);
      pc::Machine& m = pc().machine();
      const pc::Service bios = m.service(0x10);
      std::vector<uint16_t> banks;
      m.serve(0x10, [&](pc::Regs& r) {
        if (r.ax == 0x4F05 && r.bh() == 0) banks.push_back(r.dx);
        bios(r);
      });
      // Foreground and background as the text colour gives them in each width.
      const int32_t b = rt_video_state().bytes_per_pixel;
      const uint32_t colour = b == 1 ? 0x0507u : 0x00C0FFEEu;
      const uint32_t fg = b == 1 ? 7 : b == 2 ? 0xFFEE : colour, bg = b == 1 ? 5 : b == 2 ? 0xC0 : 0;
      const uint32_t first = static_cast<uint32_t>(c.y * c.bytes_per_line), n = 16u * c.bytes_per_line;
      auto bytes_drawn = [&] {
        std::vector<uint8_t> out;
        for (uint32_t o = first; o < first + n; ++o) out.push_back(video_byte(o));
        return out;
      };
      const uint8_t row0 = memory().read8(glyph16('W'));

      rt_set_pixel(0, 0, 0);  // window at bank 0
      banks.clear();
      rt_set_colour(colour);
      rt_move_to(c.x, c.y);
      rt_write_char('W', kWindow);
      const std::vector<uint16_t> cell_banks = banks;
      const std::vector<uint8_t> cell = bytes_drawn();
      ASSERT_EQ(cell.size(), n);
      EXPECT_EQ(cell[static_cast<size_t>(c.x * b)], static_cast<uint8_t>((row0 & 0x80) ? fg : bg)) << c.mode;

      rt_clear_screen();
      rt_set_pixel(0, 0, 0);
      banks.clear();
      for (uint32_t row = 0; row < 16; ++row) {
        const uint8_t bits = memory().read8(glyph16('W') + row);
        for (int32_t bit = 0; bit < 8; ++bit)
          rt_set_pixel(c.x + bit, c.y + static_cast<int32_t>(row), (bits & (0x80 >> bit)) ? fg : bg);
      }
      EXPECT_EQ(cell_banks, banks) << c.mode << " at " << c.x << "," << c.y;
      EXPECT_EQ(cell, bytes_drawn()) << c.mode << " at " << c.x << "," << c.y;
      m.serve(0x10, bios);
    });
  }
}

TEST_F(VideoTest, TheSeventyNinthCharacterWraps) {
  run([&] {
    rt_set_video_mode(0x101);
    rt_set_colour(0x0507);
    rt_locate(0, 0);
    for (int i = 0; i < 78; ++i) rt_write_char('x', kWindow);
    EXPECT_EQ(rt_video_state().cursor_x, 624);
    EXPECT_EQ(rt_video_state().cursor_y, 0);
    rt_write_char('x', kWindow);
    EXPECT_EQ(rt_video_state().cursor_x, 0);
    EXPECT_EQ(rt_video_state().cursor_y, 16);
    const pc::Screen s = screen();
    EXPECT_NE(s.pixels[631], 0);
    EXPECT_EQ(s.pixels[632], 0);  // the 80th position is never written
  });
}

TEST_F(VideoTest, CellsAreCutAtTheBottom) {
  run([&] {
    rt_set_video_mode(0x101);
    rt_set_colour(0x0507);
    rt_move_to(0, 470);
    rt_write_char('A', kWindow);
    const pc::Screen s = screen();
    for (int r = 470; r < 480; ++r) EXPECT_NE(s.pixels[static_cast<size_t>(r * 640)], 0) << r;
    for (int r = 0; r < 8; ++r) EXPECT_EQ(s.pixels[static_cast<size_t>(r * 640)], 0) << r;
  });
}

TEST_F(VideoTest, FontUnits) {
  run([&] {
    rt_set_video_mode(0x101);
    const VideoState& v = rt_video_state();
    rt_move_to(0, 0);
    rt_write_char('A', rt_channel(6, 1));
    rt_write_char(0xDB, rt_channel(6, 1));  // upper half of the 8 x 8 set
    EXPECT_EQ(v.cursor_x, 16);
    rt_write_char('\n', rt_channel(6, 1));
    EXPECT_EQ(v.cursor_y, 8);
    rt_write_char('\r', rt_channel(6, 2));
    rt_write_char('g', rt_channel(6, 2));
    rt_write_char('\n', rt_channel(6, 2));
    EXPECT_EQ(v.cursor_y, 22);
    const pc::Screen s = screen();
    expect_cell(s, 0, 0, v.font_8x8 + 'A' * 8u, 8, 7, 0);
    expect_cell(s, 8, 0, v.font_8x8 + 0xDB * 8u, 8, 7, 0);
    expect_cell(s, 0, 8, v.font_8x14 + 'g' * 14u, 14, 7, 0);
    EXPECT_EQ(s.pixels[7 * 640 + 15], 7);  // the block glyph is solid
  });
}

TEST_F(VideoTest, Mode3HasNoBytePixels) {
  run([&] {
    rt_set_error_trap(0);
    rt_set_video_mode(0x101);
    rt_set_video_mode(3);
    EXPECT_EQ(rt_video_state().mode, 3);
    EXPECT_EQ(rt_video_state().bytes_per_pixel, 0);
    EXPECT_EQ(rt_take_error(), 0);
    rt_put_image(rt_alloc_bytes(4), 1, 4, 0, 0, 4);
    EXPECT_EQ(rt_take_error(), 15);
  });
}

TEST_F(VideoTest, RefusedVesaModeRaisesError15) {
  run([&] {
    rt_set_error_trap(0);
    rt_set_video_mode(0x1FF);
    EXPECT_EQ(rt_take_error(), 15);
    EXPECT_EQ(rt_video_state().mode, 0x1FF);  // recorded as if set
  });
  EXPECT_EQ(run_any([&] { rt_set_video_mode(0x1FF); }), 15);
  EXPECT_NE(host_.console.find("RUN-TIME ERROR 15: VIDEO MODE "), std::string::npos);
}

TEST_F(VideoTest, WideVesaModesCopyTheirPixelWidths) {
  struct Case {
    int32_t mode;
    int32_t bytes_per_pixel;
    uint32_t colour;
    int32_t bytes_per_line;
  };
  for (const Case& c : {Case{0x111, 2, 0x0000AD55u, 1280}, Case{0x112, 4, 0x00A0A0A0u, 2560}}) {
    run([&] {
      rt_set_video_mode(c.mode);
      const VideoState& v = rt_video_state();
      ASSERT_EQ(v.bytes_per_pixel, c.bytes_per_pixel);
      EXPECT_EQ(v.colour, c.colour);
      ASSERT_EQ(v.bytes_per_line, c.bytes_per_line);
      // 3 x 2 pixels at an odd column, in a bank other than 0.
      const int32_t b = c.bytes_per_pixel;
      const Address picture = make_picture(2, 3 * b);
      rt_put_image(picture, 2, 3, 300, 5, 3);
      for (int r = 0; r < 2; ++r) {
        const uint32_t line = static_cast<uint32_t>((300 + r) * c.bytes_per_line);
        EXPECT_EQ(video_byte(line + 5 * b - 1), 0) << c.mode;
        for (int k = 0; k < 3 * b; ++k) EXPECT_EQ(video_byte(line + 5 * b + k), pattern(r, k)) << c.mode;
        EXPECT_EQ(video_byte(line + 8 * b), 0) << c.mode;
      }
    });
  }
}

TEST_F(VideoTest, PixelsAreBoundedAsUnsigned) {
  run([&] {
    rt_set_video_mode(0x101);
    rt_set_pixel(-1, 5, 9);
    EXPECT_EQ(rt_video_state().cursor_x, 0xFFFF);
    EXPECT_EQ(rt_video_state().cursor_y, 5);
    rt_set_pixel(640, 0, 9);
    rt_set_pixel(0, 480, 9);
    rt_set_pixel(639, 479, 9);
    EXPECT_EQ(rt_read_pixel(639, 479), 9);
    const pc::Screen s = screen();
    int set = 0;
    for (uint8_t p : s.pixels) set += p != 0;
    EXPECT_EQ(set, 1);
  });
}

TEST_F(VideoTest, LinesFollowTheStylePattern) {
  run([&] {
    rt_set_video_mode(0x101);
    rt_move_to(10, 20);
    rt_line_to(25, 20, 4, 0x0F);  // four on, four off
    EXPECT_EQ(rt_video_state().cursor_x, 25);
    rt_move_to(0, 0);
    rt_line_to(3, 9, 6);  // steep: one pixel per row
    pc::Screen s = screen();
    for (int x = 10; x <= 25; ++x)
      EXPECT_EQ(s.pixels[static_cast<size_t>(20 * 640 + x)], ((x - 10) & 4) ? 0 : 4) << x;
    for (int y = 0; y <= 9; ++y) {
      int on = 0;
      for (int x = 0; x < 8; ++x) on += s.pixels[static_cast<size_t>(y * 640 + x)] == 6;
      EXPECT_EQ(on, 1) << y;
    }
    EXPECT_EQ(s.pixels[9 * 640 + 3], 6);
    // Lines that run far off the screen end there.
    rt_move_to(630, 470);
    rt_line_to(INT32_MAX, 471, 8);
    rt_move_to(5, 470);
    rt_line_to(-2000000000, 300, 8);
    s = screen();
    EXPECT_EQ(s.pixels[470 * 640 + 635], 8);
    EXPECT_EQ(s.pixels[470 * 640 + 3], 8);
  });
}

TEST_F(VideoTest, PlanarPixelsReplaceOrExclusiveOr) {
  run([&] {
    rt_set_video_mode(0x12);
    rt_set_pixel(3, 0, 5);
    rt_set_pixel(700, 0, 5);  // off the screen: not a pixel of the next line
    pc::Screen s = screen();
    EXPECT_EQ(s.pixels[3], 5);
    EXPECT_EQ(s.pixels[2], 0);
    EXPECT_EQ(s.pixels[4], 0);
    EXPECT_EQ(s.pixels[640 + 60], 0);
    rt_set_pixel(3, 0, 0x86);
    s = screen();
    EXPECT_EQ(s.pixels[3], 5 ^ 6);
    EXPECT_EQ(rt_read_pixel(3, 0), 5 ^ 6);
  });
}

TEST_F(VideoTest, Mode13hWindowDrawsEightByEightCells) {
  run([&] {
    rt_set_video_mode(0x13);
    rt_set_colour(0x0209);
    rt_write_zero_text("Hi", kWindow);
    const pc::Screen s = screen();
    const uint32_t font = rt_video_state().font_8x8;
    expect_cell(s, 0, 0, font + 'H' * 8u, 8, 9, 2);
    expect_cell(s, 8, 0, font + 'i' * 8u, 8, 9, 2);
    EXPECT_EQ(memory().read8(0x450), 2);
  });
}

TEST_F(VideoTest, ClearScreenInVesaModes) {
  run([&] {
    rt_set_video_mode(0x101);
    const Address picture = make_picture(480, 640);
    rt_put_image(picture, 480, 640, 0, 0, 640);
    rt_locate(5, 5);
    rt_clear_screen();
    const pc::Screen s = screen();
    for (uint8_t p : s.pixels) ASSERT_EQ(p, 0);
    EXPECT_EQ(rt_video_state().cursor_x, 0);
    EXPECT_EQ(rt_video_state().cursor_y, 0);
  });
}

// Pictures stored a bank at a time give what their single pixels would, in
// every mode the library copies to: random rectangles, clipped ones and
// absurd ones (sizes and places far outside the screen, source rows before
// the picture, running backwards, or past the end of memory).
TEST_F(VideoTest, PicturesStoreWhatTheirPixelsWould) {
  struct Rect {
    int32_t rows, columns, y, x, source_row_length;
    int64_t source_from_end = 0;  // when not 0: the source this far below the end of memory
  };
  std::vector<Rect> rects = {
      {480, 480, 0, 160, 480},                     // the viewers' picture
      {3, 700, 101, -30, 700},                     // over a bank boundary, cut at both sides
      {50, 50, -20, 620, 60},                      // cut at the top and the right
      {INT32_MAX, 4, 470, 2, 4},                   // rows far past the bottom
      {2, INT32_MAX, 5, -2000000000, 8},           // columns from far left
      {5, 9, 300, 7, -9},                          // source rows running backwards
      {1, 1, 599, 799, 1},                         // the last pixel of the largest mode
      {0, 10, 0, 0, 10},       {10, -1, 0, 0, 10},  // empty
      {20, 600, 100, 20, 600, 5000},               // later rows past the end of memory
      {3, 40, 200, 30, INT32_MAX, 100},            // later rows past 4 GB
  };
  std::mt19937 random(1234);
  const auto pick = [&](int32_t lo, int32_t hi) { return std::uniform_int_distribution<int32_t>(lo, hi)(random); };
  for (int i = 0; i < 8; ++i) rects.push_back({pick(1, 620), pick(1, 900), pick(-200, 650), pick(-300, 850), pick(0, 900)});
  for (const int32_t mode : {0x13, 0x100, 0x101, 0x103, 0x111, 0x112}) {
    run([&] {
      // The source: 4 MB of pattern, the rectangles starting 1 MB into it.
      constexpr int32_t kSourceBytes = 4 << 20;
      const Address block = rt_alloc_bytes(kSourceBytes);
      uint8_t* bytes = memory().span(block, kSourceBytes);
      ASSERT_NE(bytes, nullptr);
      for (int32_t k = 0; k < kSourceBytes; ++k) bytes[k] = pattern(k / 997, k % 997);
      for (const Rect& r : rects) {
        const Address source =
            r.source_from_end == 0 ? block + (1 << 20) : static_cast<Address>(memory().size() - r.source_from_end);
        const Drawn fast = drawn_by(mode, [&] { rt_put_image(source, r.rows, r.columns, r.y, r.x, r.source_row_length); });
        const Drawn slow =
            drawn_by(mode, [&] { put_image_by_pixels(source, r.rows, r.columns, r.y, r.x, r.source_row_length); });
        EXPECT_EQ(difference(fast, slow), "") << "mode " << std::hex << mode << std::dec << ": " << r.rows << " x "
                                              << r.columns << " at " << r.x << "," << r.y;
      }
    });
  }
}

// Whatever a window move does to the screen, the stores after it land as
// single pixels' would: the BIOS call is where any code may run, and what
// backs the window is looked up again after it.
TEST_F(VideoTest, StoresFollowWhatAWindowMoveChanges) {
  struct Change {
    const char* what;
    std::function<void(uint16_t bank)> apply;
  };
  pc::Machine* m = nullptr;
  const auto bios = [&](uint16_t ax, uint16_t dx) {
    pc::Regs r;
    r.ax = ax;
    r.dx = dx;
    m->interrupt(0x10, r);
  };
  const std::vector<Change> changes = {
      {"a program write into the window", [&](uint16_t) { memory().write32(0xA0000 + 0x40, 0xDEADBEEF); }},
      {"the window moved one bank further", [&](uint16_t bank) { bios(0x4F05, static_cast<uint16_t>(bank + 1)); }},
      {"a mode set to 13h", [&](uint16_t) { bios(0x0013, 0); }},
      {"a mode set to the planar 12h", [&](uint16_t) { bios(0x0012, 0); }},
      {"a palette change",
       [&](uint16_t) {
         m->out8(0x3C8, 7);
         for (uint8_t c : {63, 0, 31}) m->out8(0x3C9, c);
       }},
  };
  for (const Change& change : changes) {
    for (int nth : {1, 2, 3, 4}) {
      run([&] {
        m = &pc().machine();
        const Address picture = make_picture(200, 600);
        bool busy = false;
        const auto on_move = [&](int moves, uint16_t bank) {
          if (moves != nth || busy) return;
          busy = true;  // the change's own calls are not changes again
          change.apply(bank);
          busy = false;
        };
        const auto picture_and_cell = [&](bool fast) {
          if (fast) {
            rt_put_image(picture, 200, 600, 20, 10, 600);
            rt_set_colour(0x0507);
            rt_move_to(252, 102);  // the first row of the cell crosses into bank 1
            rt_write_char('W', kWindow);
          } else {
            put_image_by_pixels(picture, 200, 600, 20, 10, 600);
            char_by_pixels('W', 252, 102, 7, 5);
          }
        };
        const Drawn fast = drawn_by(0x101, [&] { picture_and_cell(true); }, on_move);
        const Drawn slow = drawn_by(0x101, [&] { picture_and_cell(false); }, on_move);
        EXPECT_EQ(difference(fast, slow), "") << change.what << " at move " << nth;
      });
    }
  }
}

}  // namespace
}  // namespace rt_test
