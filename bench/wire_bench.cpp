// torus_wire's work: one frame (clear, 338 lines, rotation) in the emulated
// mode 12h, against the 16.7 ms refresh period it must fit in; and the
// 16-bit library's software sine against the host's sine.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdint>

#include "rtlib16/rt16.h"
#include "tests/support/rig.h"
#include "wire/wire.h"

namespace {

constexpr double kRefreshNs = 1e9 / 60;

template <class Body>
void run16(const Body& body) {
  test_support::Rig rig;
  rig.host.clock_step_us = 1000;
  rig.run(rt16::rt_run, [&] {
    wire::grid.x = rt16::rt_alloc_array(2, {wire::kGridSize, wire::kGridSize});
    wire::grid.y = rt16::rt_alloc_array(2, {wire::kGridSize, wire::kGridSize});
    wire::grid.z = rt16::rt_alloc_array(2, {wire::kGridSize, wire::kGridSize});
    rt16::rt_set_video_mode(0x12);
    wire::init_grid();
    body();
  });
}

// The share of the refresh period one iteration takes, in percent (goal:
// below 1), from the time the loop took.
void report_share(benchmark::State& state, std::chrono::steady_clock::duration loop) {
  const double ns = std::chrono::duration<double, std::nano>(loop).count();
  state.counters["refresh_pct"] = ns / static_cast<double>(state.iterations()) / kRefreshNs * 100.0;
}

template <class Step>
void measure_share(benchmark::State& state, const Step& step) {
  run16([&] {
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) step();
    report_share(state, std::chrono::steady_clock::now() - start);
  });
}

void BM_WireFrame(benchmark::State& state) {
  measure_share(state, [] {
    rt16::rt_clear_screen();
    wire::draw_grid();
    wire::rotate_grid();
  });
}
BENCHMARK(BM_WireFrame)->Unit(benchmark::kMicrosecond);

void BM_WireClear(benchmark::State& state) {
  measure_share(state, rt16::rt_clear_screen);
}
BENCHMARK(BM_WireClear)->Unit(benchmark::kMicrosecond);

void BM_WireDraw(benchmark::State& state) {
  measure_share(state, wire::draw_grid);
}
BENCHMARK(BM_WireDraw)->Unit(benchmark::kMicrosecond);

void BM_WireRotate(benchmark::State& state) {
  measure_share(state, wire::rotate_grid);
}
BENCHMARK(BM_WireRotate)->Unit(benchmark::kMicrosecond);

// Angles spread over the reduced range and beyond it.
constexpr int kAngles = 64;
double angle(int k) {
  return 0.001 + 9.0 * k / kAngles;
}

void BM_SoftwareSin(benchmark::State& state) {
  run16([&] {
    rt16::Real angles[kAngles];
    for (int k = 0; k < kAngles; ++k) angles[k] = rt16::rt_real(angle(k));
    int k = 0;
    for (auto _ : state) {
      benchmark::DoNotOptimize(rt16::rt_sin(angles[k]));
      k = (k + 1) % kAngles;
    }
  });
  state.SetItemsProcessed(state.iterations());  // calls per second
}
BENCHMARK(BM_SoftwareSin);

void BM_HostSin(benchmark::State& state) {
  double angles[kAngles];
  for (int k = 0; k < kAngles; ++k) angles[k] = angle(k);
  int k = 0;
  for (auto _ : state) {
    double a = angles[k];
    benchmark::DoNotOptimize(a);
    benchmark::DoNotOptimize(std::sin(a));
    k = (k + 1) % kAngles;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_HostSin);

}  // namespace
