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

#include "rtlib/rt.h"
#include "rtlib16/rt16.h"
#include "tests/support/test_rig.h"

namespace {

struct Rt32 {
  static int run(test_support::TestRig& rig, const std::function<void()>& main_block) {
    return rig.run(rt_run, main_block, test_support::kAnyExit);
  }
  static void raise(int n) { rt_raise_error(n); }
  static void trap(uint16_t mask) { rt_set_error_trap(mask); }
  [[noreturn]] static void stop() { rt_stop(); }
  static std::string report(int number, const std::string& text) {
    return "\x07\r\nRUN-TIME ERROR " + std::to_string(number) + text + " \r\n";
  }
  static constexpr std::array<const char*, 15> kTexts = {
      ": DIV BY 0",   ": OUT OF MEMORY", ": I/O",       ": BAD OPCODE",     ": BAD INTRINSIC",
      ": DIV BY 0.0", ": OVERFLOW",      ": UNDERFLOW", ": FIX OVERFLOW",   ": SQRT < 0.0",
      ": LOG <= 0.0", ": EXP OVERFLOW",  ": OVERFLOW",  ": ATAN2(0.0,0.0)", ": VIDEO MODE"};
};

struct Rt16 {
  static int run(test_support::TestRig& rig, const std::function<void()>& main_block) {
    return rig.run(rt16::rt_run, main_block, test_support::kAnyExit);
  }
  static void raise(int n) { rt16::rt_raise_error(static_cast<rt16::Int>(n)); }
  static void trap(uint16_t mask) { rt16::rt_set_error_trap(mask); }
  [[noreturn]] static void stop() { rt16::rt_stop(); }
  static std::string report(int number, const std::string& text) {
    return "\x07\r\nERROR " + std::to_string(number) + text + " \r\n";
  }
  static constexpr std::array<const char*, 15> kTexts = {
      ": DIV BY 0",   ": OUT OF MEMORY", ": I/O ERROR", ": BAD OPCODE",     ": BAD INTRINSIC",
      ": DIV BY 0.0", ": OVERFLOW",      ": UNDERFLOW", ": FIX OVERFLOW",   ": SQRT < 0",
      ": LOG <= 0",   ": EXP OVERFLOW",  ": OVERFLOW",  ": ATAN2(0.0,0.0)", ": ?"};
};

template <class Width>
class StartupTest : public ::testing::Test {
 protected:
  int run(const std::function<void()>& main_block) { return Width::run(rig_, main_block); }
  const std::string& console() const { return rig_.host.console; }

  test_support::TestRig rig_;
};

class WidthNames {
 public:
  template <class Width>
  static std::string GetName(int) {
    return std::is_same_v<Width, Rt32> ? "rt32" : "rt16";
  }
};

using Widths = ::testing::Types<Rt32, Rt16>;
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
