// The face sort (packed fast path where the keys fit) against the plain
// Shell sort it names as its reference, and both against the exchanges
// done one by one, on lists where the order of equal keys tells them
// apart: many ties, spans on both sides of what packs into 32-bit words,
// every length up to the full list.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "host_state.h"
#include "program_fixture.h"
#include "viewer/face_order.h"
#include "viewer/faces.h"
#include "viewer/mesh.h"
#include "viewer/view.h"
#include "viewer/viewer.h"

namespace torus {
namespace {

using testing::HostState;

struct Entry {
  int64_t key;
  int32_t id;
};

// Gaps n div 2, ..., 1; exchange with the entry a gap before while its key is smaller.
std::vector<Entry> exchanges_one_by_one(std::vector<Entry> e) {
  const auto n = static_cast<int32_t>(e.size());
  for (int32_t gap = n / 2; gap > 0; gap /= 2) {
    for (int32_t i = gap; i < n; ++i) {
      for (int32_t j = i - gap; j >= 0 && e[static_cast<size_t>(j)].key < e[static_cast<size_t>(j + gap)].key;
           j -= gap)
        std::swap(e[static_cast<size_t>(j)], e[static_cast<size_t>(j + gap)]);
    }
  }
  return e;
}

std::vector<Entry> sorted_by_reference(const std::vector<Entry>& in) {
  std::vector<SortEntry> e;
  for (const Entry& x : in) e.push_back(SortEntry{x.key, x.id});
  shell_sort_entries(e.data(), static_cast<int32_t>(e.size()));
  std::vector<Entry> out;
  for (const SortEntry& x : e) out.push_back(Entry{x.key, x.id});
  return out;
}

std::vector<Entry> sorted_by_sort_faces(const std::vector<Entry>& in) {
  const auto n = static_cast<int32_t>(in.size());
  std::vector<uint8_t> bytes(12 * in.size() + 4);
  IntCells<int64_t> keys(bytes.data() + 4, n);
  IntCells<int32_t> ids(bytes.data() + 4 + 8 * in.size(), n);
  for (int32_t i = 0; i < n; ++i) {
    keys.set(i, in[static_cast<size_t>(i)].key);
    ids.set(i, in[static_cast<size_t>(i)].id);
  }
  sort_faces(keys, ids, n);
  std::vector<Entry> out;
  for (int32_t i = 0; i < n; ++i) out.push_back(Entry{keys.get(i), ids.get(i)});
  return out;
}

void expect_same(const std::vector<Entry>& got, const std::vector<Entry>& want, const char* what, size_t n) {
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < got.size(); ++i) {
    ASSERT_EQ(got[i].key, want[i].key) << what << " n " << n << " at " << i;
    ASSERT_EQ(got[i].id, want[i].id) << what << " n " << n << " at " << i;
  }
}

struct KeyShape {
  const char* what;
  int64_t low, high;  // keys drawn from [low, high]
};

TEST(FaceSort, SameExchangesAsOneByOne) {
  const KeyShape shapes[] = {
      {"two keys", 0, 1},
      {"ties", -40, 40},
      {"spread", -3000000, 3000000},
      {"widest packed span", 5, 5 + (int64_t{1} << 19) - 1},
      {"one past it", 5, 5 + (int64_t{1} << 19)},
      {"beyond 32 bits", -(int64_t{1} << 40), int64_t{1} << 40},
      {"whole range", INT64_MIN, INT64_MAX},
  };
  std::mt19937_64 random(12345);
  const size_t lengths[] = {0, 1, 2, 3, 4, 5, 7, 8, 9, 15, 16, 17, 31, 64, 169, 1000, 3969, 4096};
  for (const KeyShape& shape : shapes) {
    for (size_t n : lengths) {
      std::uniform_int_distribution<int64_t> key(shape.low, shape.high);
      std::vector<Entry> in;
      for (size_t i = 0; i < n; ++i) {
        // Both ends of the range in every list long enough, so the span is the shape's.
        const int64_t k = i == 0 ? shape.low : (i == 1 ? shape.high : key(random));
        in.push_back(Entry{k, static_cast<int32_t>(random() & 0x7FFFFFFF)});
      }
      expect_same(sorted_by_reference(in), exchanges_one_by_one(in), shape.what, n);
      expect_same(sorted_by_sort_faces(in), sorted_by_reference(in), shape.what, n);
    }
  }
}

TEST(FaceSort, RunsAndReversedRuns) {
  // Lists already in order, in reverse order and in sawtooth order move
  // entries far down their chains or not at all.
  for (size_t n : {size_t{100}, size_t{3969}}) {
    std::vector<Entry> ascending, descending, saw;
    for (size_t i = 0; i < n; ++i) {
      const auto id = static_cast<int32_t>(i);
      ascending.push_back(Entry{static_cast<int64_t>(i / 3), id});
      descending.push_back(Entry{static_cast<int64_t>((n - i) / 3), id});
      saw.push_back(Entry{static_cast<int64_t>(i % 63), id});
    }
    expect_same(sorted_by_sort_faces(ascending), exchanges_one_by_one(ascending), "ascending", n);
    expect_same(sorted_by_sort_faces(descending), exchanges_one_by_one(descending), "descending", n);
    expect_same(sorted_by_sort_faces(saw), exchanges_one_by_one(saw), "saw", n);
  }
}

TEST(FaceSort, EveryShortLengthMatchesTheReference) {
  // Every length through the four-at-a-time searches, their tails and the
  // entries taken one at a time after a move, in every order that moves
  // entries differently, on keys that pack and keys that do not.
  std::mt19937_64 random(99);
  for (size_t n = 0; n <= 40; ++n) {
    std::vector<std::vector<Entry>> lists(6);
    for (size_t i = 0; i < n; ++i) {
      const auto id = static_cast<int32_t>(i);
      lists[0].push_back(Entry{static_cast<int64_t>(random() % 1000), id});
      lists[1].push_back(Entry{static_cast<int64_t>(random() % 3), id});  // few distinct keys
      lists[2].push_back(Entry{static_cast<int64_t>(i / 2), id});           // ascending, moved far
      lists[3].push_back(Entry{static_cast<int64_t>(n - i), id});           // already in order
      lists[4].push_back(Entry{i % 3 == 0 ? INT64_MIN : (i % 3 == 1 ? INT64_MAX : 0), id});
      lists[5].push_back(Entry{static_cast<int64_t>(random() % 2) << 19, id});  // just too wide
    }
    for (const std::vector<Entry>& in : lists)
      expect_same(sorted_by_sort_faces(in), sorted_by_reference(in), "short", n);
  }
}

// The listed keys and ids of a 63 x 63 mesh in a viewer's own view, from
// the start or turned by one mouse move, and build_face_list's result.
struct ListedView {
  std::vector<Entry> listed, built;
  int64_t span = 0;
};
ListedView listed_view(MouseMotion turn) {
  ListedView out;
  testing::ProgramRun program;
  EXPECT_EQ(program.run([&] {
              HostState h;
              ViewerState& s = h.s;
              reset_texture_view(s);
              s.sectors = 63;
              s.sections = 63;
              build_torus(s);
              apply_mouse(s, 0, turn);
              transform_mesh(s);
              int64_t least = INT64_MAX, most = INT64_MIN;
              for (int32_t i = 0; i < 63; ++i) {
                for (int32_t j = 0; j < 63; ++j) {
                  int64_t key = 0;
                  for (size_t k = 0; k < 4; ++k) key += s.screen_point.get(i + kCornerDi[k], j + kCornerDj[k]).z;
                  out.listed.push_back(Entry{key, j * 256 + i});
                  least = std::min(least, key);
                  most = std::max(most, key);
                }
              }
              out.span = most - least;
              build_face_list(s);
              for (int32_t f = 0; f < s.face_count; ++f)
                out.built.push_back(Entry{s.depth_key.get(f), s.face_id.get(f)});
            }),
            0);
  return out;
}

TEST(FaceList, ViewersOwnViewsMatchTheReference) {
  for (const MouseMotion turn : {MouseMotion{}, MouseMotion{170, 230}, MouseMotion{-900, 40}}) {
    const ListedView v = listed_view(turn);
    ASSERT_EQ(v.listed.size(), size_t{63 * 63});
    EXPECT_LT(v.span, int64_t{1} << 19) << "the packed sort is meant to take these keys";
    expect_same(v.built, sorted_by_reference(v.listed), "view", v.listed.size());
    expect_same(sorted_by_sort_faces(v.listed), v.built, "view sorted alone", v.listed.size());
  }
}

TEST(FaceList, LargestMeshMatchesTheExchangesOneByOne) {
  HostState h;
  ViewerState& s = h.s;
  s.sectors = 63;
  s.sections = 63;
  std::mt19937 random(7);
  std::uniform_int_distribution<int32_t> depth(-230, -170);  // many equal sums
  for (int32_t i = 0; i <= 63; ++i) {
    for (int32_t j = 0; j <= 63; ++j) s.screen_point.set(i, j, 2, depth(random));
  }
  std::vector<Entry> listed;
  for (int32_t i = 0; i < 63; ++i) {
    for (int32_t j = 0; j < 63; ++j) {
      int64_t key = 0;
      for (size_t k = 0; k < 4; ++k) key += s.screen_point.get(i + kCornerDi[k], j + kCornerDj[k]).z;
      listed.push_back(Entry{key, j * 256 + i});
    }
  }
  build_face_list(s);
  ASSERT_EQ(s.face_count, 63 * 63);
  std::vector<Entry> got;
  for (int32_t f = 0; f < s.face_count; ++f) got.push_back(Entry{s.depth_key.get(f), s.face_id.get(f)});
  expect_same(got, exchanges_one_by_one(listed), "63 x 63", listed.size());
}

}  // namespace
}  // namespace torus
