// The fillers' working storage on the procedure stack: a fill gives back
// what it took, a hidden polygon takes nothing, and a stack too small for a
// fill's blocks ends the program in error 2, in a batch after the polygons
// before the one refused.
#include "textured/stack_storage.h"

#include <gtest/gtest.h>

#include "tests/support/test_rig.h"
#include "tests/textured/textured_arrays.h"
#include "textured/fill/fill_batch.h"
#include "textured/fill/fill_polygon.h"

namespace torus::testing {
namespace {

using test_support::kAnyExit;
using test_support::TestRig;

constexpr CornerShades kMarks{255, 255, 255, 255};

PointList rect(int64_t left, int64_t top, int64_t right, int64_t bottom) {
  return {4, left, top, right, top, right, bottom, left, bottom};
}

TEST(StackStorage, BlocksAreTakenOnlyWhenTheyMightNotFitAndAlwaysGivenBack) {
  TestRig pc;
  pc.run(rt_run, textured_program([] {
           StackStorage& storage = stack_storage();
           const int32_t free = rt_free_space();
           EXPECT_TRUE(storage.surely_fits(fill_blocks(480, kPoolBytes)));
           EXPECT_FALSE(storage.surely_fits(FillBlocks{free - 3, 0}));
           EXPECT_TRUE(storage.surely_fits(FillBlocks{free - 4, 0}));
           const Address top = rt_get_top();
           ASSERT_TRUE(storage.take(fill_blocks(10, 1000)));
           EXPECT_EQ(top + 40 + 1000, rt_get_top());
           storage.give_back();
           EXPECT_EQ(top, rt_get_top());
         }));
}

TEST(StackStorage, AVisibleFillWithoutRoomEndsInErrorTwo) {
  TestRig pc;
  Address before = 0, after = 0;
  bool drew_hidden = false;
  const int code = pc.run(rt_run, textured_program([&] {
                            before = rt_get_top();
                            fill_polygon(canvas(), 0, 0, rect(10, 10, 20, 20), kMarks, nullptr);
                            after = rt_get_top();
                            // Leave less than the pool needs: hidden polygons still pass, as they
                            // take nothing; a visible one runs out of memory.
                            rt_alloc_bytes(rt_free_space() - 150000);
                            fill_polygon(canvas(), 0, 0, rect(10, -300, 20, -1), kMarks, nullptr);
                            fill_polygon(canvas(), 0, 0, rect(10, 480, 20, 900), kMarks, nullptr);
                            drew_hidden = true;
                            fill_polygon(canvas(), 0, 0, rect(10, 10, 20, 20), kMarks, nullptr);
                            ADD_FAILURE() << "a visible polygon drew without its working storage";
                          }),
                          kAnyExit);
  EXPECT_EQ(before, after);
  EXPECT_TRUE(drew_hidden);
  EXPECT_EQ(2, code);
  EXPECT_NE(std::string::npos, pc.host.console.find("OUT OF MEMORY"));
}

TEST(StackStorage, ABatchNearTheLimitEndsInErrorTwoAfterThePolygonsBefore) {
  TestRig pc;
  int filled = -1;
  const int code = pc.run(
      rt_run, textured_program([&] {
        clear_picture();
        rt_alloc_bytes(rt_free_space() - 200500);  // a polygon of 21 rows still fits, one of 201 does not
        const auto make = [&](int32_t i, Polygon& p) {
          const int64_t bottom = i == 0 ? 20 : 200;
          p = textured_polygon(0, 0, rect(10 * i, 0, 10 * i + 5, bottom), kMarks, nullptr);
          filled = i;
        };
        fill_polygons(canvas(), polygon_source(3, make), textured_rows);
        ADD_FAILURE() << "a polygon drew without its working storage";
      }),
      kAnyExit);
  EXPECT_EQ(2, code);
  EXPECT_EQ(1, filled);
  EXPECT_EQ(255, globals().render_buffer[10 * kPictureSize + 2]);  // the first was drawn
  EXPECT_EQ(0, globals().render_buffer[10 * kPictureSize + 12]);
  EXPECT_NE(std::string::npos, pc.host.console.find("OUT OF MEMORY"));
}

}  // namespace
}  // namespace torus::testing
