// Runs the benchmarks, then prints each whole-frame time against the floor
// (every pixel once through texture and shade table).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>

namespace {

class SummaryReporter : public benchmark::ConsoleReporter {
 public:
  std::map<std::string, double> ns_per_iteration;

  // Fastest repetition of each benchmark (--benchmark_repetitions=N steadies
  // the figures on a busy machine).
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.error_occurred || run.iterations == 0 || run.run_type != Run::RT_Iteration) continue;
      const double ns = run.real_accumulated_time * 1e9 / static_cast<double>(run.iterations);
      const auto [it, added] = ns_per_iteration.emplace(run.benchmark_name(), ns);
      if (!added) it->second = std::min(it->second, ns);
    }
    ConsoleReporter::ReportRuns(runs);
  }
};

void print_summary(const std::map<std::string, double>& ns) {
  const auto floor = ns.find("BM_Floor");
  if (floor == ns.end()) return;
  const double floor_ns = floor->second;
  std::printf("\nfloor (230400 pixels through texture and shade table): %.1f us\n", floor_ns / 1e3);
  auto line = [&](const char* what, double t_ns, double target) {
    std::printf("%-30s %9.1f us = %5.2f x floor", what, t_ns / 1e3, t_ns / floor_ns);
    if (target > 0) std::printf("  (target %.0f x)", target);
    std::printf("\n");
  };
  auto find = [&](const char* name) {
    const auto it = ns.find(name);
    return it == ns.end() ? -1.0 : it->second;
  };
  struct Entry {
    const char* name;
    const char* what;
    double target;
  };
  for (const Entry& e :
       {Entry{"BM_FillPolygon_Wall", "wall alone (64 tiles)", 0},
        Entry{"BM_PutImage", "rt_put_image alone", 0},
        Entry{"BM_Frame_DefaultView", "frame, default view", 2},
        Entry{"BM_Frame_Turning", "frame, turning", 0}, Entry{"BM_Frame_Mesh63x63", "frame, 63 x 63", 6},
        Entry{"BM_Variant_DefaultView/gouraud", "gouraud, default view", 1},
        Entry{"BM_Variant_Mesh63x63/gouraud", "gouraud, 63 x 63", 4},
        Entry{"BM_Variant_DefaultView/material", "material, default view", 1},
        Entry{"BM_Variant_Mesh63x63/material", "material, 63 x 63", 4},
        Entry{"BM_Variant_DefaultView/lightbutton", "lightbutton, default view", 1},
        Entry{"BM_Variant_Mesh63x63/lightbutton", "lightbutton, 63 x 63", 4}}) {
    if (find(e.name) >= 0) line(e.what, find(e.name), e.target);
  }
  // What the frames would take with the copy to the screen for free.
  const double copy = find("BM_PutImage");
  if (copy < 0) return;
  if (find("BM_Frame_DefaultView") >= 0)
    line("default view less the copy", find("BM_Frame_DefaultView") - copy, 0);
  if (find("BM_Frame_Mesh63x63") >= 0) line("63 x 63 less the copy", find("BM_Frame_Mesh63x63") - copy, 0);
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  SummaryReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  print_summary(reporter.ns_per_iteration);
  return 0;
}
