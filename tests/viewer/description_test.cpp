// The frame loop bent by a viewer description, as the variants use it: a
// cleared picture instead of the wall, counters on other rows, a key and a
// counter of the viewer's own, the light on any button, its own drawing.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "platform/pc.h"
#include "tests/support/test_rig.h"
#include "textured/fill/fill_batch.h"
#include "viewer/face_order.h"
#include "viewer/globals.h"
#include "viewer/mesh.h"
#include "viewer/viewer.h"

namespace torus {
namespace {

constexpr uint8_t kScanM = 0x32, kScanEsc = 0x01, kScanF = 0x21;

struct Seen {
  std::vector<int32_t> own_counter;  // material at each print
  int own_keys = 0, draws = 0;
  bool stale_mark_cleared = true;
  Vec3 light_at_start, light_at_end;
} seen;

void reset(ViewerState& s) {
  s.sectors = 13;
  s.sections = 13;
  s.zoom = 1.4;
  s.offset = {0, 0, 0};
  s.ambient = 39.0;
  s.material = 0;
  s.frame_count = 0;
  s.axis_x = Vec3{1.0, 0.0, 0.0};
  s.axis_y = Vec3{0.0, 1.0, 0.0};
  s.light = Vec3{-0.5, -1.0, -1.0};
  vec_normalize(s.light);
  build_torus(s, false);
  seen.light_at_start = s.light;
}

// Each face in one colour, through the flat span.
void draw_flat(ViewerState& s, const Canvas& canvas) {
  ++seen.draws;
  // A mark left from the last frame must be gone: the picture was cleared.
  if (canvas.picture[0] != 0) seen.stale_mark_cleared = false;
  canvas.picture[0] = 255;
  static VertexPoints points;
  static FaceOrder order;
  read_points(s, points);
  faces_to_draw(s, points, order);
  const auto make = [&](int32_t f, Polygon& p) {
    const int32_t face = order.cell[static_cast<size_t>(f)];
    p.kind = SpanKind::kFlat;
    p.pool_bytes = kFlatPoolBytes;
    p.x_offset = 240;
    p.y_offset = 240;
    p.points[0] = 4;
    p.shades[0] = 200;
    for (size_t k = 0; k < 4; ++k) {
      p.points[2 * k + 1] = points.x[static_cast<size_t>(face + kCornerCell[k])];
      p.points[2 * k + 2] = points.y[static_cast<size_t>(face + kCornerCell[k])];
    }
  };
  fill_polygons(canvas, polygon_source(order.count, make), textured_rows);
  seen.light_at_end = s.light;
}

TEST(ViewerDescription, BendsTheFrameLoop) {
  ViewerDescription v;
  v.reset_view = reset;
  v.help_text = "Test"_rt;
  v.rows = CounterRows{3, 5, 7, 9};
  v.print_own_counters = [](const ViewerState& s) {
    print_counter(11, s.material);
    seen.own_counter.push_back(s.material);
  };
  v.light_on_any_button = true;
  v.background = Background::kClear;
  v.draw_torus = draw_flat;
  v.own_key = [](ViewerState& s, int32_t key) {
    if (key != 'm' && key != 'M') return false;
    ++seen.own_keys;
    s.material = s.material + 1;
    return true;
  };
  v.vertex_normals = [](const ViewerState&) { return false; };
  v.vertex_normal_arrays = false;
  v.textured = false;

  // M after the first frame, F (no command) after the second, the right
  // button held with some motion from the third, Esc after the fourth.
  test_support::TestRig rig;
  rig.host.clock_step_us = 1000;
  rig.at(pc::FrameKind::Present, 1, [&] { rig.press(kScanM, 'm'); });
  rig.at(pc::FrameKind::Present, 2, [&] { rig.press(kScanF, 'f'); });
  rig.at(pc::FrameKind::Present, 3, [&] {
    rig.hold_buttons(2);
    rig.move_mouse(30, 0);
  });
  rig.at(pc::FrameKind::Present, 4, [&] { rig.press(kScanEsc, 27); });
  rig.at(pc::FrameKind::Present, 11, [] { throw pc::PowerOff{99}; });
  std::vector<uint8_t> picture;
  const int code = rig.run(rt_run, [&] {
    create_globals(false);
    viewer_main(v);
    const uint8_t* p = globals().render_buffer;
    picture.assign(p, p + kPictureSize * kPictureSize);
  });
  EXPECT_EQ(0, code);
  EXPECT_EQ(4, seen.draws);
  EXPECT_EQ(1, seen.own_keys);
  EXPECT_EQ((std::vector<int32_t>{0, 1, 1, 1}), seen.own_counter);
  EXPECT_EQ(1, rig.host.beeps);  // F: not the viewer's key, not in the table
  EXPECT_TRUE(seen.stale_mark_cleared);
  // The right button turned the light, not the view.
  EXPECT_NE(seen.light_at_start.x, seen.light_at_end.x);
  ASSERT_EQ(picture.size(), static_cast<size_t>(kPictureSize * kPictureSize));
  EXPECT_EQ(200, picture[240 * kPictureSize + 240 + 100 * 14 / 10]);  // the ring's near side, centre row
  EXPECT_EQ(0, picture[240 * kPictureSize + 240]);                    // the hole
  EXPECT_EQ(0, picture[5 * kPictureSize + 5]);                        // cleared corner
  EXPECT_EQ(1, std::count(picture.begin(), picture.end(), uint8_t{255}));  // only the test's own mark
}

}  // namespace
}  // namespace torus
