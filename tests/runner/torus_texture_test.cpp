// torus_texture end to end, headless: start-up failures and their reports,
// the keys that end and reset the viewer, and whole frames checked by an
// exact hash of the indexed screen and its palette.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "gif_read.h"
#include "viewer_session.h"

namespace {

namespace fs = std::filesystem;

using viewer_session::Outcome;

class TorusTexture : public ::testing::Test {
 protected:
  Outcome run(const std::string& script, std::optional<uint64_t> frames = std::nullopt,
              const std::string& shots = "", pchost::RunOptions options = {}) {
    return session_.run(script, frames, shots, options);
  }
  fs::path shot(uint64_t frame) const { return session_.shot(frame); }
  std::optional<uint64_t> screen_hash(uint64_t frame) const { return session_.screen_hash(frame); }

  viewer_session::Session session_{"torus_texture", torus_texture};
  const fs::path& dir_ = session_.dir();
};

bool contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

TEST_F(TorusTexture, WithoutAMouseItSaysSoAndNeverDrawsAFrame) {
  pchost::RunOptions options;
  options.no_mouse = true;
  const Outcome r = run("", 1, "1", options);
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(r.console, "A mouse is required\n");  // no line end of its own; the mirror ends the line
  EXPECT_EQ(r.final_mode, 3);
  EXPECT_FALSE(fs::exists(shot(1)));
}

TEST_F(TorusTexture, MissingTextureWaitsForAKeyInTextMode) {
  fs::remove(dir_ / "TEXTURE.BMP");
  const Outcome waited = run("", 1, "1");
  EXPECT_EQ(waited.code, pchost::kExitScriptExhausted);  // blocked on the key prompt
  EXPECT_TRUE(contains(waited.console, "TEXTURE.BMP not found\nPress any key to continue...\n"));
  EXPECT_FALSE(fs::exists(shot(1)));

  const Outcome r = run("@0 key Space", 1, "1");
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(r.final_mode, 3);
  EXPECT_EQ(r.console, "TEXTURE.BMP not found\nPress any key to continue...\n");
}

TEST_F(TorusTexture, TruncatedTextureIsAnIoErrorAndTheRunnerNamesTheFile) {
  const uintmax_t whole = fs::file_size(dir_ / "TEXTURE.BMP");
  fs::resize_file(dir_ / "TEXTURE.BMP", 50000);
  const Outcome r = run("", 1);
  EXPECT_EQ(r.code, 3);
  EXPECT_TRUE(contains(r.console, "RUN-TIME ERROR")) << r.console;
  EXPECT_TRUE(contains(r.console, ": I/O")) << r.console;
  EXPECT_EQ(r.errors, "TEXTURE.BMP: the file ends after 50000 of " + std::to_string(whole) + " bytes\n");

  // Served from elsewhere (--texture), the line names that file.
  fs::rename(dir_ / "TEXTURE.BMP", dir_ / "short.bmp");
  pchost::RunOptions options;
  options.texture_file = (dir_ / "short.bmp").string();
  const Outcome served = run("", 1, "", options);
  EXPECT_EQ(served.code, 3);
  EXPECT_TRUE(contains(served.errors, (dir_ / "short.bmp").string() + ": the file ends after 50000 of"))
      << served.errors;
}

TEST_F(TorusTexture, TextureServedFromAnotherFileDrawsTheSameFrames) {
  const Outcome here = run("@1 move 40 0", 3, "3");
  ASSERT_EQ(here.code, 0);
  const auto expected = screen_hash(3);
  fs::rename(dir_ / "TEXTURE.BMP", dir_ / "mine.bmp");
  fs::remove(shot(3));
  pchost::RunOptions options;
  options.texture_file = (dir_ / "mine.bmp").string();
  const Outcome served = run("@1 move 40 0", 3, "3", options);
  ASSERT_EQ(served.code, 0);
  EXPECT_EQ(screen_hash(3), expected);
}

// The recording holds each frame exactly as its screenshot, shown for the
// virtual time between presents (1000/60 ms, as 1/100 s that add up).
TEST_F(TorusTexture, RecordedFramesAreTheScreenshots) {
  std::string script;
  constexpr int kFrames = 24;
  for (int f = 0; f < kFrames; ++f) {
    script += '@';
    script += std::to_string(f);
    script += " move 9 4\n";
  }
  pchost::RunOptions options;
  options.record_path = (dir_ / "run.gif").string();
  const Outcome r = run(script, kFrames, "all", options);
  ASSERT_EQ(r.code, 0) << r.errors;
  testgif::Animation gif;
  std::string error;
  ASSERT_TRUE(testgif::read_gif(options.record_path, gif, error)) << error;
  ASSERT_EQ(gif.frames.size(), static_cast<size_t>(kFrames));
  int total_cs = 0;
  for (int f = 1; f <= kFrames; ++f) {
    SCOPED_TRACE(f);
    testpng::Indexed png;
    ASSERT_TRUE(testpng::read_indexed(shot(static_cast<uint64_t>(f)).string(), png));
    const testgif::Frame& frame = gif.frames[static_cast<size_t>(f - 1)];
    ASSERT_EQ(gif.width, png.width);
    ASSERT_EQ(gif.height, png.height);
    EXPECT_TRUE(frame.pixels == png.pixels);
    for (size_t c = 0; c < 256; ++c)
      ASSERT_TRUE(frame.palette[c].r == png.palette[c].r && frame.palette[c].g == png.palette[c].g &&
                  frame.palette[c].b == png.palette[c].b)
          << c;
    EXPECT_TRUE(frame.delay_cs == 1 || frame.delay_cs == 2) << frame.delay_cs;
    total_cs += frame.delay_cs;
  }
  EXPECT_NEAR(total_cs, kFrames * 100 / 60, 2);
}

TEST_F(TorusTexture, TooLittleMemoryIsOutOfMemory) {
  for (uint32_t bytes : {400000u, 1000000u}) {  // short of the globals; of the viewer's arrays
    pchost::RunOptions options;
    options.memory_bytes = bytes;
    const Outcome r = run("", 1, "", options);
    EXPECT_EQ(r.code, 2) << bytes;
    EXPECT_TRUE(contains(r.console, ": OUT OF MEMORY")) << bytes << r.console;
  }
}

TEST_F(TorusTexture, LightTurnedIntoTheWallPlaneIsAFixOverflow) {
  // One steer leaves light.z about -1.7e-10: the shadow corners leave 32 bits.
  const Outcome r = run("@1 buttons 1\n@1 move -5725 -6914", 5, "1,2");
  EXPECT_EQ(r.code, 9);
  EXPECT_TRUE(contains(r.console, ": FIX OVERFLOW")) << r.console;
  EXPECT_TRUE(fs::exists(shot(1)));
  EXPECT_FALSE(fs::exists(shot(2)));
}

TEST_F(TorusTexture, EscEndsAndOtherKeysDoNot) {
  // Scan code E5h without a character only beeps.
  const Outcome beeped = run("@1 keycode 0xE5 0\n@2 key x\n", 4, "4");
  EXPECT_EQ(beeped.code, 0);
  EXPECT_TRUE(fs::exists(shot(4)));

  const Outcome ended = run("@2 key Esc", 10, "2,3");
  EXPECT_EQ(ended.code, 0);
  EXPECT_TRUE(fs::exists(shot(2)));
  EXPECT_FALSE(fs::exists(shot(3)));
  EXPECT_EQ(ended.console, "");
  EXPECT_EQ(ended.final_mode, 3);
}

TEST_F(TorusTexture, EnterRestoresTheStartView) {
  const Outcome r =
      run("@1 key Left\n"
          "@1 buttons 2\n@1 move 30 20\n"            // pan
          "@2 buttons 3\n@2 move 0 -200\n"           // zoom
          "@3 buttons 0\n@3 move 50 40\n@3 key -\n"  // turn
          "@4 key Enter\n",
          5, "1,4,5");
  EXPECT_EQ(r.code, 0);
  const auto start = screen_hash(1), changed = screen_hash(4), reset = screen_hash(5);
  ASSERT_TRUE(start && changed && reset);
  EXPECT_NE(*start, *changed);
  EXPECT_EQ(*start, *reset);
}

TEST_F(TorusTexture, LeftColumnsHoldOnlyTheHelpText) {
  // Zoomed and panned to the left: the picture still starts at column 160.
  const Outcome r = run("@1 buttons 3\n@1 move 0 -1500\n@2 buttons 2\n@2 move -200 0\n", 4, "4");
  EXPECT_EQ(r.code, 0);
  testpng::Indexed png;
  ASSERT_TRUE(testpng::read_indexed(shot(4).string(), png));
  ASSERT_EQ(png.width, 640);
  int text_pixels = 0;
  for (int y = 0; y < 480; ++y) {
    for (int x = 0; x < 160; ++x) {
      const uint8_t p = png.pixels[static_cast<size_t>(y * 640 + x)];
      ASSERT_TRUE(p == 0 || p == 7) << x << "," << y;  // text in index 7 on index 0
      if (y >= 256) {
        ASSERT_EQ(p, 0) << x << "," << y;  // below the help: untouched
      }
      text_pixels += p == 7;
    }
  }
  EXPECT_GT(text_pixels, 1000);
}

struct FrameCase {
  const char* name;
  const char* script;
  uint64_t frame;
  uint64_t hash;
};

class Frames : public TorusTexture, public ::testing::WithParamInterface<FrameCase> {};

TEST_P(Frames, MatchTheRecordedPicture) {
  const FrameCase& c = GetParam();
  const Outcome r = run(c.script, c.frame, std::to_string(c.frame));
  EXPECT_EQ(r.code, 0);
  const auto hash = screen_hash(c.frame);
  ASSERT_TRUE(hash.has_value());
  EXPECT_EQ(*hash, c.hash) << std::hex << "0x" << *hash << " ull; picture in " << shot(c.frame);
}

INSTANTIATE_TEST_SUITE_P(
    Recorded, Frames,
    ::testing::Values(
        FrameCase{"StartView", "", 1, 0x1f74862349a6130eull},
        // Torus turned, light steered, zoomed in: shading and shadow follow.
        FrameCase{"TurnedLitZoomed",
                  "@1 move 120 -80\n"
                  "@2 buttons 1\n@2 move 300 200\n"
                  "@3 buttons 3\n@3 move 0 -300\n"
                  "@4 buttons 0\n",
                  6, 0x91b2158f7ae9f43dull},
        // Light behind the wall: the wall is at the ambient level only.
        FrameCase{"LightBehindTheWall", "@1 buttons 1\n@1 move 0 4712\n@2 buttons 0\n", 3,
                  0x1110c84abde56e5full},
        // Coarsest ring, dimmest ambient (the BIOS buffer holds 15 keystrokes).
        FrameCase{"ThreeSectorsNoAmbient", "@1 key Left x10\n@12 key - x6\n", 18, 0xa9af7536ff192b0dull},
        // Finest tube; past one virtual second the frame rate shows.
        FrameCase{"SixtyThreeSectionsAndFrameRate",
                  "@1 key Up x15\n@20 key Up x15\n@40 key Up x15\n@60 key Up x5\n", 130,
                  0xb721fbd52595f88full},
        // The finest mesh both ways, every 64 x 64 grid entry in use, tipped towards the viewer.
        FrameCase{"FinestMeshTurned",
                  "@1 key Up x15\n@17 key Up x15\n@33 key Up x15\n@49 key Up x5\n"
                  "@55 key Right x15\n@71 key Right x15\n@87 key Right x15\n@103 key Right x5\n"
                  "@110 move 60 -150\n",
                  120, 0x3116ee835d39ad87ull}),
    [](const ::testing::TestParamInfo<FrameCase>& info) { return std::string(info.param.name); });

}  // namespace
