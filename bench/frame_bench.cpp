// Whole frames of the four viewers, the real programs on the emulated PC
// without a window: from one present to the next, everything a frame does
// (counters, clock, mouse, transform, shadow and wall or the clear, torus,
// the copy to the screen).
// Argument: the drawing threads (0: the default count). Besides the wall
// time, the counter cpu_us is the CPU time per frame of all threads.
#include <time.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "bench/bench_globals.h"
#include "programs/catalog.h"
#include "tests/support/rig.h"
#include "textured/fill/drawing_threads.h"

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
  rig.at_every(pc::FrameKind::Present, [&](int presents) {
    rig.host.now += kFrameUs;
    if (scenario.largest_mesh && presents <= 2 * (63 - 13))
      rig.press(presents % 2 != 0 ? kScanRight : kScanUp, 0);
    if (scenario.turn_dx != 0 || scenario.turn_dy != 0) rig.move_mouse(scenario.turn_dx, scenario.turn_dy);
    if (presents < scenario.warmup_frames) return;
    if (!timed) cpu_start = process_cpu_seconds();
    timed = true;
    if (!state.KeepRunning()) {
      const double cpu = process_cpu_seconds() - cpu_start;
      state.counters["cpu_us"] = benchmark::Counter(cpu * 1e6, benchmark::Counter::kAvgIterations);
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
BENCHMARK_CAPTURE(BM_Variant_Mesh63x63, gouraud, torus_gouraud)->ArgName("threads")->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Variant_DefaultView, material, torus_material)->ArgName("threads")->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Variant_Mesh63x63, material, torus_material)->ArgName("threads")->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Variant_DefaultView, lightbutton, torus_lightbutton)->ArgName("threads")->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Variant_Mesh63x63, lightbutton, torus_lightbutton)->ArgName("threads")->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace torus::bench
