// TEXTURE.BMP loading, nearest_colour and the shade table.
#include "textured/texture.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/counted_reads.h"
#include "tests/support/test_rig.h"
#include "tests/textured/textured_arrays.h"

namespace torus::testing {
namespace {

using test_support::kAnyExit;
using test_support::ScratchDirectory;
using test_support::TestRig;

void put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

uint8_t file_red(int i) {
  return static_cast<uint8_t>(i * 7);
}
uint8_t file_green(int i) {
  return static_cast<uint8_t>(255 - i);
}
uint8_t file_blue(int i) {
  return static_cast<uint8_t>(i);
}
uint8_t image_pixel(int64_t row, int64_t column) {
  return static_cast<uint8_t>(row * 7 + column * 3 + (row >> 8));
}

// An 8-bit bitmap: header fields as given, palette from file_red/green/blue,
// then pixel_bytes bytes in file order (bottom row first for a positive
// height, each row exactly width bytes).
void write_bitmap(uint32_t width, int32_t height, size_t pixel_bytes) {
  std::vector<uint8_t> b(1078, 0);
  b[0] = 'B';
  b[1] = 'M';
  put32(b, 2, static_cast<uint32_t>(1078 + pixel_bytes));
  put32(b, 10, 1078);
  put32(b, 14, 40);
  put32(b, 18, width);
  put32(b, 22, static_cast<uint32_t>(height));
  b[26] = 1;
  b[28] = 8;
  for (int i = 0; i < 256; ++i) {
    b[54 + 4 * i] = file_blue(i);
    b[54 + 4 * i + 1] = file_green(i);
    b[54 + 4 * i + 2] = file_red(i);
  }
  const int64_t rows = height < 0 ? -int64_t{height} : height;
  for (size_t k = 0; k < pixel_bytes; ++k) {
    const int64_t file_row = static_cast<int64_t>(k / width);
    b.push_back(image_pixel(height < 0 ? file_row : rows - 1 - file_row, static_cast<int64_t>(k % width)));
  }
  std::ofstream("TEXTURE.BMP", std::ios::binary).write(reinterpret_cast<const char*>(b.data()), b.size());
}

// Under node a program cannot capture its own standard error.
#if defined(__EMSCRIPTEN__)
constexpr bool kCapturesStderr = false;
#else
constexpr bool kCapturesStderr = true;
#endif

struct LoadResult {
  int exit_code;
  std::string warning;
};

LoadResult load(TestRig& pc) {
  ::testing::internal::CaptureStderr();
  const int code = pc.run(rt_run, textured_program([] {
                            std::memset(globals().texture, 0x55,
                                        kTextureBytes);  // the loader must clear what it does not load
                            load_texture();
                          }),
                          kAnyExit);
  return {code, ::testing::internal::GetCapturedStderr()};
}

TEST(LoadTexture, PaletteGoesToArrayAndDacAndRowsAreStoredBottomFirst) {
  ScratchDirectory dir("texture-full");
  write_bitmap(640, 480, 640 * 480);
  TestRig pc;
  std::array<int32_t, 3 * 256> dac{};
  ::testing::internal::CaptureStderr();
  const int code = pc.run(rt_run, textured_program([&] {
                            load_texture();
                            rt_port_out(0, 0x3C7, 0);  // DAC read index
                            for (int32_t& c : dac) c = rt_port_in(0, 0x3C9);
                          }));
  EXPECT_EQ("", ::testing::internal::GetCapturedStderr());
  EXPECT_EQ(0, code);
  const Globals& g = globals();
  for (int i = 0; i < 256; ++i) {
    const std::array<int32_t, 3> expected{file_red(i) >> 2, file_green(i) >> 2, file_blue(i) >> 2};
    for (int k = 0; k < 3; ++k) {
      EXPECT_EQ(expected[k], g.palette[3 * i + k]) << "entry " << i;
      EXPECT_EQ(expected[k], dac[3 * i + k]) << "DAC entry " << i;
    }
  }
  for (int r = 0; r < 480; ++r)
    for (int c = 0; c < 640; ++c) ASSERT_EQ(image_pixel(r, c), g.texture[r * 640 + c]) << r << "," << c;
}

TEST(LoadTexture, NarrowImageKeepsItsOwnRowLength) {
  ScratchDirectory dir("texture-narrow");
  write_bitmap(320, 4, 320 * 4);
  TestRig pc;
  const LoadResult result = load(pc);
  EXPECT_EQ(0, result.exit_code);
  if (kCapturesStderr) {
    EXPECT_NE("", result.warning);
  }
  const uint8_t* t = globals().texture;
  // Image row 1 starts at texel (320, 0): the picture is sheared over rows of 640.
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 320; ++c) ASSERT_EQ(image_pixel(r, c), t[r * 320 + c]);
  for (int i = 4 * 320; i < kTextureBytes; ++i) ASSERT_EQ(0, t[i]) << i;
}

TEST(LoadTexture, OversizedOrTopDownHeaderWritesOnlyInsideTheArray) {
  {
    // 600 rows: the file's first 120 rows (image rows 599..480) are read and dropped.
    ScratchDirectory dir("texture-tall");
    write_bitmap(640, 600, 640 * 600);
    TestRig pc;
    const LoadResult result = load(pc);
    EXPECT_EQ(0, result.exit_code);
    if (kCapturesStderr) {
      EXPECT_NE("", result.warning);
    }
    for (int r = 0; r < 480; ++r)
      for (int c = 0; c < 640; ++c)
        ASSERT_EQ(image_pixel(r, c), globals().texture[r * 640 + c]) << r << "," << c;
  }
  {
    // A top-down file: height -480 reads as 65056 rows, all far past the
    // array, and the file ends long before them.
    ScratchDirectory dir("texture-top-down");
    write_bitmap(640, -480, 640 * 480);
    TestRig pc;
    const LoadResult result = load(pc);
    EXPECT_EQ(3, result.exit_code);
    if (kCapturesStderr) {
      EXPECT_NE(std::string::npos, result.warning.find("width 640, height 65056,")) << result.warning;
    }
    for (int i = 0; i < kTextureBytes; ++i) ASSERT_EQ(0, globals().texture[i]) << i;
  }
}

// Rewrites count bytes of TEXTURE.BMP at the offset, little-endian.
void patch_bitmap(size_t at, int count, uint32_t value) {
  std::fstream f("TEXTURE.BMP", std::ios::binary | std::ios::in | std::ios::out);
  f.seekp(static_cast<std::streamoff>(at));
  for (int i = 0; i < count; ++i) f.put(static_cast<char>(value >> (8 * i)));
}

// Any header field the loader does not read, when it is not what an
// uncompressed 8-bit bitmap with its pixels at 1078 has, earns the warning;
// the file is read all the same, palette from 54 and pixels from 1078.
TEST(LoadTexture, UnusualHeaderFieldsAreWarnedOfAndReadAsUsual) {
  struct Case {
    const char* field;
    size_t at;
    int count;
    uint32_t value;
    const char* warned;  // how the warning shows the header
  };
  const Case cases[] = {
      {"bit count", 28, 2, 24, "bits 24, compression 0, offset 1078, info 40"},
      {"bit count", 28, 2, 4, "bits 4, compression 0,"},
      {"compression", 30, 4, 1, "bits 8, compression 1, offset 1078,"},
      {"pixel offset", 10, 4, 1082, "compression 0, offset 1082, info 40"},
      {"info header size", 14, 4, 124, "offset 1078, info 124)"},
      {"signature", 0, 2, 'B' | 'A' << 8,
       "width 640, height 480, bits 8, compression 0, offset 1078, info 40)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.field);
    ScratchDirectory dir("texture-header");
    write_bitmap(640, 480, 640 * 480);
    patch_bitmap(c.at, c.count, c.value);
    TestRig pc;
    const LoadResult result = load(pc);
    EXPECT_EQ(0, result.exit_code);
    if (kCapturesStderr) {
      EXPECT_NE(std::string::npos, result.warning.find("warning: TEXTURE.BMP is not a 640 x 442..480 "))
          << result.warning;
      EXPECT_NE(std::string::npos, result.warning.find(c.warned)) << result.warning;
    }
    const Globals& g = globals();
    for (int i = 0; i < 256; ++i) ASSERT_EQ(file_red(i) >> 2, g.palette[3 * i]) << "entry " << i;
    for (int r = 0; r < 480; ++r)
      for (int col = 0; col < 640; ++col)
        ASSERT_EQ(image_pixel(r, col), g.texture[r * 640 + col]) << r << "," << col;
  }
}

// A header that claims far more rows than the array holds, on a sparse file
// as long as it says: the rows past the array are passed over, not read,
// and the rows that fit come out as from any other file.
TEST(LoadTexture, RowsPastTheArrayArePassedOverNotRead) {
  struct Case {
    uint32_t width, height;
  };
  for (const Case c : {Case{640, 65535}, Case{65535, 700}}) {
    SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
    ScratchDirectory dir("texture-sparse");
    write_bitmap(c.width, static_cast<int32_t>(c.height), 0);
    const uint64_t pixels = uint64_t{c.width} * c.height;
    std::filesystem::resize_file("TEXTURE.BMP", 1078 + pixels);
    {
      // The texels that land in the array: the image's top rows, the file's last.
      std::fstream f("TEXTURE.BMP", std::ios::binary | std::ios::in | std::ios::out);
      for (int64_t index = 0; index < kTextureBytes; ++index) {
        const int64_t r = index / c.width, column = index % c.width;
        if (column == 0) f.seekp(static_cast<std::streamoff>(1078 + (c.height - 1 - r) * c.width));
        f.put(static_cast<char>(image_pixel(r, column)));
      }
    }
    TestRig pc;
    size_t reads = 0;
    LoadResult result;
    {
      test_support::CountedReads counted;
      result = load(pc);
      reads = counted.count();
    }
    EXPECT_EQ(0, result.exit_code);
    EXPECT_LT(reads, 2 + 2 * kTextureBytes / 1024) << "bytes past the array were read";
    for (int64_t index = 0; index < kTextureBytes; ++index)
      ASSERT_EQ(image_pixel(index / c.width, index % c.width), globals().texture[index]) << index;
  }
}

TEST(LoadTexture, ShortFileGivesOne1AhByteThenErrorThree) {
  ScratchDirectory dir("texture-short");
  write_bitmap(640, 480, 1000);
  TestRig pc;
  const LoadResult result = load(pc);
  EXPECT_EQ(3, result.exit_code);
  EXPECT_NE(std::string::npos, pc.host.console.find("RUN-TIME ERROR"));
  const uint8_t* t = globals().texture;
  // File bytes fill image row 479, then row 478 from column 0.
  for (int c = 0; c < 640; ++c) ASSERT_EQ(image_pixel(479, c), t[479 * 640 + c]);
  for (int c = 0; c < 360; ++c) ASSERT_EQ(image_pixel(478, c), t[478 * 640 + c]);
  EXPECT_EQ(0x1A, t[478 * 640 + 360]);
  EXPECT_EQ(0, t[478 * 640 + 361]);
}

// A missing file is the caller's to report; reading on through it is a
// run-time error 3, not a crash.
TEST(LoadTexture, MissingFileIsReportedAndReadingOnIsErrorThree) {
  ScratchDirectory dir("texture-missing");
  TestRig pc;
  bool found = true, read = false;
  const int code = pc.run(rt_run, textured_program([&] {
                            const TextureFile file = open_texture_file();
                            found = file.found;
                            read_texture(file, globals().texture, globals().palette);
                            read = true;
                          }),
                          kAnyExit);
  EXPECT_FALSE(found);
  EXPECT_FALSE(read);
  EXPECT_EQ(3, code);
  EXPECT_EQ(std::string::npos, pc.host.console.find("TEXTURE.BMP not found"));
}

TEST(NearestColour, SquaredDistanceChoosesOtherwise) {
  TestRig pc;
  pc.run(rt_run, textured_program([] {
           // Only (4, 0, 0) and (2, 2, 2) to choose from for black.
           for (int i = 0; i < 256; ++i)
             for (int k = 0; k < 3; ++k) globals().palette[3 * i + k] = i == 0 ? (k == 0 ? 4 : 0) : 2;
           EXPECT_EQ(0, nearest_colour(0, 0, 0));
           EXPECT_EQ(1, nearest_colour(0, 0, 0, ColourDistance::kSquared));
         }));
}

void set_palette(const std::vector<std::array<uint8_t, 3>>& entries, std::array<uint8_t, 3> rest) {
  for (int i = 0; i < 256; ++i) {
    const auto& e = i < static_cast<int>(entries.size()) ? entries[i] : rest;
    for (int k = 0; k < 3; ++k) globals().palette[3 * i + k] = e[k];
  }
}

TEST(NearestColour, SmallestSumOfDifferencesAndLowestIndexOnTies) {
  TestRig pc;
  pc.run(rt_run, textured_program([] {
           // Entries 0..2 are far; 3 and 4 tie for (5, 5, 0); 255 is exact for (40, 41, 42).
           set_palette({{63, 63, 63}, {63, 0, 63}, {0, 63, 63}, {10, 0, 0}, {0, 10, 0}}, {63, 63, 0});
           globals().palette[3 * 255] = 40;
           globals().palette[3 * 255 + 1] = 41;
           globals().palette[3 * 255 + 2] = 42;
           struct Case {
             int32_t r, g, b, expected;
           };
           for (const Case& c : {Case{5, 5, 0, 3}, Case{0, 9, 0, 4}, Case{40, 41, 42, 255},
                                 Case{41, 40, 42, 255}, Case{60, 60, 0, 5}, Case{63, 63, 60, 0}}) {
             EXPECT_EQ(c.expected, nearest_colour(c.r, c.g, c.b)) << c.r << "," << c.g << "," << c.b;
           }
         }));
}

// Target of colour (r, g, b) at shade row s: red at level l, green and blue
// one level behind until their sub-step.
std::array<uint8_t, 3> shade_target(std::array<int, 3> colour, int s) {
  const int l = s / 3, m = s % 3;
  const int level[3] = {l, m >= 1 ? l : std::max(l - 1, 0), m == 2 ? l : std::max(l - 1, 0)};
  std::array<uint8_t, 3> t{};
  for (int k = 0; k < 3; ++k) t[k] = static_cast<uint8_t>(colour[k] * level[k] / 64);
  return t;
}

TEST(ShadeTable, RowsStepRedGreenBlueAndRowZeroIsNearestBlack) {
  TestRig pc;
  pc.run(rt_run, textured_program([] {
           // Entries 0..191 are the targets of white (entry 255), in row order;
           // black itself is not entry 0: entry 0 is the row-0 target only when
           // it is (0, 0, 0), so place a near-black decoy first.
           std::vector<std::array<uint8_t, 3>> entries;
           entries.push_back({1, 0, 0});
           for (int s = 0; s < 191; ++s) entries.push_back(shade_target({63, 63, 63}, s));
           set_palette(entries, {63, 63, 63});
           build_shade_table();
           const Globals& g = globals();
           for (int s = 0; s < 191; ++s) {
             const auto target = shade_target({63, 63, 63}, s);
             int expected = 0;
             while (expected < 256 &&
                    !(g.palette[3 * expected] == target[0] && g.palette[3 * expected + 1] == target[1] &&
                      g.palette[3 * expected + 2] == target[2]))
               ++expected;
             ASSERT_EQ(expected, g.shade_table.rows[s][255]) << "row " << s;
           }
           // Row 0: every colour maps to the entry nearest to black, entry 1.
           for (int c = 0; c < 256; ++c) ASSERT_EQ(1, g.shade_table.rows[0][c]) << "colour " << c;
         }));
}

}  // namespace
}  // namespace torus::testing
