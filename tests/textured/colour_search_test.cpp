// The quick nearest-colour search and the shade table built with it, held to
// the plain scan of nearest_colour.
#include "textured/colour_search.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "textured/texture.h"

namespace torus::testing {
namespace {

// Palettes that make the search's shortcuts matter: full bytes, the 6-bit
// values a texture gives, a handful of values (ties everywhere) and one
// colour repeated with a few others (exact ties at many indices).
std::vector<std::vector<uint8_t>> random_palettes(std::mt19937& random, int each) {
  std::vector<std::vector<uint8_t>> palettes;
  for (int top : {255, 63, 2}) {
    for (int n = 0; n < each; ++n) {
      std::uniform_int_distribution<int> value(0, top);
      std::vector<uint8_t> p(3 * kColours);
      for (auto& v : p) v = static_cast<uint8_t>(value(random));
      palettes.push_back(p);
    }
  }
  for (int n = 0; n < each; ++n) {
    std::uniform_int_distribution<int> value(0, 63), pick(0, 9);
    std::vector<uint8_t> p(3 * kColours);
    for (int i = 0; i < kColours; ++i) {
      const bool repeat = pick(random) != 0;
      for (int k = 0; k < 3; ++k) p[3 * i + k] = static_cast<uint8_t>(repeat ? 20 + k : value(random));
    }
    palettes.push_back(p);
  }
  return palettes;
}

TEST(ColourSearch, EqualsThePlainScanOverRandomPalettesTargetsAndHints) {
  std::mt19937 random(19);
  std::uniform_int_distribution<int> component(0, 255), small(0, 63), hint(-1, 255);
  for (const auto& palette : random_palettes(random, 8)) {
    for (ColourDistance distance : {ColourDistance::kAbsolute, ColourDistance::kSquared}) {
      const ColourSearch search(palette.data(), distance);
      for (int n = 0; n < 1500; ++n) {
        auto& pick = n % 2 == 0 ? component : small;
        const int32_t r = pick(random), g = pick(random), b = pick(random), h = hint(random);
        ASSERT_EQ(nearest_colour(palette.data(), r, g, b, distance), search.nearest(r, g, b, h))
            << "target " << r << "," << g << "," << b << " hint " << h << " squared "
            << (distance == ColourDistance::kSquared);
      }
    }
  }
}

// Every entry of the table from the plain scan, as the table is defined.
std::vector<uint8_t> plain_shade_table(const uint8_t* palette, ColourDistance distance) {
  std::vector<uint8_t> table(static_cast<size_t>(kShadeRows) * kColours);
  for (int32_t c = 0; c < kColours; ++c) {
    int32_t tg = 0, tb = 0;
    for (int32_t l = 0; l < 64; ++l) {
      const int32_t tr = palette[3 * c] * l / 64;
      table[static_cast<size_t>(3 * l) * kColours + c] =
          static_cast<uint8_t>(nearest_colour(palette, tr, tg, tb, distance));
      tg = palette[3 * c + 1] * l / 64;
      table[static_cast<size_t>(3 * l + 1) * kColours + c] =
          static_cast<uint8_t>(nearest_colour(palette, tr, tg, tb, distance));
      tb = palette[3 * c + 2] * l / 64;
      table[static_cast<size_t>(3 * l + 2) * kColours + c] =
          static_cast<uint8_t>(nearest_colour(palette, tr, tg, tb, distance));
    }
  }
  return table;
}

TEST(ShadeTable, EqualsTheTableOfThePlainScan) {
  std::mt19937 random(7);
  for (const auto& palette : random_palettes(random, 1)) {
    for (ColourDistance distance : {ColourDistance::kAbsolute, ColourDistance::kSquared}) {
      std::vector<uint8_t> built(static_cast<size_t>(kShadeRows) * kColours, 0xEE);
      ShadeTable table;
      for (int32_t s = 0; s < kShadeRows; ++s)
        table.rows[static_cast<size_t>(s)] = built.data() + static_cast<size_t>(s) * kColours;
      build_shade_table(palette.data(), table, distance);
      const std::vector<uint8_t> expected = plain_shade_table(palette.data(), distance);
      for (size_t i = 0; i < expected.size(); ++i)
        ASSERT_EQ(expected[i], built[i]) << "row " << i / kColours << " colour " << i % kColours;
    }
  }
}

}  // namespace
}  // namespace torus::testing
