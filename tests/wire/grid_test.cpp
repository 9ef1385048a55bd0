// torus_wire's grid: the figures of the first frame, one rotation step, and
// the rotation's long-run behaviour.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>

#include "rtlib16/rt16.h"
#include "tests/support/test_rig.h"
#include "wire/wire.h"

namespace {

using namespace rt16;
using wire::grid;
using wire::grid_value;

constexpr int kR = 16000;  // major plus tube radius

// Runs each test body as the checks callback inside one rt_run, after the arrays are allocated and
// init_grid has filled them, so a test can read or rotate the grid at once. A run that ends with a
// code other than 0 fails the test even if no check did.
class GridTest : public ::testing::Test {
 protected:
  // The grid as main builds it, then the checks.
  void with_grid(const std::function<void()>& checks) {
    const int code = rig_.run(rt_run, [&] {
      grid.x = rt_alloc_array(2, {14, 14});
      grid.y = rt_alloc_array(2, {14, 14});
      grid.z = rt_alloc_array(2, {14, 14});
      wire::init_grid();
      checks();
    });
    EXPECT_EQ(code, 0);
  }

  test_support::TestRig rig_;
};

Int gx(int i, int j) {
  return grid_value(grid.x, static_cast<Int>(i), static_cast<Int>(j));
}
Int gy(int i, int j) {
  return grid_value(grid.y, static_cast<Int>(i), static_cast<Int>(j));
}
Int gz(int i, int j) {
  return grid_value(grid.z, static_cast<Int>(i), static_cast<Int>(j));
}

// Index 13 repeats index 0 in both directions, so a mesh of 13 steps closes on itself. The match
// must be exact after rotation too. A failed ASSERT leaves only this helper, and the caller
// carries on.
void expect_copies_equal() {
  for (int k = 0; k < 14; ++k) {
    ASSERT_EQ(gx(13, k), gx(0, k));
    ASSERT_EQ(gy(13, k), gy(0, k));
    ASSERT_EQ(gz(13, k), gz(0, k));
    ASSERT_EQ(gx(k, 13), gx(k, 0));
    ASSERT_EQ(gy(k, 13), gy(k, 0));
    ASSERT_EQ(gz(k, 13), gz(k, 0));
  }
}

TEST_F(GridTest, RowZeroIsSymmetric) {
  with_grid([] {
    for (int j = 0; j < 14; ++j) {
      EXPECT_EQ(gy(0, j), 0) << j;
      EXPECT_EQ(gx(0, j), gx(0, 13 - j)) << j;
      EXPECT_EQ(gz(0, j), -gz(0, 13 - j)) << j;
      EXPECT_LE(gx(0, j), kR);
      EXPECT_GE(gx(0, j), gx(0, 6));
    }
    EXPECT_EQ(gx(0, 0), kR);
    EXPECT_EQ(gx(0, 13), kR);
    // Thirteen steps go round the tube, an odd number, so no point falls on the half turn: 6 and 7
    // lie either side of it, mirror each other and share the least x.
    EXPECT_EQ(gx(0, 6), gx(0, 7));
    EXPECT_EQ(gz(0, 0), 0);
    EXPECT_EQ(gz(0, 13), 0);
  });
}

TEST_F(GridTest, ColumnZeroIsACircleOfTheSumOfTheRadii) {
  with_grid([] {
    for (int i = 0; i < 14; ++i) {
      EXPECT_EQ(gz(i, 0), 0) << i;
      EXPECT_EQ(gx(i, 0), gx(13 - i, 0)) << i;
      EXPECT_EQ(gy(i, 0), -gy(13 - i, 0)) << i;
      const double radius = std::hypot(gx(i, 0), gy(i, 0));
      // Rounding moves each coordinate by at most 0.5, so the radius is off by at most sqrt(0.5),
      // about 0.71.
      EXPECT_NEAR(radius, kR, 0.75) << i;  // each coordinate rounded
    }
    expect_copies_equal();
  });
}

TEST_F(GridTest, FirstFrameRingRadiiOnThePositiveXAxis) {
  with_grid([] {
    const int expected[7] = {200, 191, 167, 134, 98, 68, 52};
    // Dividing by 80 scales to pixels: 16000 / 80 = 200 for the outermost ring.
    for (int j = 0; j < 7; ++j) EXPECT_EQ(rt_div(gx(0, j), 80), expected[j]) << j;
  });
}

TEST_F(GridTest, OneRotationStepMovesPointZero) {
  with_grid([] {
    wire::rotate_grid();
    // The turned point (16000, -123, 1) is about 16000.5 long: rounding to whole numbers changes
    // lengths slightly.
    EXPECT_EQ(gx(0, 0), kR);
    EXPECT_EQ(gy(0, 0), -123);
    EXPECT_EQ(gz(0, 0), 1);
    expect_copies_equal();
  });
}

// Point (0, 0) comes back to (R, 0, 0) after 42534 steps; on the way the
// copies stay equal and every screen point stays inside x 120..520, y 40..440.
TEST_F(GridTest, RotationIsPeriodicAndStaysOnTheScreen) {
  with_grid([] {
    int first_return = 0;
    for (int frame = 1; frame <= 42534; ++frame) {
      wire::rotate_grid();
      if (first_return == 0 && gx(0, 0) == kR && gy(0, 0) == 0 && gz(0, 0) == 0) first_return = frame;
      // The return is looked for on every frame, the full grid only on every 997th and the last.
      if (frame % 997 == 0 || frame == 42534) {
        expect_copies_equal();
        for (int i = 0; i < 14; ++i)
          for (int j = 0; j < 14; ++j) {
            const int sx = rt_div(gx(i, j), 80) + 320, sy = rt_div(gy(i, j), 80) + 240;
            ASSERT_TRUE(sx >= 120 && sx <= 520 && sy >= 40 && sy <= 440) << frame << ": " << i << "," << j;
            // The bound leaves 20 units above kR for rounding gathered over many steps.
            ASSERT_LT(std::abs(gx(i, j)), 16020);
            ASSERT_LT(std::abs(gz(i, j)), 16020);
          }
      }
    }
    EXPECT_EQ(first_return, 42534);
  });
}

}  // namespace
