#include "textured/drawing_threads.h"

#include <sched.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <thread>
#include <vector>

namespace torus {
namespace {

// The default count, chosen by measured CPU time as well as wall time
// (torus_bench, best of four runs on a 15-core machine shared with other
// work, load 9 to 19):
//   threads  default view wall / CPU us   63 x 63 wall / CPU us
//   1        173 / 173                    799 /  799
//   2        139 / 245                    538 /  936
//   4        152 / 434                    502 / 1400
// A second thread costs 1.2 to 1.4 times the CPU time of one for a fifth to
// a third less wall time; sharing the wall's rows alone saves nothing: one
// thread draws unless more are asked for.
constexpr int kDefaultThreads = 1;

// How long a waiting thread spins before it sleeps: the parts of one call
// follow each other within microseconds; between calls a helper sleeps.
constexpr auto kSpinTime = std::chrono::microseconds(5);

void pause_briefly() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#endif
}

// Waits until ready() holds: spinning briefly, then sleeping on word while
// it keeps the value it had.
template <typename Ready>
void wait_for(const std::atomic<uint32_t>& word, Ready&& ready) {
  const auto start = std::chrono::steady_clock::now();
  for (uint32_t spins = 0; !ready(); ++spins) {
    if ((spins & 15) == 15 && std::chrono::steady_clock::now() - start > kSpinTime) {
      for (;;) {
        const uint32_t seen = word.load(std::memory_order_acquire);
        if (ready()) return;
        word.wait(seen, std::memory_order_acquire);
      }
    }
    pause_briefly();
  }
}

int processors() {
  cpu_set_t set;
  if (sched_getaffinity(0, sizeof set, &set) == 0) return std::max(1, CPU_COUNT(&set));
  return static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
}

int threads_from_environment() {
  const char* text = std::getenv("TORUS_DRAW_THREADS");
  if (text == nullptr || *text == '\0') return 0;
  char* end = nullptr;
  const long n = std::strtol(text, &end, 10);
  if (*end != '\0' || n < 1) return 0;
  return static_cast<int>(std::min<long>(n, kMaxDrawingThreads));
}

// One piece of work for all helpers: helper k draws part k.
struct Job {
  DrawingTask task = nullptr;
  const void* context = nullptr;
  int count = 0;
};

// The helpers. Every helper goes through every job (those without a part
// only count it done).
class Helpers {
 public:
  explicit Helpers(int threads) {
    for (int k = 1; k < threads; ++k) threads_.emplace_back([this, k] { serve(k); });
  }
  ~Helpers() {
    stopping_.store(true, std::memory_order_relaxed);
    posted_.fetch_add(1, std::memory_order_release);
    posted_.notify_all();
    for (std::thread& t : threads_) t.join();
  }
  Helpers(const Helpers&) = delete;
  Helpers& operator=(const Helpers&) = delete;

  int threads() const { return static_cast<int>(threads_.size()) + 1; }

  // Parts 1..count - 1 on the helpers, part 0 here; returns when all are done.
  void run(const Job& job) {
    job_ = job;
    const uint32_t ticket = posted_.load(std::memory_order_relaxed) + 1;
    posted_.store(ticket, std::memory_order_release);
    posted_.notify_all();
    job.task(job.context, 0);
    const uint32_t target = ticket * static_cast<uint32_t>(threads_.size());
    wait_for(finished_, [&] { return finished_.load(std::memory_order_acquire) == target; });
  }

 private:
  void serve(int helper) {
    uint32_t seen = 0;
    for (;;) {
      wait_for(posted_, [&] { return posted_.load(std::memory_order_acquire) != seen; });
      if (stopping_.load(std::memory_order_relaxed)) return;
      seen = posted_.load(std::memory_order_acquire);
      if (helper < job_.count) job_.task(job_.context, helper);
      finished_.fetch_add(1, std::memory_order_acq_rel);
      finished_.notify_all();
    }
  }

  std::vector<std::thread> threads_;
  std::atomic<uint32_t> posted_{0};    // jobs handed out
  std::atomic<uint32_t> finished_{0};  // jobs done, counted once per helper
  std::atomic<bool> stopping_{false};
  // Written only while no helper reads it: before posted_ moves on, after
  // every helper counted the last job done.
  Job job_{};
};

int g_threads = 0;  // 0: not chosen yet
std::unique_ptr<Helpers> g_helpers;

}  // namespace

int default_drawing_threads() {
  const int chosen = threads_from_environment();
  return chosen != 0 ? chosen : std::min(processors(), kDefaultThreads);
}

int drawing_threads() {
  if (g_threads == 0) g_threads = default_drawing_threads();
  return g_threads;
}

void set_drawing_threads(int count) {
  g_threads = count == 0 ? default_drawing_threads() : std::clamp(count, 1, kMaxDrawingThreads);
  if (g_helpers && g_helpers->threads() != g_threads) g_helpers.reset();
}

void run_drawing_parts(int count, DrawingTask task, const void* context) {
  count = std::clamp(count, 1, drawing_threads());
  if (count == 1) {
    task(context, 0);
    return;
  }
  if (!g_helpers) g_helpers = std::make_unique<Helpers>(drawing_threads());
  g_helpers->run(Job{task, context, count});
}

}  // namespace torus
