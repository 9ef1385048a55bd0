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
#include "viewer/faces.h"
#include "viewer/mesh.h"
#include "viewer/shadow.h"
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
              rt_set_error_trap(0);
              prepare(h.s);
              rt_take_error();  // what the preparation raised is not the step's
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

// The vertices the faces of order use, each once, in the order of first use.
std::vector<size_t> used_vertices(const FaceOrder& order) {
  std::vector<size_t> used;
  std::vector<bool> seen(kGridSize * kGridSize);
  for (int32_t f = 0; f < order.count; ++f) {
    for (int32_t offset : kCornerCell) {
      const auto at = static_cast<size_t>(order.cell[static_cast<size_t>(f)] + offset);
      if (!seen[at]) used.push_back(at);
      seen[at] = true;
    }
  }
  return used;
}

// Views for the lighting and shadow steps: a light and an ambient level
// besides the mesh's view; lights edge-on to the wall and levels the
// conversion refuses among them.
struct LitView {
  View view;
  Vec3 light;
  double ambient;
};

std::vector<LitView> lit_views() {
  std::vector<LitView> views = {
      {{13, 13, {0, 0}, 1.0, {0, 0, -200}}, {-0.3, -0.5, -2.5}, 123.0},
      {{63, 63, {170, 230}, 1.0, {0, 0, -200}}, {0.6, -0.2, -0.7}, 0.0},
      {{30, 9, {-400, 99}, 2.5, {10, -20, -300}}, {0.0, 0.0, -1.0}, 189.0},
      {{13, 13, {5, 5}, 1.0, {0, 0, -200}}, {-0.3, -0.5, 0.0}, 123.0},    // light.z 0: the slopes flag
      {{13, 13, {5, 5}, 1.0, {0, 0, -200}}, {-0.3, -0.5, 1e-12}, 3e9},    // out of range
      {{13, 13, {5, 5}, 1.0, {0, 0, -200}}, {-0.3, -0.5, -2.5}, kNaN},    // every level refused
      {{13, 13, {5, 5}, 1.0, {0, 0, -200}, true}, {-0.3, -0.5, -2.5}, 9.0},  // flagged before
  };
  std::mt19937 random(11);
  std::uniform_int_distribution<int32_t> count(3, 63), turn(-3000, 3000);
  std::uniform_real_distribution<double> unit(-1.0, 1.0), level(0.0, 189.0);
  for (int k = 0; k < 8; ++k) {
    views.push_back({{count(random), count(random), {turn(random), turn(random)}, 1.0, {0, 0, -200}},
                     {unit(random), unit(random), -0.2 + 0.1 * unit(random)},
                     level(random)});
  }
  return views;
}

void prepare_lit(ViewerState& s, const LitView& v) {
  prepare_view(s, v.view);
  transform_mesh(s);
  s.light = v.light;
  s.ambient = v.ambient;
}

TEST(FastPaths, VertexShadesMatchTheConversionsInDrawingOrder) {
  const auto views = lit_views();
  for (size_t n = 0; n < views.size(); ++n) {
    const auto prepare = [&](ViewerState& s) { prepare_lit(s, views[n]); };
    const auto shades = [](bool plain) {
      return [plain](ViewerState& s) {
        VertexPoints points;
        read_points(s, points);
        FaceOrder order;
        faces_to_draw(s, points, order);
        std::array<int32_t, kGridSize * kGridSize> shade{};
        (plain ? vertex_shades_plain : vertex_shades)(s, order, shade);
        std::vector<int32_t> used;
        for (size_t at : used_vertices(order)) used.push_back(shade[at]);
        return used;
      };
    };
    const Outcome fast = run_step(prepare, shades(false)), plain = run_step(prepare, shades(true));
    EXPECT_EQ(fast, plain) << "view " << n;
    EXPECT_GT(plain.values.size(), 8u) << "view " << n;
    if (n >= 4 && n <= 6) {
      EXPECT_EQ(plain.error, 9) << "view " << n << " is meant to raise an error";
    }
  }
}

TEST(FastPaths, ShadowCornersMatchTheConversionsInCastingOrder) {
  const auto views = lit_views();
  for (size_t n = 0; n < views.size(); ++n) {
    const auto prepare = [&](ViewerState& s) { prepare_lit(s, views[n]); };
    const auto corners = [](bool plain) {
      return [plain](ViewerState& s) {
        const double sx = rt_real_div(s.light.x, s.light.z), sy = rt_real_div(s.light.y, s.light.z);
        VertexPoints points;
        read_points(s, points);
        FaceOrder casting;
        faces_casting_shadow(s, casting);
        ShadowCorners out{};
        (plain ? shadow_corners_plain : shadow_corners)(s, points, casting, sx, sy, out);
        std::vector<int32_t> used;  // each corner as its two 32-bit halves
        for (size_t at : used_vertices(casting)) {
          for (int64_t c : out[at])
            used.insert(used.end(), {static_cast<int32_t>(c), static_cast<int32_t>(c >> 32)});
        }
        return used;
      };
    };
    const Outcome fast = run_step(prepare, corners(false)), plain = run_step(prepare, corners(true));
    EXPECT_EQ(fast, plain) << "view " << n;
    if (n == 3 || n == 4 || n == 6) {
      EXPECT_EQ(plain.error, 9) << "view " << n << " is meant to raise an error";
    }
  }
}

}  // namespace
}  // namespace torus
