// The light-button viewer's face colours, rounded all at once, against
// face_colour face by face (flat_colours_plain), through draw_torus's
// picture: random views and lights, levels the rounding refuses, and a
// flag set before the frame.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "tests/viewer/host_state.h"
#include "tests/viewer/program_fixture.h"
#include "variants/coloured_faces.h"
#include "variants/lightbutton.h"
#include "variants/material.h"
#include "viewer/mesh.h"
#include "viewer/view.h"

namespace torus {
namespace {

struct Case {
  int32_t sectors, sections;
  MouseMotion turn;
  Vec3 light;
  double ambient;
  int32_t material;
  bool flagged;
};

// The picture of one frame, coloured by colour; the run must not fail.
std::vector<uint8_t> picture_of(const Case& c,
                                void (*colour)(const ViewerState&, const FaceOrder&, FaceColours&)) {
  testing::ProgramRun program;
  std::vector<uint8_t> picture;
  EXPECT_EQ(program.run([&] {
              testing::HostPicture host_picture;
              testing::HostState h;
              ViewerState& s = h.s;
              lightbutton::reset_view(s);
              s.sectors = c.sectors;
              s.sections = c.sections;
              build_torus(s, false);
              apply_mouse(s, 0, c.turn);
              transform_mesh(s, false);
              s.light = c.light;
              s.ambient = c.ambient;
              s.material = c.material;
              if (c.flagged) rt_real_div(1.0, 0.0);
              draw_coloured_faces(s, globals().canvas(), kFlatPoolBytes, colour);
              picture.assign(globals().render_buffer, globals().render_buffer + kPictureSize * kPictureSize);
            }),
            0);
  return picture;
}

TEST(FlatColours, RoundedAtOnceAsFaceByFace) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  std::vector<Case> cases = {
      {13, 13, {0, 0}, {-0.5, -1.0, -1.0}, 39.0, 2, false},
      {63, 63, {170, 230}, {0.3, -0.4, -0.8}, 0.0, 1, false},
      {20, 30, {-50, 80}, {0.3, -0.4, -0.8}, -3e9, 1, false},  // below 32 bits on the dark side: saturates
      {20, 30, {-50, 80}, {0.3, -0.4, -0.8}, nan, 2, false},   // NaN
      {20, 30, {-50, 80}, {0.3, -0.4, -0.8}, 39.0, 2, true},   // flagged: face_colour ignores it
      {20, 30, {-50, 80}, {0.3, -0.4, -0.8}, 39.0, 0, false},  // the pattern
  };
  std::mt19937 random(5);
  std::uniform_int_distribution<int32_t> count(3, 63), turn(-3000, 3000);
  std::uniform_real_distribution<double> unit(-1.0, 1.0), level(0.0, 189.0);
  for (int k = 0; k < 6; ++k) {
    cases.push_back({count(random), count(random), {turn(random), turn(random)},
                     {unit(random), unit(random), unit(random)}, level(random), 1 + k % 2, false});
  }
  for (size_t n = 0; n < cases.size(); ++n) {
    const std::vector<uint8_t> plain = picture_of(cases[n], lightbutton::flat_colours_plain);
    const std::vector<uint8_t> fast = picture_of(cases[n], lightbutton::flat_colours);
    EXPECT_TRUE(plain == fast) << "case " << n;
  }
}

}  // namespace
}  // namespace torus
