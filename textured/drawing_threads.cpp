#include "textured/drawing_threads.h"

#include <sched.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>
#include <vector>

namespace torus {
namespace {

// How long a waiting thread spins before it sleeps: longer than the gaps
// between the parts of a frame and between frames, so that a running
// viewer never waits for a thread to wake.
constexpr auto kSpinTime = std::chrono::microseconds(500);

void pause_briefly() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#endif
}

// Waits until ready() holds: spinning first, then sleeping on word while
// it keeps the value it had.
template <typename Ready>
void wait_for(const std::atomic<uint32_t>& word, Ready&& ready) {
  const auto start = std::chrono::steady_clock::now();
  for (uint32_t spins = 0; !ready(); ++spins) {
    if ((spins & 63) == 63 && std::chrono::steady_clock::now() - start > kSpinTime) {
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

// The helpers. Every helper takes part in every run (those without a part
// only report back), so a run's task is never read once the next begins.
class Helpers {
 public:
  explicit Helpers(int threads) {
    for (int k = 1; k < threads; ++k) threads_.emplace_back([this, k] { serve(k); });
  }
  ~Helpers() {
    stopping_.store(true, std::memory_order_relaxed);
    generation_.fetch_add(1, std::memory_order_release);
    generation_.notify_all();
    for (std::thread& t : threads_) t.join();
  }
  Helpers(const Helpers&) = delete;
  Helpers& operator=(const Helpers&) = delete;

  void run(int count, DrawingTask task, const void* context) {
    task_ = task;
    context_ = context;
    count_ = count;
    pending_.store(static_cast<uint32_t>(threads_.size()), std::memory_order_relaxed);
    generation_.fetch_add(1, std::memory_order_release);
    generation_.notify_all();
    task(context, 0);
    wait_for(pending_, [this] { return pending_.load(std::memory_order_acquire) == 0; });
  }

 private:
  void serve(int part) {
    uint32_t seen = 0;
    for (;;) {
      wait_for(generation_, [&] { return generation_.load(std::memory_order_acquire) != seen; });
      seen = generation_.load(std::memory_order_acquire);
      if (stopping_.load(std::memory_order_relaxed)) return;
      if (part < count_) task_(context_, part);
      if (pending_.fetch_sub(1, std::memory_order_acq_rel) == 1) pending_.notify_one();
    }
  }

  std::vector<std::thread> threads_;
  std::atomic<uint32_t> generation_{0};
  std::atomic<uint32_t> pending_{0};
  std::atomic<bool> stopping_{false};
  // Written only while every helper waits for the next generation.
  DrawingTask task_ = nullptr;
  const void* context_ = nullptr;
  int count_ = 0;
};

}  // namespace

int drawing_threads() {
  static const int threads = [] {
    const int chosen = threads_from_environment();
    return chosen != 0 ? chosen : std::min(processors(), kMaxDrawingThreads);
  }();
  return threads;
}

void run_drawing_parts(int count, DrawingTask task, const void* context) {
  count = std::clamp(count, 1, drawing_threads());
  if (count == 1) {
    task(context, 0);
    return;
  }
  static Helpers helpers(drawing_threads());
  helpers.run(count, task, context);
}

}  // namespace torus
