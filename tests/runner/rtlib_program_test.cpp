// A program linked with the run-time library, run headless through the
// runner: start-up, a trapped and a fatal run-time error, number output, a
// file written and read back, and mode 101h with a copied picture and text.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/host/runner.h"
#include "platform/machine.h"
#include "platform/video_rom.h"
#include "png_read.h"
#include "rtlib/rt.h"

namespace {

namespace fs = std::filesystem;

// Text on kConsole ends up in the captured standard output, kFile carries NUMBERS.TXT, and kWindow
// puts text on the graphics screen.
constexpr Channel kConsole = 0, kFile = 3, kWindow = 6;

// Gives 1 to 250 and so never 0, the value expected around the letters: (0, 0) gives 1, (1, 2)
// gives 1 + (5 + 22) = 28.
uint8_t picture_value(int r, int c) {
  return static_cast<uint8_t>(1 + (r * 5 + c * 11) % 250);
}

// Makes an empty folder, named after the process, the current directory, so that plain names such
// as NUMBERS.TXT land in it. The old directory is restored before the folder is removed.
class RtlibProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = fs::current_path();
    dir_ = fs::temp_directory_path() / ("rtlib_program_" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    fs::current_path(dir_);
  }
  void TearDown() override {
    fs::current_path(saved_);
    fs::remove_all(dir_);
  }

  // Runs the main block headless; standard output is captured.
  int run(const std::function<void()>& main_block, const char* shots = "") {
    pchost::RunOptions options;
    options.headless = true;
    options.out_dir = dir_.string();
    // An empty string keeps the default shots; any other must be a valid list, as the result is
    // dereferenced without a check.
    if (*shots) options.shots = *pchost::parse_shot_list(shots);
    testing::internal::CaptureStdout();
    const int code = pchost::run_program([&](pc::Machine& m) { return rt_run(m, main_block); }, options);
    output_ = testing::internal::GetCapturedStdout();
    return code;
  }

  fs::path saved_, dir_;
  std::string output_;
};

TEST_F(RtlibProgramTest, WholePathEndsWithTheReportOfAFatalError) {
  int32_t missing = 0, taken = 0, dos_code = 0, after_end = 0;
  std::string read_back;
  const int32_t values[] = {0, 7, -7, 1000000000, INT32_MAX, INT32_MIN};

  const int code = run(
      [&] {
        // With the trap at 0 the failed open does not end the program: the block goes on, and the
        // error waits for rt_take_error.
        rt_set_error_trap(0);
        missing = rt_open_file("MISSING.TXT"_rt, 0);
        taken = rt_take_error();
        dos_code = rt_register_block()->error_code;
        // Errors are fatal again from here on, which the last read of the block depends on.
        rt_set_error_trap(-1);

        int32_t handle = rt_open_file("NUMBERS.TXT"_rt, 1);
        rt_set_open_mode('O', handle);
        rt_reset_output(kFile);
        for (int32_t v : values) {
          rt_write_int(v, kFile);
          rt_write_char(' ', kFile);
        }
        rt_flush(kFile);
        rt_close_file(handle);

        handle = rt_open_file("NUMBERS.TXT"_rt, 0);
        rt_set_open_mode('I', handle);
        rt_reset_input(kFile);
        for (int i = 0; i < 200; ++i) {
          const int32_t c = rt_read_byte(kFile);
          // The first read past the end gives 0x1A. The text is 41 bytes long, so 200 turns are
          // ample, and they bound the loop if that byte never comes.
          if (c == 0x1A) break;
          read_back += static_cast<char>(c);
        }

        rt_set_video_mode(0x101);
        const Address picture = rt_alloc_bytes(480 * 480);
        for (int r = 0; r < 480; ++r)
          for (int c = 0; c < 480; ++c)
            rt_memory().write8(picture + static_cast<uint32_t>(r * 480 + c), picture_value(r, c));
        rt_put_image(picture, 480, 480, 0, 160, 480);  // frame 1
        rt_locate(1, 1);
        rt_write_text("Hello"_rt, kWindow);
        rt_put_image(picture, 1, 1, 0, 160, 480);  // frame 2: the text is on the screen

        rt_set_video_mode(3);
        for (int32_t v : values) {
          rt_write_int(v, kConsole);
          rt_write_char(' ', kConsole);
        }
        rt_write_newline(kConsole);
        // Stays 1 when the next read leaves the block for good; 2 would mean that the read came
        // back.
        after_end = 1;
        rt_read_byte(kFile);  // the second read past the end: fatal error 3
        after_end = 2;
      },
      "2");

  EXPECT_EQ(missing, 65535);
  EXPECT_EQ(taken, 3);
  EXPECT_EQ(dos_code, 2);
  const std::string numbers = "0 7 -7 1000000000 2147483647 -2147483648 ";
  EXPECT_EQ(read_back, numbers);
  std::ifstream file("NUMBERS.TXT", std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(file), {}), numbers);
  EXPECT_EQ(after_end, 1);

  EXPECT_EQ(code, 3);
  EXPECT_EQ(output_, numbers + "\n\nRUN-TIME ERROR 3: I/O \n");

  testpng::Indexed shot;
  ASSERT_TRUE(testpng::read_indexed((dir_ / "shot-00002.png").string(), shot));
  ASSERT_EQ(shot.width, 640);
  ASSERT_EQ(shot.height, 480);
  // The picture starts at screen column 160, so screen column c shows its column c - 160.
  for (int r = 0; r < 480; ++r)
    for (int c = 160; c < 640; ++c)
      ASSERT_EQ(shot.pixels[static_cast<size_t>(r * 640 + c)], picture_value(r, c - 160)) << r << "," << c;
  for (int i = 0; i < 5; ++i) {
    const uint8_t ch = static_cast<uint8_t>("Hello"[i]);
    for (int row = 0; row < 16; ++row)
      for (int bit = 0; bit < 8; ++bit) {
        // A glyph is 16 bytes, one a row, with the leftmost pixel in the top bit. The text starts
        // at pixel row 16, column 8, which is cell (1, 1) counted from 0; character 2 therefore
        // starts at column 8 + 2 * 8 = 24.
        const bool on = (pc::kFont8x16[ch * 16 + row] & (0x80 >> bit)) != 0;
        ASSERT_EQ(shot.pixels[static_cast<size_t>((16 + row) * 640 + 8 + i * 8 + bit)], on ? 7 : 0)
            << "character " << i << " row " << row;
      }
  }
  // The first pixel to the right of the text: 8 + 5 * 8 = 48.
  EXPECT_EQ(shot.pixels[16 * 640 + 48], 0);
}

TEST_F(RtlibProgramTest, ErrorInGraphicsModeIsReportedInTextMode) {
  const int code = run([&] {
    rt_set_video_mode(0x101);
    rt_set_error_trap(0);
    rt_set_video_mode(0x1FF);  // refused, not taken: reported at the end
    rt_write_text("done"_rt, kConsole);
  });
  EXPECT_EQ(code, 15);
  // The refused mode does not stop the block, so its text comes before the report.
  EXPECT_EQ(output_, "done\nRUN-TIME ERROR 15: VIDEO MODE \n");
}

}  // namespace
