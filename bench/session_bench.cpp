// What saving a session (--save-script) costs: one iteration is one frame
// of a window session as the runner's Session sees it (the frame's real
// time, mouse motion every frame, a button change every 90 frames and a
// keystroke every 45, the frame's lines written to the file), without and
// with saving. Counters: cpu_us, the CPU time per frame; saved_kb_per_minute,
// the size of a minute of such a session at 60 frames per second (every
// frame has its own frame time to the microsecond, as under vsync).
#include <benchmark/benchmark.h>
#include <time.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "platform/pc.h"
#include "platform/host/run_options.h"
#include "platform/host/script.h"
#include "platform/host/session.h"
#include "tests/support/test_host.h"

namespace torus::bench {
namespace {

double cpu_seconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

pchost::ScriptEvent input(pchost::ScriptEvent::Type type) {
  pchost::ScriptEvent e;
  e.type = type;
  return e;
}

void BM_SessionFrame(benchmark::State& state) {
  const bool saving = state.range(0) != 0;
  const std::filesystem::path path =
      std::filesystem::temp_directory_path() / ("session_bench_" + std::to_string(::getpid()) + ".txt");
  pchost::RunOptions options;
  options.title = "torus_texture";
  options.reads_texture = true;
  if (saving) options.save_script_path = path.string();
  test_support::TestHost host;
  pc::PC pc(pc::MachineConfig{}, host);
  pchost::Session session(options);
  session.attach(pc);
  session.start(0);
  uint64_t frames = 0, clock_us = 0, jitter = 12345;
  const double cpu_start = cpu_seconds();
  for (auto _ : state) {
    ++frames;
    jitter = jitter * 6364136223846793005ull + 1442695040888963407ull;
    const uint64_t took = 16667 - 60 + ((jitter >> 33) % 121);
    clock_us += took;
    pchost::ScriptEvent motion = input(pchost::ScriptEvent::Type::Move);
    motion.dx = static_cast<int32_t>((jitter >> 40) % 9) - 4;
    motion.dy = static_cast<int32_t>((jitter >> 44) % 5) - 2;
    session.queue_input(motion);
    if (frames % 90 == 0) {
      pchost::ScriptEvent change = input(pchost::ScriptEvent::Type::Buttons);
      change.buttons = (frames / 90) % 2;
      session.queue_input(change);
    }
    if (frames % 45 == 0) {
      pchost::ScriptEvent key = input(pchost::ScriptEvent::Type::Key);
      key.key = {0x4B, 0};  // Left
      session.queue_input(key);
    }
    session.frame_took(took);
    session.frame(pc::FrameKind::Present, clock_us);
  }
  const double cpu = cpu_seconds() - cpu_start;
  session.finish(clock_us);
  state.counters["cpu_us"] = benchmark::Counter(cpu * 1e6, benchmark::Counter::kAvgIterations);
  if (saving && frames > 0) {
    std::error_code ec;
    const double bytes = static_cast<double>(std::filesystem::file_size(path, ec));
    state.counters["saved_kb_per_minute"] = bytes / static_cast<double>(frames) * 3600.0 / 1024.0;
  }
  std::filesystem::remove(path);
}
BENCHMARK(BM_SessionFrame)->ArgName("saving")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace torus::bench
