// The fillers' step division: every quotient equals the truncating division.
#include "textured/fill/fixed.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace torus::testing {
namespace {

// Near multiples of d (where a floor or a missed correction shows), near
// zero and near the 32-bit limits, with both signs, plus random values.
TEST(StepDivision, EqualsTruncatingDivisionForEveryTableDivisor) {
  std::mt19937_64 random(7);
  constexpr int64_t kLimit = (int64_t{1} << 31) - 1;
  for (int64_t d = 1; d <= kReciprocalDivisors; ++d) {
    std::vector<int64_t> values{0, 1, kLimit, kLimit - 1, kLimit / d * d, kLimit / d * d - 1};
    for (int64_t k = 1; k <= 3; ++k) {
      values.insert(values.end(), {k * d, k * d - 1, k * d + 1});
    }
    for (int i = 0; i < 200; ++i) values.push_back(static_cast<int64_t>(random() % static_cast<uint64_t>(kLimit)));
    const StepDivisor by_d(d);
    for (const int64_t magnitude : values) {
      for (const int64_t a : {magnitude, -magnitude}) {
        ASSERT_EQ(by_d(a), a / d) << a << " / " << d;
        ASSERT_EQ(step_divide(a, d), a / d) << a << " / " << d;
      }
    }
  }
}

// The inside walk's fixed-shift division over its whole range of values.
TEST(StepDivision, ShortDivisionEqualsTruncatingDivisionInsideItsRange) {
  std::mt19937_64 random(11);
  constexpr int64_t kLimit = kShortLimit - 1;
  for (int64_t d = 1; d <= kReciprocalDivisors; ++d) {
    std::vector<int64_t> values{0, 1, kLimit, kLimit - 1, kLimit / d * d, kLimit / d * d - 1};
    for (int64_t k = 1; k <= 3; ++k) values.insert(values.end(), {k * d, k * d - 1, k * d + 1});
    for (int i = 0; i < 200; ++i) values.push_back(static_cast<int64_t>(random() % static_cast<uint64_t>(kLimit)));
    const int64_t m = kShortReciprocals[static_cast<size_t>(d)];
    for (const int64_t magnitude : values) {
      for (const int64_t a : {magnitude, -magnitude}) ASSERT_EQ(short_divide(a, m), a / d) << a << " / " << d;
    }
  }
}

// Beyond the table or the 32-bit range the plain division answers.
TEST(StepDivision, LargeValuesAndDivisors) {
  const int64_t big = int64_t{1} << 45;
  for (const auto& [a, d] : std::vector<std::pair<int64_t, int64_t>>{
           {big + 5, 7}, {-big - 5, 7}, {int64_t{1} << 31, 1}, {-(int64_t{1} << 31), 3}, {123456789, 5000},
           {-123456789, 5000}, {big, 1025}}) {
    EXPECT_EQ(step_divide(a, d), a / d) << a << " / " << d;
    EXPECT_EQ(StepDivisor(d)(a), a / d) << a << " / " << d;
  }
}

}  // namespace
}  // namespace torus::testing
