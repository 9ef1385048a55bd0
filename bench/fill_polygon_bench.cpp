// fill_polygon alone, and the floor loop.
#include "bench/bench_globals.h"
#include "textured/fill/fill_batch.h"

namespace torus::bench {
namespace {

void BM_Floor(benchmark::State& state) {
  run_with_globals([&] {
    const Globals& g = globals();
    for (auto _ : state) {
      floor_pass(g);
      benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kPictureSize * kPictureSize);
  });
}
BENCHMARK(BM_Floor);

// The 64 wall tiles of draw_background: every pixel once in two-level mode,
// over a shadow like the torus casts (a ring of marks).
void BM_FillPolygon_Wall(benchmark::State& state) {
  run_with_globals([&] {
    Globals& g = globals();
    for (int32_t y = 0; y < kPictureSize; ++y) {
      for (int32_t x = 0; x < kPictureSize; ++x) {
        const int32_t dx = x - 264, dy = y - 280, r2 = dx * dx + dy * dy;
        g.render_buffer[y * kPictureSize + x] = (r2 > 40 * 40 && r2 < 160 * 160) ? 255 : 0;
      }
    }
    const PointList tile{4, 0, 0, 63, 0, 63, 64, 0, 64};
    const TexCoordList tile_tex{0, 0, 378, 63, 378, 63, 442, 0, 442};
    const CornerShades shades{150, 60, -1, 0};
    const WallTiles wall{8, 8, 64, textured_polygon(0, 0, tile, shades, &tile_tex)};
    for (auto _ : state) {
      draw_wall_under_marks(g.canvas(), PolygonSource{}, wall);
      benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kPictureSize * kPictureSize);
  });
}
BENCHMARK(BM_FillPolygon_Wall);

// Torus-like faces with interpolated shade: a 15 x 15 grid of slanted
// quads of about 28 x 28 pixels over the picture's centre.
void BM_FillPolygon_Faces(benchmark::State& state) {
  run_with_globals([&] {
    const CornerShades shades{60, 120, 180, 90};
    int64_t pixels = 0;
    for (auto _ : state) {
      for (int32_t j = 0; j < 15; ++j) {
        for (int32_t i = 0; i < 15; ++i) {
          const int64_t x = 30 + 28 * i, y = 30 + 28 * j;
          const PointList p{4, x, y, x + 28, y + 3, x + 30, y + 30, x - 2, y + 27};
          const TexCoordList t{0,           40 * i,      25 * j, 40 * i + 40, 25 * j,
                               40 * i + 40, 25 * j + 25, 40 * i, 25 * j + 25};
          fill_polygon(0, 0, p, shades, &t);
        }
      }
      pixels += 15 * 15 * 28 * 28;
      benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(pixels);
  });
}
BENCHMARK(BM_FillPolygon_Faces);

// A shadow-mark polygon of about a third of the picture.
void BM_FillPolygon_Mark(benchmark::State& state) {
  run_with_globals([&] {
    const PointList p{4, 60, 80, 420, 120, 380, 400, 90, 330};
    const CornerShades marks{255, 255, 255, 255};
    for (auto _ : state) {
      fill_polygon(0, 0, p, marks, nullptr);
      benchmark::ClobberMemory();
    }
  });
}
BENCHMARK(BM_FillPolygon_Mark);

}  // namespace
}  // namespace torus::bench

namespace torus::bench {
namespace {
// One large interpolated polygon: the per-pixel cost of the shaded loop.
void BM_FillPolygon_LargeFace(benchmark::State& state) {
  run_with_globals([&] {
    const CornerShades shades{20, 180, 120, 60};
    const PointList p{4, 0, 0, 479, 10, 470, 479, 5, 470};
    const TexCoordList t{0, 0, 0, 620, 20, 600, 470, 10, 460};
    for (auto _ : state) {
      fill_polygon(0, 0, p, shades, &t);
      benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * 470 * 470);
  });
}
BENCHMARK(BM_FillPolygon_LargeFace);
}  // namespace
}  // namespace torus::bench

namespace torus::bench {
namespace {
// The faces of a 63 x 63 torus: 2000 quads of about 8 x 6 pixels each,
// where the cost per polygon and per row outweighs the pixels.
template <typename Fill>
void for_each_small_quad(Fill&& fill) {
  for (int32_t j = 0; j < 40; ++j) {
    for (int32_t i = 0; i < 50; ++i) {
      const int64_t x = 20 + 8 * i, y = 20 + 6 * j;
      fill(i, j, PointList{4, x, y, x + 8, y + 1, x + 9, y + 7, x + 1, y + 6});
    }
  }
}

void BM_FillPolygon_SmallFaces(benchmark::State& state) {
  run_with_globals([&] {
    const CornerShades shades{60, 120, 180, 90};
    for (auto _ : state) {
      for_each_small_quad([&](int32_t i, int32_t j, const PointList& p) {
        const TexCoordList t{0,           10 * i,    9 * j,  10 * i + 10, 9 * j,
                             10 * i + 10, 9 * j + 9, 10 * i, 9 * j + 9};
        fill_polygon(0, 0, p, shades, &t);
      });
      benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * 2000);  // polygons
  });
}
BENCHMARK(BM_FillPolygon_SmallFaces);

// Their shadow: the same quads as shadow marks.
void BM_FillPolygon_SmallMarks(benchmark::State& state) {
  run_with_globals([&] {
    const CornerShades marks{255, 255, 255, 255};
    for (auto _ : state) {
      for_each_small_quad([&](int32_t, int32_t, const PointList& p) { fill_polygon(0, 0, p, marks, nullptr); });
      benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * 2000);  // polygons
  });
}
BENCHMARK(BM_FillPolygon_SmallMarks);
}  // namespace
}  // namespace torus::bench

namespace torus::bench {
namespace {
// The frame's copy of the picture to the screen through the bank window,
// for comparison with the frame times (it is part of every frame).
void BM_PutImage(benchmark::State& state) {
  run_with_globals([&] {
    rt_set_video_mode(0x101);
    for (auto _ : state) {
      rt_put_image(globals().render_buffer_address, kPictureSize, kPictureSize, 0, 160, kPictureSize);
      benchmark::ClobberMemory();
    }
  });
}
BENCHMARK(BM_PutImage)->Unit(benchmark::kMicrosecond);
}  // namespace
}  // namespace torus::bench
