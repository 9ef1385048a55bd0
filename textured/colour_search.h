// The palette entry nearest to a colour, found quickly: the fast path of
// nearest_colour (texture.h), the plain scan of all 256 entries, which it
// equals for every palette and target, ties to the lowest index included.
//
// The entries are kept in order of red + green + blue, their sum. A search
// starts from the entries whose sum is closest to the target's and walks
// outwards: the difference of the sums, s, bounds the distance from below
// (the absolute distance is at least |s|, the squared one at least s * s / 3),
// so once that bound alone is above the best distance found, no entry
// further out can be nearer or tie, and that direction ends. A hint (the
// answer to a neighbouring target) starts the best distance small.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "textured/texture.h"

namespace torus {

class ColourSearch {
 public:
  ColourSearch(const uint8_t* palette, ColourDistance distance);

  // What nearest_colour gives for the target, which must lie in 0..255 in
  // each component; hint is any palette index (-1: none).
  int32_t nearest(int32_t red, int32_t green, int32_t blue, int32_t hint = -1) const;

 private:
  struct Entry {
    int32_t red, green, blue, index, sum;
  };
  int32_t distance(const Entry& e, int32_t red, int32_t green, int32_t blue) const;
  // True when entries whose sum differs by s are all farther than best.
  bool beyond(int32_t s, int32_t best) const {
    return squared_ ? s * s > 3 * static_cast<int64_t>(best) : s > best;
  }

  bool squared_;
  std::array<Entry, kColours> by_sum_{};  // stable: equal sums keep index order
  std::array<Entry, kColours> by_index_{};
  std::array<uint16_t, 3 * 255 + 2> first_sum_{};  // [v]: first position in by_sum_ whose sum >= v
};

// Answers already found, by target: across a shade table most targets
// repeat (a texture's palette gives about one new target in eight), so each
// is searched once. Targets in 0..255 per component; once three quarters
// full it takes no more and those are searched every time.
class ColourMemo {
 public:
  ColourMemo();
  // The palette index stored for the target, or -1.
  int32_t find(int32_t red, int32_t green, int32_t blue) const;
  void add(int32_t red, int32_t green, int32_t blue, int32_t index);

 private:
  static constexpr uint32_t kSlotBits = 14;
  static constexpr uint32_t kSlots = 1u << kSlotBits;
  static constexpr uint32_t kEmpty = 0xFFFFFFFFu;  // no target packs to it
  static uint32_t key(int32_t red, int32_t green, int32_t blue);
  static uint32_t slot(uint32_t key) { return (key * 0x9E3779B1u) >> (32 - kSlotBits); }

  std::vector<uint32_t> keys_;
  std::vector<uint8_t> indices_;
  uint32_t used_ = 0;
};

}  // namespace torus
