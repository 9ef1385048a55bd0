// Vectors, the torus mesh and the view transformation.
#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cmath>

#include "host_state.h"
#include "viewer/mesh.h"
#include "viewer/view.h"
#include "viewer/viewer.h"

namespace torus {
namespace {

using testing::HostState;

void expect_near(const Vec3& v, double x, double y, double z) {
  EXPECT_NEAR(v.x, x, 1e-12);
  EXPECT_NEAR(v.y, y, 1e-12);
  EXPECT_NEAR(v.z, z, 1e-12);
}

bool same_bits(const Vec3& a, const Vec3& b) {
  return std::bit_cast<uint64_t>(a.x) == std::bit_cast<uint64_t>(b.x) &&
         std::bit_cast<uint64_t>(a.y) == std::bit_cast<uint64_t>(b.y) &&
         std::bit_cast<uint64_t>(a.z) == std::bit_cast<uint64_t>(b.z);
}

TEST(VecRotate, TurnsAboutXThenYThenZ) {
  const double quarter = kPi / 2;
  Vec3 v{0, 1, 0};
  vec_rotate(v, quarter, 0, 0);  // y axis onto z
  expect_near(v, 0, 0, 1);
  v = Vec3{0, 1, 0};
  vec_rotate(v, quarter, quarter, 0);  // then z onto x: the X turn comes first
  expect_near(v, 1, 0, 0);
  v = Vec3{1, 0, 0};
  vec_rotate(v, 0, 0, quarter);  // x onto y
  expect_near(v, 0, 1, 0);
}

TEST(VecRotate, EachStepUsesTheValuesFromBeforeIt) {
  // About X by a: (y, z) = (1, 1) becomes (cos a - sin a, cos a + sin a);
  // a step that reused its new y would not keep the length.
  Vec3 v{0, 1, 1};
  vec_rotate(v, 0.7, 0, 0);
  EXPECT_NEAR(v.y * v.y + v.z * v.z, 2.0, 1e-12);
  EXPECT_NEAR(v.z - v.y, 2 * std::sin(0.7), 1e-12);
}

TEST(VecHelpers, CrossDotNormalize) {
  Vec3 c;
  vec_cross(Vec3{1, 0, 0}, Vec3{0, 1, 0}, c);
  expect_near(c, 0, 0, 1);
  EXPECT_EQ(vec_dot(Vec3{1, 2, 3}, Vec3{4, -5, 6}), 12.0);
  Vec3 v{3, 0, -4};
  vec_normalize(v);
  expect_near(v, 0.6, 0, -0.8);
}

TEST(TorusMesh, TextureColumnsForThirteenSectors) {
  const int32_t expected[] = {0, 48, 96, 144, 192, 241, 289, 337, 385, 434, 482, 530, 578, 627};
  for (int32_t i = 0; i <= 13; ++i) EXPECT_EQ(texture_u(i, 13), expected[i]) << i;
  EXPECT_EQ(texture_v(13, 13), 377);
  EXPECT_EQ(texture_v(1, 3), 125);
}

class MeshSizes : public ::testing::TestWithParam<std::pair<int32_t, int32_t>> {};

TEST_P(MeshSizes, ClosedGridWithOutwardUnitNormals) {
  HostState h;
  ViewerState& s = h.s;
  s.sectors = GetParam().first;
  s.sections = GetParam().second;
  build_torus(s);
  for (int32_t i = 0; i <= s.sectors; ++i) {
    for (int32_t j = 0; j <= s.sections; ++j) {
      const Vec3 v = s.vertex.get(i, j);
      // On the tube: 60 from the ring circle of radius 100.
      const double ring = std::hypot(v.x, v.y) - 100.0;
      EXPECT_NEAR(std::hypot(ring, v.z), 60.0, 1e-9);
      const Vec3 n = s.vertex_normal.get(i, j);
      EXPECT_NEAR(vec_dot(n, n), 1.0, 1e-12);
      // Outward: along the direction from the tube centre to the vertex.
      const double scale = 100.0 / std::hypot(v.x, v.y);
      Vec3 out;
      vec_sub(v, Vec3{v.x * scale, v.y * scale, 0}, out);
      EXPECT_GT(vec_dot(n, out), 0.0) << i << "," << j;
    }
  }
  for (int32_t j = 0; j <= s.sections; ++j) {
    EXPECT_TRUE(same_bits(s.vertex_normal.get(s.sectors, j), s.vertex_normal.get(0, j))) << j;
  }
  for (int32_t i = 0; i <= s.sectors; ++i) {
    EXPECT_TRUE(same_bits(s.vertex_normal.get(i, s.sections), s.vertex_normal.get(i, 0))) << i;
  }
  for (int32_t i = 0; i < s.sectors; ++i) {
    for (int32_t j = 0; j < s.sections; ++j) {
      const Vec3 f = s.face_normal.get(i, j);
      EXPECT_NEAR(vec_dot(f, f), 1.0, 1e-12);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Extremes, MeshSizes,
                         ::testing::Values(std::pair{3, 3}, std::pair{13, 13}, std::pair{63, 63},
                                           std::pair{3, 63}, std::pair{63, 3}));

TEST(Lighting, DefaultLightOnAViewerFacingNormalGives187) {
  HostState h;
  reset_texture_view(h.s);
  EXPECT_EQ(h.s.ambient, 123.0);
  EXPECT_EQ(shade(h.s, Vec3{0, 0, -1}), 187);
  EXPECT_EQ(shade(h.s, Vec3{0, 0, 1}), 123);  // turned away: ambient only
  h.s.ambient = 0.0;
  EXPECT_EQ(shade(h.s, Vec3{0, 0, 1}), 0);
  h.s.light = Vec3{0, 0, -1};
  EXPECT_EQ(shade(h.s, Vec3{0, 0, -1}), 189);
}

class ViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_texture_view(s);
    apply_mouse(s, 0, MouseMotion{0, 0});
    transform_mesh(s);
  }
  HostState h;
  ViewerState& s = h.s;
};

TEST_F(ViewTest, DefaultViewCentresTheRing) {
  // Seen along its axis: outer equator at 160, inner at 40 pixels from the
  // picture centre, so the tube centre runs at radius 100; depth -200.
  s.sectors = 4;
  s.sections = 4;
  build_torus(s);
  transform_mesh(s);
  const ScreenPoint outer = s.screen_point.get(0, 0), inner = s.screen_point.get(0, 2);
  const ScreenPoint quarter = s.screen_point.get(1, 0), half = s.screen_point.get(2, 2);
  EXPECT_EQ((std::array{outer.x, outer.y, outer.z}), (std::array{160, 0, -200}));
  EXPECT_EQ((std::array{inner.x, inner.y, inner.z}), (std::array{40, 0, -200}));
  EXPECT_EQ((std::array{quarter.x, quarter.y}), (std::array{0, 160}));
  EXPECT_EQ((std::array{half.x, half.y}), (std::array{-40, 0}));
  EXPECT_EQ(s.screen_point.get(0, 1).z, -200 + 60);  // the tube top at model z = 60
}

TEST_F(ViewTest, ZeroMotionKeepsTheAxesBitExact) {
  apply_mouse(s, 0, MouseMotion{37, -91});  // some turned, non-trivial axes
  const Vec3 x = s.axis_x, y = s.axis_y, z = s.axis_z;
  for (int32_t buttons : {0, 1, 2, 3}) {
    apply_mouse(s, buttons, MouseMotion{0, 0});
    EXPECT_TRUE(same_bits(s.axis_x, x)) << buttons;
    EXPECT_TRUE(same_bits(s.axis_y, y)) << buttons;
    EXPECT_TRUE(same_bits(s.axis_z, z)) << buttons;
  }
}

TEST_F(ViewTest, PanMovesEveryPointByTheCounts) {
  std::vector<ScreenPoint> before;
  for (int32_t i = 0; i <= s.sectors; ++i) {
    for (int32_t j = 0; j <= s.sections; ++j) before.push_back(s.screen_point.get(i, j));
  }
  apply_mouse(s, 2, MouseMotion{7, -5});
  transform_mesh(s);
  EXPECT_EQ(s.offset[2], -200);
  size_t n = 0;
  for (int32_t i = 0; i <= s.sectors; ++i) {
    for (int32_t j = 0; j <= s.sections; ++j, ++n) {
      const ScreenPoint p = s.screen_point.get(i, j);
      EXPECT_EQ(p.x, before[n].x + 7);
      EXPECT_EQ(p.y, before[n].y - 5);
      EXPECT_EQ(p.z, before[n].z);
    }
  }
}

TEST_F(ViewTest, ButtonsSelectTurnZoomOrPan) {
  apply_mouse(s, 3, MouseMotion{50, -500});  // up enlarges; horizontal ignored
  EXPECT_EQ(s.zoom, 1.5);
  EXPECT_EQ(s.axis_x.x, 1.0);
  apply_mouse(s, 1, MouseMotion{0, 500});  // left alone: the rotation branch, 1 rad about X
  EXPECT_EQ(s.zoom, 1.5);
  EXPECT_NEAR(s.axis_y.z, std::sin(1.0), 1e-12);
  EXPECT_EQ(s.offset[0], 0);
}

TEST_F(ViewTest, SteeringTurnsOnlyTheLight) {
  const Vec3 before = s.light;
  turn_light(s, MouseMotion{-1500, 0});  // 1 rad about the view Y axis
  EXPECT_NEAR(s.light.x, before.x * std::cos(1.0) + before.z * std::sin(1.0), 1e-12);
  EXPECT_EQ(s.light.y, before.y);
  EXPECT_EQ(s.axis_x.x, 1.0);
}

TEST_F(ViewTest, NegativeZoomMirrorsAllThreeCoordinates) {
  s.zoom = -1.0;
  s.offset = {0, 0, 0};
  transform_mesh(s);
  EXPECT_EQ(s.screen_point.get(0, 0).x, -160);
}

}  // namespace
}  // namespace torus
