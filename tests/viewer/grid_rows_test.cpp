// Grid rows walked by address must give the cells the grid was bound to,
// whether a row's cells lie one after another or not, and after a rebinding.
#include <gtest/gtest.h>

#include <vector>

#include "viewer/viewer_state.h"

namespace torus {
namespace {

void expect_rows_match(const Vec3Grid& g) {
  for (int32_t i = 0; i < kGridSize; ++i) {
    const RowCells row = g.row(i);
    for (int32_t j = 0; j < kGridSize; ++j) ASSERT_EQ(row[j], g.cell(i, j)) << i << ", " << j;
  }
}

TEST(GridRows, InLineScatteredAndRebound) {
  std::vector<uint8_t> bytes(kGridSize * kGridSize * 24 * 2 + 8);
  Vec3Grid g;
  // Rows 0..31 one cell after another, rows 32..63 with their cells in reverse order.
  for (int32_t i = 0; i < kGridSize; ++i) {
    for (int32_t j = 0; j < kGridSize; ++j) {
      const int32_t slot = i < 32 ? j : kGridSize - 1 - j;
      g.bind(i, j, bytes.data() + 4 + 24 * (i * kGridSize + slot));
    }
  }
  expect_rows_match(g);
  // One cell of row 5 moved elsewhere after its row was walked.
  g.bind(5, 17, bytes.data() + 4 + 24 * kGridSize * kGridSize);
  expect_rows_match(g);
  // Row 40 put in line again.
  for (int32_t j = 0; j < kGridSize; ++j) g.bind(40, j, bytes.data() + 4 + 24 * (40 * kGridSize + j));
  expect_rows_match(g);
  // Writes through a row land where get reads.
  write_vec3(g.row(40)[9], Vec3{1.5, -2.0, 3.25});
  write_vec3(g.row(50)[9], Vec3{4.0, 5.0, 6.0});
  EXPECT_EQ(g.get(40, 9).z, 3.25);
  EXPECT_EQ(g.get(50, 9).x, 4.0);
}

}  // namespace
}  // namespace torus
