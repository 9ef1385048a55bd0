// Face ordering, key decoding and the key table.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "host_state.h"
#include "viewer/controls.h"
#include "viewer/faces.h"
#include "viewer/viewer.h"

namespace torus {
namespace {

using testing::HostState;

// Checks how faces are put in drawing order and how a key press becomes a change of state. Sorting
// is tried first on bare keys and ids in a byte buffer, then through build_face_list, which sums
// the corner depths of each face into a key and leaves the far faces in front. On the keyboard
// side sign_extend16 widens a 16-bit word, key_value turns it into one number, and handle_key
// applies that number to the ViewerState and returns a result for its caller. The handle_key tests
// start from reset_texture_view, because their expected numbers count from its defaults.
struct SortCase {
  std::vector<int64_t> keys;
  std::vector<int32_t> expected_ids;  // ids start as 0, 1, 2, ...
};

class ShellSort : public ::testing::TestWithParam<SortCase> {};

TEST_P(ShellSort, LeavesTheHandWorkedOrder) {
  const SortCase& c = GetParam();
  const int32_t n = static_cast<int32_t>(c.keys.size());
  // Eight bytes of key and four of id for each entry, begun 4 bytes in, so the 64-bit keys must be
  // readable at addresses that are not multiples of 8. With no entries both arrays are empty and
  // start at the end of the buffer.
  std::vector<uint8_t> bytes(12 * c.keys.size() + 4);
  IntCells<int64_t> keys(bytes.data() + 4, n);
  IntCells<int32_t> ids(bytes.data() + 4 + 8 * c.keys.size(), n);
  for (int32_t i = 0; i < n; ++i) {
    keys.set(i, c.keys[static_cast<size_t>(i)]);
    ids.set(i, i);
  }
  sort_faces(keys, ids, n);
  std::vector<int32_t> got;
  for (int32_t i = 0; i < n; ++i) {
    got.push_back(ids.get(i));
    if (i > 0) {
      EXPECT_GE(keys.get(i - 1), keys.get(i));
    }
    // The id must travel with its key: looked up in the input, it has to give the key now beside
    // it.
    EXPECT_EQ(keys.get(i), c.keys[static_cast<size_t>(ids.get(i))]);
  }
  EXPECT_EQ(got, c.expected_ids);
}

// In 1, 3, 3, 2 the two 3s have ids 1 and 2 and must come out as 2, 1, while 2, 1, 2, 1 keeps both
// pairs in input order. A sort with other exchanges can therefore fail here although its keys are
// in order.
INSTANTIATE_TEST_SUITE_P(
    Cases, ShellSort,
    ::testing::Values(SortCase{{}, {}}, SortCase{{9}, {0}}, SortCase{{1, 2, 3, 4}, {3, 2, 1, 0}},
                      SortCase{{5, 5, 5, 5, 5}, {0, 1, 2, 3, 4}},
                      // Equal keys end in the order of this exact exchange sequence, not a stable one.
                      SortCase{{1, 3, 3, 2}, {2, 1, 3, 0}}, SortCase{{0, 4, 4, 1, 4}, {2, 1, 4, 3, 0}},
                      SortCase{{2, 1, 2, 1}, {0, 2, 1, 3}},
                      // Keys beyond 32 bits keep their order.
                      SortCase{{-5, 3000000000LL, -3000000000LL}, {1, 0, 2}}));

TEST(FaceList, EqualDepthsKeepListOrder) {
  HostState h;
  ViewerState& s = h.s;
  s.sectors = 3;
  s.sections = 3;
  for (int32_t i = 0; i <= 3; ++i) {
    for (int32_t j = 0; j <= 3; ++j) s.screen_point.set(i, j, 2, -200);
  }
  build_face_list(s);
  ASSERT_EQ(s.face_count, 9);
  // Ids step by 256 along one direction of the mesh and by 1 along the other, and the list runs
  // through the 256 steps first. Each key is the sum of four corners, 4 * -200 = -800, so the sort
  // finds nothing to exchange.
  const int32_t expected[] = {0, 256, 512, 1, 257, 513, 2, 258, 514};
  for (int32_t f = 0; f < 9; ++f) {
    EXPECT_EQ(s.face_id.get(f), expected[f]);
    EXPECT_EQ(s.depth_key.get(f), -800);
  }
}

TEST(FaceList, FarFacesComeFirst) {
  HostState h;
  ViewerState& s = h.s;
  s.sectors = 3;
  s.sections = 3;
  for (int32_t i = 0; i <= 3; ++i) {
    for (int32_t j = 0; j <= 3; ++j) s.screen_point.set(i, j, 2, i == 3 && j == 3 ? 2000000000 : 0);
  }
  build_face_list(s);
  // Only this face has the one far point among its corners, as the closing row and column are
  // points of their own. Its key is 2000000000 + 0 + 0 + 0; four such corners would pass 32 bits,
  // hence the 64-bit keys.
  EXPECT_EQ(s.face_id.get(0), 2 * 256 + 2);  // the face at corner (3, 3)
  EXPECT_EQ(s.depth_key.get(0), 2000000000);
}

struct KeyCase {
  int32_t key_word;  // AH scan, AL character, sign-extended as call_interrupt returns it
  int32_t value;
};

// A low byte other than zero is the result by itself, so 0x0C2D and 0x4A2D both give 45. Otherwise
// the word is shifted right by 8 without its sign and negated: 0x4B00 gives -75, but 0xE500,
// widened to 0xFFFFE500, gives -0xFFFFE5 and not -0xE5.
TEST(ReadKey, CharacterOrMinusScanCode) {
  const KeyCase cases[] = {
      {0x011B, 27},
      {0x1C0D, 13},
      {0x0D2B, 43},
      {0x0C2D, 45},
      {0x4A2D, 45},
      {0x4B00, -75},
      {0x4D00, -77},
      {0x4800, -72},
      {0x5000, -80},
      {0x2267, 103},
      // Scan codes of 80h and above with no character: no command.
      {sign_extend16(0xE500), -0xFFFFE5},
      {sign_extend16(0xF300), -0xFFFFF3},
      {sign_extend16(0xD300), -0xFFFFD3},
      {sign_extend16(0xD5E0), 0xE0},
  };
  for (const KeyCase& c : cases) EXPECT_EQ(key_value(c.key_word), c.value) << std::hex << c.key_word;
}

TEST(SignExtend16, LowSixteenBitsSigned) {
  EXPECT_EQ(sign_extend16(0x7FFF), 32767);
  EXPECT_EQ(sign_extend16(0x8000), -32768);
  EXPECT_EQ(sign_extend16(0xFFFF), -1);
  EXPECT_EQ(sign_extend16(0x12345678), 0x5678);
  EXPECT_EQ(sign_extend16(-1), -1);
  EXPECT_EQ(sign_extend16(0x0001FFFE), -2);
}

class KeyTable : public ::testing::Test {
 protected:
  void SetUp() override { reset_texture_view(s); }
  HostState h;
  ViewerState& s = h.s;
};

// From the default 123, 41 steps of 3 reach exactly 0. One more press at either end must leave the
// level where it is.
TEST_F(KeyTable, AmbientStaysBetween0And189InStepsOf3) {
  for (int n = 0; n < 41; ++n) EXPECT_EQ(handle_key(s, kKeyMinus), KeyResult::kDone);
  EXPECT_EQ(s.ambient, 0.0);
  handle_key(s, kKeyMinus);
  EXPECT_EQ(s.ambient, 0.0);
  s.ambient = 186.0;
  handle_key(s, kKeyPlus);
  EXPECT_EQ(s.ambient, 189.0);
  handle_key(s, kKeyPlus);
  EXPECT_EQ(s.ambient, 189.0);
}

TEST_F(KeyTable, ArrowsRebuildWithinLimitsAndDoNothingAtThem) {
  EXPECT_EQ(handle_key(s, kKeyRight), KeyResult::kDone);
  EXPECT_EQ(s.sectors, 14);
  // Rebuilt at once: the closing row 14 lies on row 0 again.
  EXPECT_NEAR(s.vertex.get(14, 0).x, 160.0, 1e-9);
  EXPECT_NEAR(s.vertex.get(14, 0).y, 0.0, 1e-9);

  struct Limit {
    int32_t key, sectors, sections;
  };
  // With 63 sectors or sections the points run from 0 to 63 and fill the grid's 64 places, so one
  // more would have no cell.
  const Limit limits[] = {{kKeyLeft, 3, 13}, {kKeyRight, 63, 13}, {kKeyDown, 13, 3}, {kKeyUp, 13, 63}};
  for (const Limit& l : limits) {
    s.sectors = l.sectors;
    s.sections = l.sections;
    s.vertex.set(0, 0, Vec3{1, 2, 3});                           // a rebuild would overwrite this
    EXPECT_EQ(handle_key(s, l.key), KeyResult::kDone) << l.key;  // no beep
    EXPECT_EQ(s.sectors, l.sectors);
    EXPECT_EQ(s.sections, l.sections);
    EXPECT_EQ(s.vertex.get(0, 0).z, 3.0) << l.key;
  }
}

TEST_F(KeyTable, EnterResetsEscExitsOthersBeep) {
  EXPECT_EQ(handle_key(s, kKeyEnter), KeyResult::kReset);
  EXPECT_EQ(handle_key(s, kKeyEsc), KeyResult::kExit);
  // None of these is a command: a scan code above 80h, two plain characters (103 and 32), and a
  // negative scan code with no entry.
  for (int32_t key : {key_value(sign_extend16(0xE500)), key_value(0x2267), key_value(0x3920), -59}) {
    EXPECT_EQ(handle_key(s, key), KeyResult::kUnknown) << key;
  }
}

// Each field is first moved off its default, so one that the reset forgets shows up. last_second
// is the exception and must survive.
TEST_F(KeyTable, ResetRestoresEveryDefault) {
  s.sectors = 5;
  s.sections = 60;
  s.zoom = -3.0;
  s.offset = {9, 9, 9};
  s.ambient = 0.0;
  s.frame_count = 77;
  s.axis_x = Vec3{0, 0, 1};
  s.light = Vec3{1, 0, 0};
  s.last_second = 0x42;
  reset_texture_view(s);
  EXPECT_EQ(s.sectors, 13);
  EXPECT_EQ(s.sections, 13);
  EXPECT_EQ(s.zoom, 1.0);
  EXPECT_EQ(s.offset, (std::array<int32_t, 3>{0, 0, -200}));
  EXPECT_EQ(s.ambient, 123.0);
  EXPECT_EQ(s.frame_count, 0);
  EXPECT_EQ(s.axis_x.x, 1.0);
  EXPECT_EQ(s.axis_x.z, 0.0);
  // The default light (-0.3, -0.5, -2.5) is stored at unit length, so z is divided by the root of
  // the summed squares, about -0.974.
  EXPECT_NEAR(s.light.z, -2.5 / std::sqrt(0.09 + 0.25 + 6.25), 1e-15);
  EXPECT_EQ(s.last_second, 0x42);  // not touched
}

}  // namespace
}  // namespace torus
