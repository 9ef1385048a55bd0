// Ctrl-C and Ctrl-Break as both run-time builds meet them: with break
// handling on, every way a break comes reaches the library's handler, which
// only sets the flag; without it, the break ends the program.
#include <gtest/gtest.h>

#include <functional>
#include <utility>

#include "tests/rtio/widths.h"
#include "tests/support/test_rig.h"

namespace {

using test_support::WidthNames;
using test_support::Widths;

constexpr uint8_t kScanC = 0x2E, kScanA = 0x1E;

template <class Width>
class BreakTest : public ::testing::Test {
 protected:
  int run(const std::function<void()>& main_block) { return Width::run(rig_, main_block); }

  test_support::TestRig rig_;
};

TYPED_TEST_SUITE(BreakTest, Widths, WidthNames);

// DOS's Ctrl-C in a channel 1 read (08h), the BIOS's Ctrl-Break and the
// program's own calls of 23h and 1Bh; the read goes on past the break.
TYPED_TEST(BreakTest, HandlersSetTheFlagWhereverTheBreakComes) {
  using W = TypeParam;
  test_support::TestRig& rig = this->rig_;
  const std::pair<const char*, std::function<void()>> breaks[] = {
      {"Ctrl-C, channel 1",
       [&] {
         rig.press(kScanC, 0x03);
         rig.press(kScanA, 'a');
         EXPECT_EQ(W::read_byte(1), 'a');
       }},
      {"Ctrl-Break, channel 1",
       [&] {
         rig.pc().press_ctrl_break();
         rig.press(kScanA, 'a');
         EXPECT_EQ(W::read_byte(1), 'a');
       }},
      {"interrupt 23h", [] { W::interrupt(0x23); }},
      {"interrupt 1Bh", [] { W::interrupt(0x1B); }},
  };
  for (const auto& way : breaks) {
    EXPECT_EQ(this->run([&] {
      W::set_break_handling(true);
      way.second();
      EXPECT_EQ(W::take_break(), -1) << way.first;
      EXPECT_EQ(W::take_break(), 0) << way.first;
    }),
              0)
        << way.first;
  }
}

TYPED_TEST(BreakTest, WithoutBreakHandlingCtrlCAndCtrlBreakEndTheProgram) {
  using W = TypeParam;
  for (const bool ctrl_break : {false, true}) {
    this->rig_.boot();  // a fresh machine: DOS ends the program without the exit sequence
    bool went_on = false;
    EXPECT_EQ(this->run([&] {
      W::set_break_handling(true);
      W::set_break_handling(false);
      if (ctrl_break)
        this->rig_.pc().press_ctrl_break();
      else
        this->rig_.press(kScanC, 0x03);
      W::read_byte(1);
      went_on = true;
    }),
              0)
        << ctrl_break;
    EXPECT_FALSE(went_on) << ctrl_break;
  }
}

}  // namespace
