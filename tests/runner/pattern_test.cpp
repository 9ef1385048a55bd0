// The pattern program run headless through the runner: its screenshot holds
// the indices it wrote through the bank window and the palette it loaded.
#include <gtest/gtest.h>

#include <filesystem>

#include "pattern_program.h"
#include "platform/host/runner.h"
#include "png_read.h"

namespace fs = std::filesystem;

// Expected values come from the same pixel() and dac() the program draws with, so changing the
// pattern there changes both sides together.
TEST(PatternProgram, ScreenshotHoldsItsPixelsPaletteAndText) {
  const fs::path dir = fs::temp_directory_path() / ("runner_pattern_" + std::to_string(::getpid()));
  fs::remove_all(dir);
  pchost::RunOptions options;
  options.headless = true;
  options.frames = 1;
  options.shots = *pchost::parse_shot_list("1");
  options.out_dir = dir.string();
  ASSERT_EQ(pchost::run_program(pattern::run, options), 0);

  testpng::Indexed png;
  // Fatal, like the size checks below, because the loops index the palette and pixels on the
  // strength of them.
  ASSERT_TRUE(testpng::read_indexed((dir / "shot-00001.png").string(), png));
  ASSERT_EQ(png.width, pattern::kWidth);
  ASSERT_EQ(png.height, pattern::kHeight);
  EXPECT_EQ(png.palette_entries, 256);
  for (int i = 0; i < 256; ++i) {
    const pc::Rgb six = pattern::dac(i);
    const pc::Rgb shown = png.palette[static_cast<size_t>(i)];
    // The program loads 6-bit components but the PNG holds 8-bit ones, so the expected value is
    // widened first.
    ASSERT_EQ(shown.r, pc::dac_to_8bit(six.r)) << "entry " << i;
    ASSERT_EQ(shown.g, pc::dac_to_8bit(six.g)) << "entry " << i;
    ASSERT_EQ(shown.b, pc::dac_to_8bit(six.b)) << "entry " << i;
  }

  // Two characters of 8 pixels give 16, so the text covers x 0 to 15 and y 0 to 15.
  const int text_right = 8 * static_cast<int>(std::char_traits<char>::length(pattern::kText));
  int text_pixels = 0, wrong = 0;
  for (int y = 0; y < png.height; ++y) {
    for (int x = 0; x < png.width; ++x) {
      const uint8_t v =
          png.pixels[static_cast<size_t>(y) * static_cast<size_t>(png.width) + static_cast<size_t>(x)];
      const bool in_text = x < text_right && y < 16;
      // Other values inside the cells are neither counted nor reported. Outside them, wrong rises
      // with each mismatch, but only the first five print a failure.
      if (in_text && v == pattern::kTextColour)
        ++text_pixels;
      else if (!in_text && v != pattern::pixel(x, y) && wrong++ < 5)
        ADD_FAILURE() << "pixel " << x << "," << y << " is " << int(v) << ", expected "
                      << int(pattern::pixel(x, y));
    }
  }
  EXPECT_EQ(wrong, 0);
  EXPECT_GT(text_pixels, 20);  // the glyphs of "Hi" in the text colour
  fs::remove_all(dir);
}
