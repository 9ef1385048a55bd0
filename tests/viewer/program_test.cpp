// Steps of the core that need a running program: channel 6 output, the
// polygon filler's working storage and fatal run-time errors.
#include <gtest/gtest.h>

#include <algorithm>

#include "host_state.h"
#include "program_fixture.h"
#include "viewer/faces.h"
#include "viewer/help.h"
#include "viewer/mesh.h"
#include "viewer/shadow.h"
#include "viewer/view.h"
#include "viewer/viewer.h"

namespace torus {
namespace {

using testing::HostPicture;
using testing::HostState;
using testing::ProgramRun;

// Runs the steps that print, draw or stop with a fatal error inside a program on the test rig, and
// reads back the text screen, the picture bytes or the exit code. The drawing tests share a
// fixture that sets the default view and transforms the mesh, then call the draw functions on a
// host picture in which a pixel's value is its shade. State passes between those functions through
// that picture: draw_shadow leaves marks, draw_background turns them into shades, and the torus
// goes on top. Mesh changes need build_torus and then transform_mesh before drawing.
TEST(PrintCounter, RightAlignedInThreeColumns) {
  ProgramRun p;
  std::vector<std::string> rows;
  ASSERT_EQ(p.run([&] {
    rt_set_video_mode(3);
    // The order matters: 5 follows 4567 to show that just three columns are rewritten, and 10000
    // shows that a longer number runs on to the right.
    const int32_t values[] = {7, 42, 123, 4567, 5, 10000};
    for (int32_t v : values) {
      print_counter(5, v);
      rows.push_back(p.text_row(5, 6));
    }
  }),
            0);
  EXPECT_EQ(rows[0], "  7   ");
  EXPECT_EQ(rows[1], " 42   ");
  EXPECT_EQ(rows[2], "123   ");
  EXPECT_EQ(rows[3], "4567  ");
  EXPECT_EQ(rows[4], "  57  ");  // the fourth column keeps the longer value's digit
  EXPECT_EQ(rows[5], "10000 ");
}

TEST(FrameRate, PrintsTheCountWhenTheSecondChanges) {
  ProgramRun p;
  HostState h;
  ViewerState& s = h.s;
  std::vector<std::string> shown;
  ASSERT_EQ(p.run([&] {
    rt_set_video_mode(3);
    s.frame_count = 0;
    // last_second starts at -1: the first frame prints at once.
    for (int32_t second : {0x00, 0x00, 0x00, 0x00, 0x01, 0x01, 0x02}) {
      count_frame(s, second);
      shown.push_back(p.text_row(CounterRows{}.frame_rate, 3));
    }
  }),
            0);
  const std::vector<std::string> expected{"  0", "  0", "  0", "  0", "  3", "  3", "  1"};
  EXPECT_EQ(shown, expected);
  EXPECT_EQ(s.frame_count, 0);
  EXPECT_EQ(s.last_second, 2);
}

TEST(HelpText, RowsAndTheSeparateRightArrow) {
  ProgramRun p;
  ASSERT_EQ(p.run([&] {
    rt_set_video_mode(3);
    show_help(texture_help_text());
  }),
            0);
  EXPECT_EQ(p.text_row(0, 20), "Mouse rotates torus ");
  EXPECT_EQ(p.text_row(3, 20), "Both buttons zoom   ");
  EXPECT_EQ(p.text_row(5, 20), "    Sectors  [\x1B] [\x1A]");
  EXPECT_EQ(p.text_row(7, 20), "    Sections [\x19] [\x18]");
  EXPECT_EQ(p.text_row(11, 20), "    Frames/second   ");
  EXPECT_EQ(p.text_row(15, 20), "    Exit     [Esc]  ");
  EXPECT_EQ(p.text_row(4, 20), std::string(20, ' '));
}

// The light-button viewer's rows: two up, the arrow with them.
TEST(HelpText, CountersAndArrowOnTheRowsGiven) {
  ProgramRun p;
  HostState h;
  h.s.sectors = 4;
  h.s.sections = 63;
  h.s.ambient = 39.0;
  ASSERT_EQ(p.run([&] {
    rt_set_video_mode(3);
    // Three short lines put the Sectors line on row 3, the row given for its counter. The text has
    // a blank between the last brackets, and the arrow expected there is written separately.
    show_help("a\r\nb\r\nc\r\n    Sectors  [\x1B] [ ]"_rt, CounterRows{3, 5, 7, 9});
    print_counters(h.s, CounterRows{3, 5, 7, 9});
  }),
            0);
  EXPECT_EQ(p.text_row(3, 20), "  4 Sectors  [\x1B] [\x1A]");
  EXPECT_EQ(p.text_row(5, 3), " 63");
  // The ambient level is shown in key steps of 3: 39 / 3 = 13.
  EXPECT_EQ(p.text_row(7, 3), " 13");
  // print_counters leaves the frame rate alone, which count_frame prints.
  EXPECT_EQ(p.text_row(9, 3), "   ");
}

TEST(Beep, RingsTheConsoleBellOnce) {
  ProgramRun p;
  ASSERT_EQ(p.run([] { beep(); }), 0);
  EXPECT_EQ(p.host.beeps, 1);
}

class Drawing : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_texture_view(s);
    apply_mouse(s, 0, MouseMotion{});
    transform_mesh(s);
  }
  // The default arguments are evaluated at the call, so the rig is given the file and line of the
  // calling test.
  int run(const std::function<void()>& block, const char* file = __builtin_FILE(),
          int line = __builtin_LINE()) {
    return program.run(block, file, line);
  }
  int run_any(const std::function<void()>& block) { return program.run_any(block); }
  ProgramRun program;
  HostState h;
  ViewerState& s = h.s;
  HostPicture picture;
};

TEST_F(Drawing, TorusShowsItsNearSideWithTheHoleClear) {
  ASSERT_EQ(run([&] { draw_torus(s, globals().canvas()); }), 0);
  EXPECT_EQ(picture.at(240, 240), 0);  // the hole
  // The tube top faces the viewer: close to the 187 of a normal (0, 0, -1).
  EXPECT_GE(picture.at(240 + 100, 240), 183);
  EXPECT_LE(picture.at(240 + 100, 240), 187);
  EXPECT_EQ(picture.at(240 + 170, 240), 0);  // outside the ring
}

TEST_F(Drawing, EdgeOnFacesAreNotDrawn) {
  // Negative zero has its sign bit set but is not below zero, so the choice of faces must compare
  // values and not signs.
  for (double z : {0.0, -0.0}) {
    for (int32_t i = 0; i < s.sectors; ++i) {
      for (int32_t j = 0; j < s.sections; ++j) {
        Vec3 n = s.face_normal_view.get(i, j);
        n.z = z;
        s.face_normal_view.set(i, j, n);
      }
    }
    ASSERT_EQ(run([&] { draw_torus(s, globals().canvas()); }), 0);
    for (uint8_t v : picture.pixels()) ASSERT_EQ(v, 0) << z;
  }
  // All other faces still have -0.0 from the last pass, so any pixel set now belongs to this one,
  // whose z is barely negative.
  Vec3 n = s.face_normal_view.get(0, 0);
  n.z = -1e-300;
  s.face_normal_view.set(0, 0, n);
  ASSERT_EQ(run([&] { draw_torus(s, globals().canvas()); }), 0);
  EXPECT_NE(std::count(picture.pixels().begin(), picture.pixels().end(), 0), kPictureSize * kPictureSize);
}

TEST_F(Drawing, ShadowMarksFallAlongTheLightAndTheWallUsesThem) {
  ASSERT_EQ(run([&] { draw_shadow(s, globals().canvas()); }), 0);
  // The light's slopes are 0.3 / 2.5 = 0.12 and 0.5 / 2.5 = 0.2. Over a depth of 200 they move the
  // shadow by 24 and 40 pixels.
  EXPECT_EQ(picture.at(240 + 100 + 24, 240 + 40), kShadowMark);  // shadow of the tube centre (100, 0, -200)
  EXPECT_EQ(picture.at(240 + 24, 240 + 40), 0);                  // shadow of the hole
  EXPECT_EQ(picture.at(5, 5), 0);
  // This must follow draw_shadow, since it reads the marks and then overwrites every pixel with
  // one of two shades.
  ASSERT_EQ(run([&] { draw_background(s, globals().canvas()); }), 0);
  EXPECT_EQ(picture.at(240 + 100 + 24, 240 + 40), 123);  // in shadow: ambient only
  EXPECT_EQ(picture.at(240 + 24, 240 + 40), 187);        // lit wall
  for (uint8_t v : picture.pixels()) ASSERT_TRUE(v == 123 || v == 187);
}

TEST_F(Drawing, AStale255CountsAsShadow) {
  picture.at(3, 470) = kShadowMark;  // left from an earlier frame
  // draw_shadow is not run here, so the one mark is the only cause of the darker pixel; the wall
  // goes by the byte and not by who wrote it.
  ASSERT_EQ(run([&] { draw_background(s, globals().canvas()); }), 0);
  EXPECT_EQ(picture.at(3, 470), 123);
  EXPECT_EQ(picture.at(4, 470), 187);
}

TEST_F(Drawing, ExtremeZoomOnACoarseMeshDrawsWithoutHarm) {
  s.sectors = 3;
  s.sections = 3;
  build_torus(s);
  // The outer edge lies 160 * 100 = 16000 pixels from the centre, far outside the picture, so the
  // fillers get corners well beyond its borders. A normal exit is all that is checked.
  s.zoom = 100.0;
  transform_mesh(s);
  ASSERT_EQ(run([&] {
              draw_shadow(s, globals().canvas());
              draw_background(s, globals().canvas());
              draw_torus(s, globals().canvas());
            }),
            0);
}

TEST_F(Drawing, LightInTheWallPlaneIsAFixOverflow) {
  s.light = Vec3{-0.5, -0.5, 0.0};
  vec_normalize(s.light);
  transform_mesh(s);
  // Dividing by light.z = 0 does not end the program by itself; the error comes when a real is
  // next converted to an integer. It is fatal, hence run_any.
  EXPECT_EQ(run_any([&] { draw_shadow(s, globals().canvas()); }), 9);
  EXPECT_NE(program.host.console.find("FIX OVERFLOW"), std::string::npos);
}

TEST_F(Drawing, ViewCoordinatesBeyond32BitsAreAFixOverflow) {
  s.zoom = 1e8;  // 160 * 1e8 does not fit
  EXPECT_EQ(run_any([&] { transform_mesh(s); }), 9);
  s.zoom = 1.0;
  s.offset[0] = INT32_MAX - 100;  // fits alone, not with the vertex's 160
  EXPECT_EQ(run_any([&] { transform_mesh(s); }), 9);
  // The largest sum is now INT32_MAX - 200 + 160, 40 below the limit, where the offset before it
  // went 60 over.
  s.offset[0] = INT32_MAX - 200;
  EXPECT_EQ(run([&] { transform_mesh(s); }), 0);
}

}  // namespace
}  // namespace torus
