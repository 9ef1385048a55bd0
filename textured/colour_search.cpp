/*
 * Finds the palette entry nearest to a colour without measuring every entry, and remembers answers
 * in a hash table. ColourSearch sorts the palette by channel sum once, then searches outwards from
 * the wanted sum. ColourMemo stands apart from it: the caller asks find first and hands a new
 * result to add.
 */
#include "textured/colour_search.h"

#include <algorithm>

namespace torus {

ColourSearch::ColourSearch(const uint8_t* palette, ColourDistance distance)
    : squared_(distance == ColourDistance::kSquared) {
  for (int32_t i = 0; i < kColours; ++i) {
    const int32_t r = palette[3 * i], g = palette[3 * i + 1], b = palette[3 * i + 2];
    by_index_[static_cast<size_t>(i)] = Entry{r, g, b, i, r + g + b};
  }
  by_sum_ = by_index_;
  std::stable_sort(by_sum_.begin(), by_sum_.end(),
                   [](const Entry& a, const Entry& b) { return a.sum < b.sum; });
  size_t at = 0;
  for (size_t v = 0; v < first_sum_.size(); ++v) {
    while (at < by_sum_.size() && by_sum_[at].sum < static_cast<int32_t>(v)) ++at;
    // The first position whose sum is at least v, or kColours if there is none. Sums 0, 3, 3, 10
    // give 1 for v = 3 and 3 for v = 4.
    first_sum_[v] = static_cast<uint16_t>(at);
  }
}

int32_t ColourSearch::distance(const Entry& e, int32_t red, int32_t green, int32_t blue) const {
  const int32_t dr = e.red - red, dg = e.green - green, db = e.blue - blue;
  if (squared_) return dr * dr + dg * dg + db * db;
  return (dr < 0 ? -dr : dr) + (dg < 0 ? -dg : dg) + (db < 0 ? -db : db);
}

int32_t ColourSearch::nearest(int32_t red, int32_t green, int32_t blue, int32_t hint) const {
  int32_t best = 2147483647;
  int32_t best_index = 0;
  // Nearer, or as near with a lower index: the plain scan's first minimum.
  const auto consider = [&](const Entry& e) {
    const int32_t d = distance(e, red, green, blue);
    if (d < best || (d == best && e.index < best_index)) {
      best = d;
      best_index = e.index;
    }
  };
  // A good hint lowers best before the walks start, so they can stop sooner; one out of range,
  // such as -1, is skipped.
  if (hint >= 0 && hint < kColours) consider(by_index_[static_cast<size_t>(hint)]);
  const int32_t sum = red + green + blue;
  const int32_t last = static_cast<int32_t>(first_sum_.size()) - 1;
  const int32_t start = first_sum_[static_cast<size_t>(std::clamp(sum, 0, last))];
  for (int32_t k = start; k < kColours; ++k) {
    const Entry& e = by_sum_[static_cast<size_t>(k)];
    // Channel sums differ by no more than the absolute distance: with best 5 and sum 100, an entry
    // of sum 106 cannot win, nor can later ones.
    if (beyond(e.sum - sum, best)) break;
    consider(e);
  }
  for (int32_t k = start - 1; k >= 0; --k) {
    const Entry& e = by_sum_[static_cast<size_t>(k)];
    if (beyond(sum - e.sum, best)) break;
    consider(e);
  }
  return best_index;
}

ColourMemo::ColourMemo() : keys_(kSlots, kEmpty), indices_(kSlots, 0) {}

uint32_t ColourMemo::key(int32_t red, int32_t green, int32_t blue) {
  return static_cast<uint32_t>(red & 0xFF) << 16 | static_cast<uint32_t>(green & 0xFF) << 8 |
         static_cast<uint32_t>(blue & 0xFF);
}

int32_t ColourMemo::find(int32_t red, int32_t green, int32_t blue) const {
  const uint32_t k = key(red, green, blue);
  // Linear probing; the mask wraps correctly only if kSlots is a power of two.
  for (uint32_t at = slot(k);; at = (at + 1) & (kSlots - 1)) {
    if (keys_[at] == k) return indices_[at];
    if (keys_[at] == kEmpty) return -1;
  }
}

void ColourMemo::add(int32_t red, int32_t green, int32_t blue, int32_t index) {
  // Stopping at three quarters full keeps empty slots, without which find would never end on an
  // absent colour.
  if (used_ >= kSlots / 4 * 3) return;
  const uint32_t k = key(red, green, blue);
  uint32_t at = slot(k);
  while (keys_[at] != kEmpty && keys_[at] != k) at = (at + 1) & (kSlots - 1);
  if (keys_[at] == kEmpty) ++used_;
  keys_[at] = k;
  indices_[at] = static_cast<uint8_t>(index);
}

}  // namespace torus
