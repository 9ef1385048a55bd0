// Runs the benchmarks, then prints each whole-frame time, wall and CPU (all
// threads), against the floor (every pixel once through texture and shade
// table), with one drawing thread and with the default count.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>

#include "textured/fill/drawing_threads.h"

namespace {

// Keeps the usual console table while storing figures under each benchmark's full name for
// print_summary to look up. Wall and CPU minima are taken separately, so the two figures of one
// name may come from different repetitions.
class SummaryReporter : public benchmark::ConsoleReporter {
 public:
  // Wall time in nanoseconds, whereas cpu_us holds microseconds.
  std::map<std::string, double> ns_per_iteration;
  std::map<std::string, double> cpu_us;  // the cpu_us counter, fastest repetition

  // Fastest repetition of each benchmark (--benchmark_repetitions=N steadies
  // the figures on a busy machine).
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      // Aggregates such as mean and median are left out so that they can't pass for a repetition;
      // the iteration test also guards the division below.
      if (run.error_occurred || run.iterations == 0 || run.run_type != Run::RT_Iteration) continue;
      // The accumulated time is in seconds over all iterations: 0.5 s in 1000 iterations gives
      // 500000 ns.
      const double ns = run.real_accumulated_time * 1e9 / static_cast<double>(run.iterations);
      // emplace leaves an existing entry alone, so later repetitions go through min: 520, 500, 510
      // ends at 500.
      const auto [it, added] = ns_per_iteration.emplace(run.benchmark_name(), ns);
      if (!added) it->second = std::min(it->second, ns);
      const auto counter = run.counters.find("cpu_us");
      if (counter != run.counters.end()) {
        const auto [c, new_cpu] = cpu_us.emplace(run.benchmark_name(), counter->second.value);
        if (!new_cpu) c->second = std::min(c->second, counter->second.value);
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }
};

// Both maps have the same type, so swapped arguments would compile: nanoseconds come first,
// microseconds second.
void print_summary(const std::map<std::string, double>& ns, const std::map<std::string, double>& cpu) {
  const auto floor = ns.find("BM_Floor");
  // The ratios divide by the floor, so a run filtered without BM_Floor prints no summary.
  if (floor == ns.end()) return;
  const double floor_ns = floor->second;
  std::printf("\nfloor (230400 pixels through texture and shade table): %.1f us\n", floor_ns / 1e3);
  // With a floor of 200 us, a t_ns of 600000 prints 600.0 us = 3.00 x floor. A target of 0 means
  // none is shown.
  auto line = [&](const char* what, double t_ns, double target) {
    std::printf("%-30s %9.1f us = %5.2f x floor", what, t_ns / 1e3, t_ns / floor_ns);
    if (target > 0) std::printf("  (target %.0f x)", target);
    std::printf("\n");
  };
  // Gives -1 for a benchmark without a recorded time; callers test the sign before using the
  // result.
  auto find = [&](const char* name) {
    const auto it = ns.find(name);
    return it == ns.end() ? -1.0 : it->second;
  };
  struct Entry {
    const char* name;
    const char* what;
    double target;
  };
  for (const Entry& e : {Entry{"BM_FillPolygon_Wall", "wall alone (64 tiles)", 0},
                         Entry{"BM_PutImage", "rt_put_image alone", 0}}) {
    if (find(e.name) >= 0) line(e.what, find(e.name), e.target);
  }
  // The frames: wall time, and CPU time of all threads per frame.
  const int default_threads = torus::default_drawing_threads();
  struct Frame {
    const char* name;
    const char* what;
    double target;
  };
  std::printf("\n%-34s %9s %7s %9s %7s %8s\n", "frame", "wall us", "x floor", "CPU us", "x floor", "CPU/1-th");
  // Targets: the one-core goals of a frame against the floor.
  for (const Frame& f : {Frame{"BM_Frame_DefaultView", "default view", 1.3}, Frame{"BM_Frame_Turning", "turning", 0},
                         Frame{"BM_Frame_Mesh63x63", "63 x 63", 4.2},
                         Frame{"BM_Variant_DefaultView/gouraud", "gouraud, default view", 1.8},
                         Frame{"BM_Variant_Mesh63x63/gouraud", "gouraud, 63 x 63", 4.2},
                         Frame{"BM_Variant_DefaultView/material", "material, default view", 0.5},
                         Frame{"BM_Variant_Mesh63x63/material", "material, 63 x 63", 2.4},
                         Frame{"BM_Variant_DefaultView/lightbutton", "light button, default view", 0.28},
                         Frame{"BM_Variant_Mesh63x63/lightbutton", "light button, 63 x 63", 1.6}}) {
    // These suffixes must match the ArgName and Arg of the registrations exactly, or the row
    // silently disappears.
    const std::string one = std::string(f.name) + "/threads:1", all = std::string(f.name) + "/threads:0";
    const auto cpu_of = [&](const std::string& name) {
      const auto it = cpu.find(name);
      return it == cpu.end() ? -1.0 : it->second;
    };
    // Divides the CPU time in the last column of both rows: 1150 us of CPU against 1000 us here
    // prints 1.15, the extra work of threading.
    const double one_wall = find(one.c_str());
    for (const std::string& name : {one, all}) {
      const double wall = find(name.c_str());
      // Some frames are registered with one thread count only, such as turning with 0, so a gap is
      // normal.
      if (wall < 0) continue;
      const double cpu_ns = cpu_of(name) * 1e3;
      char what[64];
      const int threads = name == one ? 1 : default_threads;
      std::snprintf(what, sizeof what, "%s, %d thread%s", f.what, threads, threads == 1 ? "" : "s");
      std::printf("%-34s %9.1f %7.2f %9.1f %7.2f", what, wall / 1e3, wall / floor_ns, cpu_ns / 1e3, cpu_ns / floor_ns);
      if (one_wall > 0) std::printf(" %8.2f", cpu_ns / one_wall);
      if (f.target > 0 && name == one) std::printf("  (target %.2g x floor)", f.target);
      std::printf("\n");
    }
  }
  // What the frames would take with the copy to the screen for free.
  const double copy = find("BM_PutImage");
  // Only the two rows below need the copy time.
  if (copy < 0) return;
  if (find("BM_Frame_DefaultView/threads:0") >= 0)
    line("default view less the copy", find("BM_Frame_DefaultView/threads:0") - copy, 0);
  if (find("BM_Frame_Mesh63x63/threads:0") >= 0)
    line("63 x 63 less the copy", find("BM_Frame_Mesh63x63/threads:0") - copy, 0);
}

}  // namespace

int main(int argc, char** argv) {
  // Initialize removes the flags it knows from argv, so anything left over is unknown and ends the
  // program before a benchmark runs.
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  SummaryReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  // The maps fill during RunSpecifiedBenchmarks, so the summary has to follow it.
  print_summary(reporter.ns_per_iteration, reporter.cpu_us);
  return 0;
}
