#include "viewer/face_order.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace torus {

void shell_sort_entries(SortEntry* e, int32_t n) {
  // The exchanges for one i carry entry i down its chain past every
  // smaller key: it is held while the others move up one place each, and
  // stored once where the chain ends.
  for (int32_t gap = n / 2; gap > 0; gap = gap / 2) {
    for (int32_t i = gap; i < n; ++i) {
      const SortEntry moving = e[i];
      int32_t j = i - gap;
      for (; j >= 0 && e[j].key < moving.key; j = j - gap) e[j + gap] = e[j];
      e[j + gap] = moving;
    }
  }
}

namespace {

// Keys packed with the entry's starting place below them, one 32-bit word
// per entry: (key - least key) * 4096 + place, when the keys span less than
// 2^19. The words order as their keys do, and key a < key b exactly when
// word a lies below word b with its place bits cleared.
constexpr int32_t kPlaceBits = 12;  // kMaxFaces places
constexpr int32_t kPlaceMask = (1 << kPlaceBits) - 1;
constexpr int64_t kPackableSpan = int64_t{1} << (31 - kPlaceBits);
static_assert(kMaxFaces <= (1 << kPlaceBits));

// Room for the packed words of a list and, before them, slots that no key
// is smaller than: the vector steps below may read up to 3 words before
// the first.
constexpr int32_t kGuardWords = 4;
struct PackedWords {
  std::array<int32_t, kGuardWords + kMaxFaces> slots;
  PackedWords() { std::fill_n(slots.begin(), kGuardWords, INT32_MAX); }
  int32_t* words() { return slots.data() + kGuardWords; }
};

// Entry i carried down its chain (i - gap, i - 2 gap, ...) past every
// smaller key.
void insert_packed(int32_t* e, int32_t i, int32_t gap) {
  const int32_t moving = e[i];
  const int32_t limit = moving & ~kPlaceMask;  // below it: a smaller key
  int32_t j = i - gap;
  for (; j >= 0 && e[j] < limit; j = j - gap) e[j + gap] = e[j];
  e[j + gap] = moving;
}

#if defined(__SSE2__)
// Vector steps of one pass. The chains of a gap never meet, so entries
// i..i+3 (on four chains when gap >= 4) are carried down together, lane by
// lane exactly as one at a time; rows i - t gap hold one word per lane.
// For gap < 4 the entries are taken one at a time, but runs where no entry
// moves are found four at a time.
__m128i select(__m128i mask, __m128i a, __m128i b) {
  return _mm_or_si128(_mm_and_si128(mask, a), _mm_andnot_si128(mask, b));
}
__m128i load4(const int32_t* p) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}
void store4(int32_t* p, __m128i v) {
  _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v);
}

// Entries i..i+3 carried down their four chains.
void insert_four(int32_t* e, int32_t i, int32_t gap) {
  const __m128i moving = load4(e + i);
  const __m128i limit = _mm_and_si128(moving, _mm_set1_epi32(~kPlaceMask));
  __m128i above = load4(e + i - gap);
  __m128i active = _mm_cmpgt_epi32(limit, above);
  if (_mm_movemask_epi8(active) == 0) return;  // none moves
  store4(e + i, select(active, above, moving));
  // Each row from here holds, in the lanes still moving, the word just
  // carried up: it becomes the moving entry or the word above it.
  int32_t row = i - gap;
  for (;;) {
    const __m128i row_words = above;
    const int32_t next = row - gap;
    // Lanes before word 0 read the guard slots; a row wholly before it stops all.
    above = next + 3 >= 0 ? load4(e + next) : _mm_set1_epi32(INT32_MAX);
    const __m128i moves = _mm_and_si128(active, _mm_cmpgt_epi32(limit, above));
    store4(e + row, select(moves, above, select(active, moving, row_words)));
    if (_mm_movemask_epi8(moves) == 0) return;
    active = moves;
    row = next;
  }
}

// After an entry moves, the entries taken one at a time before the next
// four-at-a-time search.
constexpr int32_t kScalarAfterMove = 8;

void shell_pass_packed(int32_t* e, int32_t n, int32_t gap) {
  int32_t i = gap;
  if (gap >= 4) {
    for (; i + 4 <= n; i += 4) insert_four(e, i, gap);
  } else {
    const __m128i clear = _mm_set1_epi32(~kPlaceMask);
    while (i + 4 <= n) {
      const __m128i here = _mm_and_si128(load4(e + i), clear);
      const int mask = _mm_movemask_ps(_mm_castsi128_ps(_mm_cmpgt_epi32(here, load4(e + i - gap))));
      if (mask == 0) {
        i += 4;
        continue;
      }
      const int32_t first = i + __builtin_ctz(static_cast<unsigned>(mask));
      insert_packed(e, first, gap);
      // The words just stored would be read back four at a time, which
      // stalls: the next few entries are taken one at a time.
      const int32_t stop = std::min(n, first + 1 + kScalarAfterMove);
      for (i = first + 1; i < stop; ++i) insert_packed(e, i, gap);
    }
  }
  for (; i < n; ++i) insert_packed(e, i, gap);
}
#else
void shell_pass_packed(int32_t* e, int32_t n, int32_t gap) {
  for (int32_t i = gap; i < n; ++i) insert_packed(e, i, gap);
}
#endif

// shell_sort_entries on packed words: the same exchanges.
void shell_sort_packed(int32_t* e, int32_t n) {
  for (int32_t gap = n / 2; gap > 0; gap = gap / 2) shell_pass_packed(e, n, gap);
}

// Where the Shell sort of the first n (<= kMaxFaces) keys takes each entry:
// place[f] is the starting place of the entry that ends at f. least and
// most bound the keys.
using Places = std::array<int32_t, kMaxFaces>;
void sorted_places(const int64_t* keys, int32_t n, int64_t least, int64_t most, Places& place) {
  if (n < 1 || static_cast<uint64_t>(most) - static_cast<uint64_t>(least) >= uint64_t{kPackableSpan}) {
    std::array<SortEntry, kMaxFaces> entries;
    for (int32_t i = 0; i < n; ++i) entries[static_cast<size_t>(i)] = SortEntry{keys[i], i};
    shell_sort_entries(entries.data(), n);
    for (int32_t f = 0; f < n; ++f) place[static_cast<size_t>(f)] = entries[static_cast<size_t>(f)].id;
    return;
  }
  PackedWords packed;
  int32_t* e = packed.words();
  for (int32_t p = 0; p < n; ++p) e[p] = static_cast<int32_t>(((keys[p] - least) << kPlaceBits) | p);
  shell_sort_packed(e, n);
  for (int32_t f = 0; f < n; ++f) place[static_cast<size_t>(f)] = e[f] & kPlaceMask;
}

// The face list of build_face_list in host memory, in drawing order: keys,
// ids and each face's grid cell.
struct FaceList {
  int32_t count = 0;
  std::array<int64_t, kMaxFaces> key;
  std::array<int32_t, kMaxFaces> id;
  std::array<int32_t, kMaxFaces> cell;
  std::array<int64_t, kMaxFaces> listed_key;  // keys and cells in build order
  std::array<int32_t, kMaxFaces> listed_cell;
};

// Lists and sorts the faces as build_face_list does, leaving depth_key,
// face_id and face_count as it does, and the sorted list in list. depth:
// the view z of the vertices.
void list_and_sort(ViewerState& s, const std::array<int32_t, kGridSize * kGridSize>& depth, FaceList& list) {
  const int32_t sectors = s.sectors, sections = s.sections;
  // The list in build order: keys and grid cells.
  std::array<int64_t, kMaxFaces>& key = list.listed_key;
  std::array<int32_t, kMaxFaces>& cell = list.listed_cell;
  int64_t least = INT64_MAX, most = INT64_MIN;
  int32_t count = 0;
  for (int32_t i = 0; i < sectors; ++i) {
    for (int32_t j = 0; j < sections; ++j) {
      const int32_t at = cell_at(i, j);
      int64_t k = 0;
      for (int32_t offset : kCornerCell) k += depth[static_cast<size_t>(at + offset)];
      key[static_cast<size_t>(count)] = k;
      cell[static_cast<size_t>(count)] = at;
      least = std::min(least, k);
      most = std::max(most, k);
      count = count + 1;
    }
  }
  s.face_count = count;
  list.count = count;
  Places place;
  sorted_places(key.data(), count, least, most, place);
  for (int32_t f = 0; f < count; ++f) {
    const auto from = static_cast<size_t>(place[static_cast<size_t>(f)]);
    const int32_t at = cell[from];
    list.key[static_cast<size_t>(f)] = key[from];
    list.cell[static_cast<size_t>(f)] = at;
    list.id[static_cast<size_t>(f)] = (at % kGridSize) * 256 + at / kGridSize;  // j * 256 + i
  }
  std::memcpy(s.depth_key.bytes(), list.key.data(), 8 * static_cast<size_t>(count));
  std::memcpy(s.face_id.bytes(), list.id.data(), 4 * static_cast<size_t>(count));
}

}  // namespace

void read_points(const ViewerState& s, VertexPoints& p) {
  for (int32_t i = 0; i <= s.sectors; ++i) {
    const RowCells points = s.screen_point.row(i);
    for (int32_t j = 0; j <= s.sections; ++j) {
      const auto at = static_cast<size_t>(cell_at(i, j));
      std::memcpy(&p.x[at], points[j], 4);
      std::memcpy(&p.y[at], points[j] + 4, 4);
      std::memcpy(&p.z[at], points[j] + 8, 4);
    }
  }
}

void sort_faces(IntCells<int64_t>& keys, IntCells<int32_t>& ids, int32_t n) {
  n = std::min(n, kMaxFaces);  // the lists hold no more
  if (n < 2) return;
  std::array<int64_t, kMaxFaces> host_keys;
  std::array<int32_t, kMaxFaces> host_ids;
  for (int32_t i = 0; i < n; ++i) {
    host_keys[static_cast<size_t>(i)] = keys.get(i);
    host_ids[static_cast<size_t>(i)] = ids.get(i);
  }
  const auto [least, most] = std::minmax_element(host_keys.begin(), host_keys.begin() + n);
  Places place;
  sorted_places(host_keys.data(), n, *least, *most, place);
  for (int32_t f = 0; f < n; ++f) {
    const auto from = static_cast<size_t>(place[static_cast<size_t>(f)]);
    keys.set(f, host_keys[from]);
    ids.set(f, host_ids[from]);
  }
}

void build_face_list(ViewerState& s) {
  VertexPoints points;
  read_points(s, points);
  FaceList list;
  list_and_sort(s, points.z, list);
}

void faces_to_draw(ViewerState& s, const VertexPoints& points, FaceOrder& out) {
  FaceList list;
  list_and_sort(s, points.z, list);
  // Which faces are turned towards the viewer, read once row by row.
  std::array<bool, kGridSize * kGridSize> front;
  for (int32_t i = 0; i < s.sectors; ++i) {
    const RowCells normals = s.face_normal_view.row(i);
    for (int32_t j = 0; j < s.sections; ++j) {
      double z;
      std::memcpy(&z, normals[j] + 16, 8);
      front[static_cast<size_t>(cell_at(i, j))] = z < 0.0;  // not when turned away or edge-on
    }
  }
  int32_t count = 0;
  for (int32_t f = 0; f < list.count; ++f) {
    const int32_t at = list.cell[static_cast<size_t>(f)];
    out.cell[static_cast<size_t>(count)] = at;
    count += front[static_cast<size_t>(at)] ? 1 : 0;
  }
  out.count = count;
}

void faces_casting_shadow(const ViewerState& s, FaceOrder& out) {
  const Vec3 light = s.light;
  int32_t count = 0;
  for (int32_t i = 0; i < s.sectors; ++i) {
    const RowCells normals = s.face_normal_view.row(i);
    for (int32_t j = 0; j < s.sections; ++j) {
      out.cell[static_cast<size_t>(count)] = cell_at(i, j);
      count += vec_dot(read_vec3(normals[j]), light) < 0.0 ? 1 : 0;
    }
  }
  out.count = count;
}

}  // namespace torus
