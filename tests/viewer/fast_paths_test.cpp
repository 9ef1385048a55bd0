// The viewer core's row-at-a-time steps against the plain loops they name
// as their references, inside a program run (errors trapped off, so that
// an error's number and the values stored after it can be compared): random
// views, views whose points leave the 32-bit range or overflow with the
// offset, and reals the conversion refuses.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <random>
#include <vector>

#include "host_state.h"
#include "program_fixture.h"
#include "viewer/mesh.h"
#include "viewer/view.h"
#include "viewer/viewer.h"

namespace torus {
namespace {

using testing::HostState;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

std::vector<int32_t> all_points(const ViewerState& s) {
  std::vector<int32_t> out;
  for (int32_t i = 0; i <= s.sectors; ++i) {
    for (int32_t j = 0; j <= s.sections; ++j) {
      const ScreenPoint p = s.screen_point.get(i, j);
      out.insert(out.end(), {p.x, p.y, p.z});
    }
  }
  return out;
}

// What a step left: the stored values, the last error and the flags.
struct Outcome {
  std::vector<int32_t> values;
  int32_t error;
  uint8_t flags;
  bool operator==(const Outcome&) const = default;
};

// The step run on its own state in a fresh program run, the state first
// filled with marks so that values a step leaves unwritten show.
Outcome run_step(const std::function<void(ViewerState&)>& prepare,
                 const std::function<std::vector<int32_t>(ViewerState&)>& step) {
  testing::ProgramRun program;
  Outcome out{};
  EXPECT_EQ(program.run([&] {
              HostState h;
              for (int32_t i = 0; i < kGridSize; ++i)
                for (int32_t j = 0; j < kGridSize; ++j)
                  for (int32_t k = 0; k < 3; ++k) h.s.screen_point.set(i, j, k, 0x5A5A5A5A);
              prepare(h.s);
              rt_set_error_trap(0);
              out.values = step(h.s);
              out.error = rt_take_error();
              out.flags = rt_real_flags();
            }),
            0);
  return out;
}

// A view of the mesh: counts, axes, zoom and offset.
struct View {
  int32_t sectors, sections;
  MouseMotion turn;
  double zoom;
  std::array<int32_t, 3> offset;
  bool flagged = false;  // a division by zero before the step: every conversion raises
};

void prepare_view(ViewerState& s, const View& v) {
  reset_texture_view(s);
  s.sectors = v.sectors;
  s.sections = v.sections;
  build_torus(s);
  apply_mouse(s, 0, v.turn);
  s.zoom = v.zoom;
  s.offset = v.offset;
  if (v.flagged) rt_real_div(1.0, 0.0);
}

TEST(FastPaths, TransformMeshPointsMatchThePlainLoop) {
  std::vector<View> views = {
      {13, 13, {0, 0}, 1.0, {0, 0, -200}},
      {63, 63, {170, 230}, 1.4, {3, -7, 11}},
      {3, 3, {0, 0}, 1.0, {0, 0, 0}},
      {62, 5, {-900, 40}, -2.0, {100, 100, 100}},
      // Coordinates outside the 32-bit range in some rows only.
      {20, 17, {10, 20}, 1.5e7, {0, 0, 0}},
      // Inside the range, but the offset overflows.
      {11, 9, {0, 0}, 1.0, {INT32_MAX - 100, INT32_MIN + 100, 0}},
      {11, 9, {300, 0}, 1.0, {0, 0, INT32_MAX - 40}},
      // Reals the conversion refuses: every coordinate.
      {7, 8, {0, 0}, kNaN, {0, 0, 0}},
      {7, 8, {0, 0}, std::numeric_limits<double>::infinity(), {0, 0, 0}},
      {13, 13, {5, 3}, 1.0, {0, 0, -200}, true},
  };
  std::mt19937 random(7);
  for (int k = 0; k < 12; ++k) {
    std::uniform_int_distribution<int32_t> count(3, 63), turn(-3000, 3000), off(-5000, 5000);
    std::uniform_real_distribution<double> zoom(-4.0, 4.0);
    views.push_back({count(random), count(random), {turn(random), turn(random)}, zoom(random),
                     {off(random), off(random), off(random)}});
  }
  for (size_t n = 0; n < views.size(); ++n) {
    const View v = views[n];
    const auto prepare = [&](ViewerState& s) { prepare_view(s, v); };
    const Outcome fast = run_step(prepare, [](ViewerState& s) {
      transform_mesh(s);
      return all_points(s);
    });
    const Outcome plain = run_step(prepare, [](ViewerState& s) {
      transform_points_plain(s);
      return all_points(s);
    });
    EXPECT_EQ(fast, plain) << "view " << n;
    if (n >= 4 && n <= 9) {
      EXPECT_EQ(plain.error, 9) << "view " << n << " is meant to raise an error";
    }
  }
}

}  // namespace
}  // namespace torus
