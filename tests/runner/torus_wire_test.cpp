// torus_wire end to end, headless: scripted runs checked by an exact hash of
// the indexed screen and its palette, and the key that ends the program.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>

#include "platform/host/runner.h"
#include "platform/machine.h"
#include "png_read.h"
#include "programs/catalog.h"

namespace {

namespace fs = std::filesystem;

class TorusWire : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("torus_wire_" + std::to_string(::getpid()) + "_" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
  }
  void TearDown() override {
    if (!HasFailure()) fs::remove_all(dir_);  // a failure keeps its screenshots
  }

  int run(const std::string& script, std::optional<uint64_t> frames, const std::string& shots) {
    pchost::RunOptions options;
    options.title = "torus_wire";
    options.headless = true;
    options.script = pchost::parse_script(script);
    options.frames = frames;
    options.shots = *pchost::parse_shot_list(shots);
    options.out_dir = (dir_ / "shots").string();
    std::fflush(stdout);
    ::testing::internal::CaptureStdout();
    const int code = pchost::run_program(
        [&](pc::Machine& m) {
          const int exit_code = torus_wire(m);
          final_mode_ = m.memory().read8(0x449);
          return exit_code;
        },
        options);
    console_ = ::testing::internal::GetCapturedStdout();
    return code;
  }

  fs::path shot(uint64_t frame) const {
    char name[32];
    std::snprintf(name, sizeof name, "shot-%05llu.png", static_cast<unsigned long long>(frame));
    return dir_ / "shots" / name;
  }

  // FNV-1a over the indexed pixels and the 256 palette colours.
  std::optional<uint64_t> screen_hash(uint64_t frame) const {
    testpng::Indexed png;
    if (!testpng::read_indexed(shot(frame).string(), png)) return std::nullopt;
    uint64_t h = 1469598103934665603ull;
    auto mix = [&](uint8_t b) { h = (h ^ b) * 1099511628211ull; };
    for (uint8_t p : png.pixels) mix(p);
    for (const pc::Rgb& c : png.palette) {
      mix(c.r);
      mix(c.g);
      mix(c.b);
    }
    return h;
  }

  fs::path dir_;
  int final_mode_ = -1;
  std::string console_;
};

TEST_F(TorusWire, EachPictureLastsTwoRetraces) {
  EXPECT_EQ(run("", 7, "2,3,4,5,6,7"), 0);
  const auto f2 = screen_hash(2), f3 = screen_hash(3), f4 = screen_hash(4), f5 = screen_hash(5),
             f6 = screen_hash(6), f7 = screen_hash(7);
  ASSERT_TRUE(f2 && f3 && f4 && f5 && f6 && f7);
  EXPECT_EQ(*f2, *f3);  // the first frame
  EXPECT_NE(*f3, *f4);
  EXPECT_EQ(*f4, *f5);  // one rotation step on
  EXPECT_NE(*f5, *f6);
  EXPECT_EQ(*f6, *f7);
}

TEST_F(TorusWire, ScriptedRunsShowTheSamePictures) {
  struct Shot {
    uint64_t frame, hash;
  };
  EXPECT_EQ(run("# nothing pressed\n", 600, "2,61,600"), 0);
  // The first frame, then 29 and 299 rotation steps on.
  for (const Shot s : {Shot{2, 0x2fb2aefbb3513f93ull}, Shot{61, 0x8b5bd4ba4ee1b328ull}, Shot{600, 0xa6651f0bb8a1a0f7ull}}) {
    const auto h = screen_hash(s.frame);
    ASSERT_TRUE(h) << s.frame;
    EXPECT_EQ(*h, s.hash) << s.frame << " " << std::hex << *h;
  }
}

TEST_F(TorusWire, AKeyEndsTheProgramInTextModeAfterItsFrame) {
  EXPECT_EQ(run("@30 key Space", 100, "30,31,32"), 0);
  EXPECT_TRUE(fs::exists(shot(31)));
  EXPECT_FALSE(fs::exists(shot(32)));
  EXPECT_EQ(final_mode_, 3);
  EXPECT_EQ(console_, "");  // the key never reached the console
}

}  // namespace
