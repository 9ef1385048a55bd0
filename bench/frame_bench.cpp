// Whole frames of the four viewers, the real programs on the emulated PC
// without a window: from one present to the next, everything a frame does
// (counters, clock, mouse, transform, shadow and wall or the clear, torus,
// the copy to the screen).
// Argument: the drawing threads (0: the default count). Besides the wall
// time, the counter cpu_us is the CPU time per frame of all threads;
// ns_px the wall time per pixel the fillers drew (overdraw counted, the
// wall's tiles too); setup%, rows% and pixel% the filler's estimated share
// of the frame: its polygons' set-up, its rows with their spans, and the
// pixels, from one warm-up frame's counts and the costs of each per filler
// and kind, measured apart.
#include <time.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <vector>
#include <thread>

#include "bench/bench_globals.h"
#include "programs/catalog.h"
#include "tests/support/rig.h"
#include "textured/fill/clipped_walk.h"
#include "textured/fill/drawing_threads.h"
#include "textured/fill/fill_batch.h"

namespace torus::bench {
namespace {

struct Scenario {
  int warmup_frames;     // presents before timing starts
  int turn_dx, turn_dy;  // mouse counts per frame, no button: the torus turns
  bool largest_mesh;     // arrow keys during the warm-up: 63 x 63
};

constexpr uint64_t kFrameUs = 16667;

// CPU time of the whole process, all threads.
double process_cpu_seconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}
constexpr uint8_t kScanRight = 0x4D, kScanUp = 0x48;

// What one frame's fills draw, and their estimated cost in ns.
struct FrameTally {
  int64_t polygons = 0, rows = 0, pixels = 0;
  double setup_ns = 0, rows_ns = 0, pixels_ns = 0;
};
FrameTally g_tally;

// Costs of one filler for one kind of polygon, in ns: a polygon's set-up,
// a row with its span, a pixel.
struct UnitCosts {
  double polygon = 0, row = 0, pixel = 0;
};

double fill_ns(const Canvas& canvas, RowFiller filler, const Polygon& p, int times) {
  const auto start = std::chrono::steady_clock::now();
  for (int k = 0; k < times; ++k) filler(canvas, p, kAllRows, false);
  return std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count() / times;
}

// From three rectangles of the kind of p inside the picture, drawn into a
// picture of their own: 400 rows of 401 pixels, of one pixel, and one row
// of one pixel. Best of a few rounds.
UnitCosts measure_costs(const Canvas& canvas, RowFiller filler, Polygon p) {
  static std::vector<uint8_t> picture(kPictureSize * kPictureSize);
  Canvas own = canvas;
  own.picture = picture.data();
  own.storage = nullptr;
  const auto rect = [&](int64_t left, int64_t top, int64_t right, int64_t bottom) {
    p.x_offset = 0;
    p.y_offset = 0;
    p.points = PointList{4, left, top, right, top, right, bottom, left, bottom};
    return p;
  };
  const Polygon big = rect(40, 40, 440, 440), thin = rect(240, 40, 240, 440), tiny = rect(240, 240, 240, 241);
  double t_big = 1e30, t_thin = 1e30, t_tiny = 1e30;
  for (int round = 0; round < 5; ++round) {
    t_big = std::min(t_big, fill_ns(own, filler, big, 20));
    t_thin = std::min(t_thin, fill_ns(own, filler, thin, 200));
    t_tiny = std::min(t_tiny, fill_ns(own, filler, tiny, 2000));
  }
  UnitCosts c;
  c.pixel = std::max(0.0, (t_big - t_thin) / (400.0 * 400.0));
  c.row = std::max(0.0, (t_thin - t_tiny) / 399.0 - c.pixel);
  c.polygon = std::max(0.0, t_tiny - c.row - c.pixel);
  return c;
}

// Counts a polygon's rows and pixels as the fillers' walk finds them.
void count_polygon(const Polygon& p, int64_t& rows, int64_t& pixels) {
  static std::vector<uint8_t> unused(kPictureSize * kPictureSize);
  walk_clipped<SpanKind::kFlat>(unused.data(), p, kAllRows,
                                [&](uint8_t*, int64_t, int64_t count, const spans::SpanStart&) {
                                  ++rows;
                                  pixels += count;
                                });
}

void tally_batch(const Canvas& canvas, const PolygonSource& polygons, RowFiller filler, const WallTiles* wall) {
  static std::map<std::pair<RowFiller, int>, UnitCosts> costs;
  Polygon p;
  for (int32_t i = 0; i < polygons.count; ++i) {
    polygons.make(polygons.context, i, p);
    const auto key = std::make_pair(filler, static_cast<int>(p.kind));
    auto it = costs.find(key);
    if (it == costs.end()) it = costs.emplace(key, measure_costs(canvas, filler, p)).first;
    int64_t rows = 0, pixels = 0;
    count_polygon(p, rows, pixels);
    ++g_tally.polygons;
    g_tally.rows += rows;
    g_tally.pixels += pixels;
    g_tally.setup_ns += it->second.polygon;
    g_tally.rows_ns += static_cast<double>(rows) * it->second.row;
    g_tally.pixels_ns += static_cast<double>(pixels) * it->second.pixel;
  }
  if (wall == nullptr) return;
  // The wall's pixels (drawn in blocks from prepared texels, its cost left
  // out of the shares).
  for (int32_t b = 0; b < wall->rows; ++b) {
    for (int32_t a = 0; a < wall->columns; ++a) {
      Polygon tile = wall->tile;
      tile.x_offset += a * wall->pitch;
      tile.y_offset += b * wall->pitch;
      int64_t rows = 0;
      count_polygon(tile, rows, g_tally.pixels);
    }
  }
}

// Each present after the warm-up is one benchmark iteration; when the
// benchmark has enough, the machine is switched off. The clock moves only
// by what the machine waits and a frame period at each present.
void run_frames(benchmark::State& state, const Scenario& scenario, ProgramEntry program = torus_texture) {
  // TEXTURE.BMP is generated next to the programs.
  std::filesystem::current_path(TORUS_BIN_DIR);
  set_drawing_threads(static_cast<int>(state.range(0)));
  test_support::Rig rig;
  bool timed = false;
  double cpu_start = 0;
  std::chrono::steady_clock::time_point wall_start;
  rig.at_every(pc::FrameKind::Present, [&](int presents) {
    rig.host.now += kFrameUs;
    if (scenario.largest_mesh && presents <= 2 * (63 - 13))
      rig.press(presents % 2 != 0 ? kScanRight : kScanUp, 0);
    if (scenario.turn_dx != 0 || scenario.turn_dy != 0) rig.move_mouse(scenario.turn_dx, scenario.turn_dy);
    // The frame before the timed ones is counted.
    if (presents == scenario.warmup_frames - 1) {
      g_tally = FrameTally{};
      watch_batches(&tally_batch);
    }
    if (presents < scenario.warmup_frames) return;
    watch_batches(nullptr);
    if (!timed) {
      cpu_start = process_cpu_seconds();
      wall_start = std::chrono::steady_clock::now();
    }
    timed = true;
    if (!state.KeepRunning()) {
      const double cpu = process_cpu_seconds() - cpu_start;
      state.counters["cpu_us"] = benchmark::Counter(cpu * 1e6, benchmark::Counter::kAvgIterations);
      const double frame_ns = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - wall_start)
                                  .count() /
                              static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1));
      const FrameTally& t = g_tally;
      if (t.pixels > 0) state.counters["ns_px"] = frame_ns / static_cast<double>(t.pixels);
      state.counters["setup%"] = 100 * t.setup_ns / frame_ns;
      state.counters["rows%"] = 100 * t.rows_ns / frame_ns;
      state.counters["pixel%"] = 100 * t.pixels_ns / frame_ns;
      throw pc::PowerOff{0};
    }
  });
  rig.run_program(program);
  set_drawing_threads(0);
  if (!timed) state.SkipWithError("the program ended before its frames were timed (no TEXTURE.BMP?)");
}

void BM_Frame_DefaultView(benchmark::State& state) {
  run_frames(state, {10, 0, 0, false});
}
void BM_Frame_Turning(benchmark::State& state) {
  run_frames(state, {10, 5, 3, false});
}
void BM_Frame_Mesh63x63(benchmark::State& state) {
  run_frames(state, {2 * (63 - 13) + 10, 0, 0, true});
}

// One drawing thread, then the default count.
BENCHMARK(BM_Frame_DefaultView)->ArgName("threads")->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Frame_Turning)->ArgName("threads")->Arg(0)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Frame_Mesh63x63)->ArgName("threads")->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

// What handing work to the drawing threads costs: one call of two pieces
// of 50 us each, after 100 us in which the helpers went to sleep, as they
// do between the filler calls of a frame. One thread takes 100 us of wall
// and CPU time; two, ideally 50 us of wall time for the same CPU time.
void spend_50_us(const void*, int) {
  const auto start = std::chrono::steady_clock::now();
  while (std::chrono::steady_clock::now() - start < std::chrono::microseconds(50)) {
  }
}
void BM_DrawingHandOver(benchmark::State& state) {
  set_drawing_threads(static_cast<int>(state.range(0)));
  double cpu = 0;
  for (auto _ : state) {
    std::this_thread::sleep_for(std::chrono::microseconds(100));
    const double cpu_start = process_cpu_seconds();
    const auto start = std::chrono::steady_clock::now();
    run_drawing_pieces(2, &spend_50_us, nullptr);
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    cpu += process_cpu_seconds() - cpu_start;
  }
  state.counters["cpu_us"] = benchmark::Counter(cpu * 1e6, benchmark::Counter::kAvgIterations);
  set_drawing_threads(0);
}
BENCHMARK(BM_DrawingHandOver)->ArgName("threads")->Arg(1)->Arg(2)->UseManualTime()->Unit(benchmark::kMicrosecond);

// The other three viewers, one drawing thread: the default view and the
// finest mesh.
void BM_Variant_DefaultView(benchmark::State& state, ProgramEntry program) {
  run_frames(state, {10, 0, 0, false}, program);
}
void BM_Variant_Mesh63x63(benchmark::State& state, ProgramEntry program) {
  run_frames(state, {2 * (63 - 13) + 10, 0, 0, true}, program);
}
BENCHMARK_CAPTURE(BM_Variant_DefaultView, gouraud, torus_gouraud)->ArgName("threads")->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Variant_Mesh63x63, gouraud, torus_gouraud)->ArgName("threads")->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Variant_DefaultView, material, torus_material)->ArgName("threads")->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Variant_Mesh63x63, material, torus_material)->ArgName("threads")->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Variant_DefaultView, lightbutton, torus_lightbutton)->ArgName("threads")->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Variant_Mesh63x63, lightbutton, torus_lightbutton)->ArgName("threads")->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace torus::bench
