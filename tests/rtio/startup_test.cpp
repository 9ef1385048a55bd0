// Start-up and the end of a run as both run-time builds do them: a silent
// normal end, the fatal errors and their reports, the trap mask, and a stop
// that still reports a pending error. Each width names its own entries and
// texts; every case runs for both.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <type_traits>
#include <vector>

#include "tests/rtio/widths.h"
#include "tests/support/test_rig.h"

namespace {

using test_support::Rt16;
using test_support::Rt32;
using test_support::WidthNames;
using test_support::Widths;

template <class Width>
class StartupTest : public ::testing::Test {
 protected:
  int run(const std::function<void()>& main_block) { return Width::run(rig_, main_block); }
  const std::string& console() const { return rig_.host.console; }

  test_support::TestRig rig_;
};

TYPED_TEST_SUITE(StartupTest, Widths, WidthNames);

TYPED_TEST(StartupTest, NormalEndIsSilentWithExitCodeZero) {
  bool ran = false;
  EXPECT_EQ(this->run([&] { ran = true; }), 0);
  EXPECT_TRUE(ran);
  EXPECT_EQ(this->console(), "");
}

TYPED_TEST(StartupTest, EveryErrorIsFatalByDefaultWithItsReportAndCode) {
  for (int n = 1; n <= 15; ++n) {
    this->rig_.host.console.clear();
    bool continued = false;
    EXPECT_EQ(this->run([&] {
      TypeParam::raise(n);
      continued = true;
    }),
              n);
    EXPECT_FALSE(continued) << n;
    EXPECT_EQ(this->console(), TypeParam::report(n, TypeParam::kTexts[static_cast<size_t>(n - 1)])) << n;
  }
}

TYPED_TEST(StartupTest, MaskBitSelectsWhichErrorsAreFatal) {
  std::vector<int> returned;
  EXPECT_EQ(this->run([&] {
    TypeParam::trap(0x0004);  // only error 3 fatal
    for (int n : {1, 2, 5, 15, 3, 4}) {
      TypeParam::raise(n);
      returned.push_back(n);
    }
  }),
            3);
  EXPECT_EQ(returned, (std::vector<int>{1, 2, 5, 15}));
  EXPECT_EQ(this->console(), TypeParam::report(3, TypeParam::kTexts[2]));
}

TYPED_TEST(StartupTest, NumbersOutsideTheTableAreAlwaysFatal) {
  EXPECT_EQ(this->run([] {
    TypeParam::trap(0);
    TypeParam::raise(16);
    ADD_FAILURE() << "error 16 returned";
  }),
            16);
  EXPECT_EQ(this->console(), TypeParam::report(16, ""));
}

TYPED_TEST(StartupTest, StopEndsAtOnceAndStillReportsAPendingError) {
  EXPECT_EQ(this->run([] {
    TypeParam::stop();
    ADD_FAILURE() << "stop returned";
  }),
            0);
  EXPECT_EQ(this->console(), "");
  EXPECT_EQ(this->run([] {
    TypeParam::trap(0);
    TypeParam::raise(15);
    TypeParam::stop();
  }),
            15);
  EXPECT_EQ(this->console(), TypeParam::report(15, TypeParam::kTexts[14]));
}

}  // namespace
