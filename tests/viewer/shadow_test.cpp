// Where the shadow falls on the wall and how the wall is lit.
#include "viewer/shadow.h"

#include <gtest/gtest.h>

#include <vector>

#include "host_state.h"
#include "viewer/face_order.h"
#include "viewer/view.h"
#include "viewer/viewer.h"

namespace torus {
namespace {

using testing::HostState;

TEST(Shadow, CentrePlaneFalls24RightAnd40BelowAtAnyZoom) {
  HostState h;
  ViewerState& s = h.s;
  reset_texture_view(s);
  const double sx = s.light.x / s.light.z, sy = s.light.y / s.light.z;
  for (double zoom : {0.25, 1.0, 3.0}) {
    s.zoom = zoom;
    apply_mouse(s, 0, MouseMotion{});
    transform_mesh(s);
    const ScreenPoint p = s.screen_point.get(0, 0);  // model z = 0: the centre plane
    ASSERT_EQ(p.z, -200);
    EXPECT_EQ(shadow_coordinate(p.x, p.z, sx) - p.x, 24) << zoom;
    EXPECT_EQ(shadow_coordinate(p.y, p.z, sy) - p.y, 40) << zoom;
  }
}

TEST(Shadow, CornersFarOffThePictureStayExact) {
  // 2^31 - 1 minus a large negative shift needs more than 32 bits.
  EXPECT_EQ(shadow_coordinate(INT32_MAX, -1000000000, 2.0), int64_t{INT32_MAX} + 2000000000);
}

// Only faces turned away from the light cast the shadow: a normal
// exactly at right angles to it (dot product 0) is not one, a hair past
// that is.
TEST(Shadow, FacesEdgeOnToTheLightCastNoShadow) {
  HostState h;
  ViewerState& s = h.s;
  s.light = Vec3{-0.3, -0.5, -2.5};
  s.sectors = 2;
  s.sections = 3;
  struct Face {
    int32_t i, j;
    Vec3 normal;
    bool casts;
  };
  const Face faces[] = {
      {0, 0, {0.0, 0.0, 1.0}, true},           // -2.5
      {0, 1, {0.5, -0.3, 0.0}, false},         // -0.15 + 0.15 + 0: edge-on
      {0, 2, {-0.5, 0.3, 0.0}, false},         // edge-on from the other side
      {1, 0, {0.0, 0.0, -1.0}, false},         // towards the light
      {1, 1, {0.5, -0.3, 0x1p-1000}, true},    // just turned away
      {1, 2, {0.5, -0.3, -0x1p-1000}, false},  // just turned towards it
  };
  std::vector<int32_t> expected;
  for (const Face& f : faces) {
    s.face_normal_view.set(f.i, f.j, f.normal);
    if (f.casts) expected.push_back(cell_at(f.i, f.j));
  }
  FaceOrder casting;
  faces_casting_shadow(s, casting);
  ASSERT_EQ(casting.count, static_cast<int32_t>(expected.size()));
  EXPECT_EQ(std::vector<int32_t>(casting.cell.begin(), casting.cell.begin() + casting.count), expected);
}

TEST(Wall, LitByItsNormalOrAmbientBehindTheLight) {
  HostState h;
  ViewerState& s = h.s;
  reset_texture_view(s);
  EXPECT_EQ(wall_shades(s), (CornerShades{187, 123, -1, 0}));
  s.light.z = -s.light.z;  // the light behind the wall
  EXPECT_EQ(wall_shades(s), (CornerShades{123, 123, -1, 0}));
  s.ambient = 0.0;
  s.light = Vec3{0, 0, -1};
  EXPECT_EQ(wall_shades(s), (CornerShades{189, 0, -1, 0}));
}

}  // namespace
}  // namespace torus
