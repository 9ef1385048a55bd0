// Runs the benchmarks, then prints each whole-frame time against the floor
// (every pixel once through texture and shade table).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>

namespace {

class SummaryReporter : public benchmark::ConsoleReporter {
 public:
  std::map<std::string, double> ns_per_iteration;

  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.error_occurred || run.iterations == 0) continue;
      ns_per_iteration[run.benchmark_name()] =
          run.real_accumulated_time * 1e9 / static_cast<double>(run.iterations);
    }
    ConsoleReporter::ReportRuns(runs);
  }
};

void print_summary(const std::map<std::string, double>& ns) {
  const auto floor = ns.find("BM_Floor");
  if (floor == ns.end()) return;
  std::printf("\nfloor (230400 pixels through texture and shade table): %.1f us\n", floor->second / 1e3);
  struct Line {
    const char* name;
    const char* what;
    double target;
  };
  for (const Line& l :
       {Line{"BM_FillPolygon_Wall", "wall alone (64 tiles)", 0},
        Line{"BM_Frame_DefaultView", "frame, default view", 2}, Line{"BM_Frame_Turning", "frame, turning", 0},
        Line{"BM_Frame_Mesh63x63", "frame, 63 x 63", 6}}) {
    const auto it = ns.find(l.name);
    if (it == ns.end()) continue;
    std::printf("%-22s %9.1f us = %5.2f x floor", l.what, it->second / 1e3, it->second / floor->second);
    if (l.target > 0) std::printf("  (target %.0f x)", l.target);
    std::printf("\n");
  }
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
