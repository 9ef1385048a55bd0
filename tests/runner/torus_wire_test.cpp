// torus_wire end to end, headless: scripted runs checked by an exact hash of
// the indexed screen and its palette, and the key that ends the program.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "programs/catalog.h"
#include "viewer_session.h"

namespace {

namespace fs = std::filesystem;

class TorusWire : public ::testing::Test {
 protected:
  int run(const std::string& script, std::optional<uint64_t> frames, const std::string& shots) {
    last_ = session_.run(script, frames, shots);
    return last_.code;
  }
  fs::path shot(uint64_t frame) const { return session_.shot(frame); }
  std::optional<uint64_t> screen_hash(uint64_t frame) const { return session_.screen_hash(frame); }

  viewer_session::Session session_{"torus_wire", torus_wire};
  viewer_session::Outcome last_;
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
  EXPECT_EQ(last_.final_mode, 3);
  EXPECT_EQ(last_.console, "");  // the key never reached the console
}

}  // namespace
