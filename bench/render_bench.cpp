// The mode 12h picture as the window takes it at a changed retrace: the
// table-driven planar render against the plain bit-by-bit loop, on
// random planes.
#include <benchmark/benchmark.h>

#include <random>

#include "platform/machine.h"
#include "platform/video_hardware.h"
#include "platform/video_render.h"
#include "tests/support/test_host.h"

namespace {

template <void (*Render)(const pc::VideoHardware&, pc::Screen&)>
void BM_RenderMode12h(benchmark::State& state) {
  test_support::TestHost host;
  pc::Machine machine(pc::MachineConfig{}, host);
  pc::VideoHardware hw(machine);
  pc::set_video_mode(hw, *pc::find_mode(0x12), false);
  std::mt19937 random(12);
  for (auto& plane : hw.memory.planes())
    for (uint8_t& b : plane) b = static_cast<uint8_t>(random() & 0xFF);
  pc::Screen screen;
  for (auto _ : state) {
    Render(hw, screen);
    benchmark::DoNotOptimize(screen.pixels.data());
  }
}

BENCHMARK(BM_RenderMode12h<pc::render_planar>)->Name("BM_RenderMode12h/table");
BENCHMARK(BM_RenderMode12h<pc::render_planar_plain>)->Name("BM_RenderMode12h/plain");

}  // namespace
