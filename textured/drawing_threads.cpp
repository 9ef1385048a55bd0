#include "textured/drawing_threads.h"

#include <sched.h>

#include <algorithm>
#include <array>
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
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
  return 1;  // a build without threads draws on the one it has
#else
#if defined(__linux__) && !defined(__EMSCRIPTEN__)
  cpu_set_t set;
  if (sched_getaffinity(0, sizeof set, &set) == 0) return std::max(1, CPU_COUNT(&set));
#endif
  return static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
#endif
}

int threads_from_environment() {
  const char* text = std::getenv("TORUS_DRAW_THREADS");
  if (text == nullptr || *text == '\0') return 0;
  char* end = nullptr;
  const long n = std::strtol(text, &end, 10);
  if (*end != '\0' || n < 1) return 0;
  return static_cast<int>(std::min<long>(n, kMaxDrawingThreads));
}

// One piece of work for all helpers: helper k draws part k - offset.
struct Job {
  DrawingTask task = nullptr;
  const void* context = nullptr;
  int count = 0;
  int offset = 0;
};

// The helpers, taking the work in the order it was handed out. Every
// helper goes through every job (those without a part only count it done),
// so a job's slot is free once all are done.
class Helpers {
 public:
  explicit Helpers(int threads) {
    for (int k = 1; k < threads; ++k) threads_.emplace_back([this, k] { serve(k); });
  }
  ~Helpers() {
    wait_all();
    stopping_.store(true, std::memory_order_relaxed);
    posted_.fetch_add(1, std::memory_order_release);
    posted_.notify_all();
    for (std::thread& t : threads_) t.join();
  }
  Helpers(const Helpers&) = delete;
  Helpers& operator=(const Helpers&) = delete;

  uint32_t post(const Job& job) {
    if (unwaited_ == kSlots) wait_all();
    const uint32_t ticket = posted_.load(std::memory_order_relaxed);
    jobs_[ticket % kSlots] = job;
    ++unwaited_;
    posted_.store(ticket + 1, std::memory_order_release);
    posted_.notify_all();
    return ticket;
  }

  void wait_all() {
    if (unwaited_ == 0) return;
    const uint32_t target = posted_.load(std::memory_order_relaxed) * static_cast<uint32_t>(threads_.size());
    wait_for(finished_, [&] { return finished_.load(std::memory_order_acquire) == target; });
    unwaited_ = 0;
    waited_through_ = posted_.load(std::memory_order_relaxed);
  }

  bool finished(uint32_t ticket) const {
    return unwaited_ == 0 || static_cast<int32_t>(waited_through_ - ticket) > 0;
  }

 private:
  // Jobs handed out without a wait: at most this many.
  static constexpr uint32_t kSlots = 8;

  void serve(int helper) {
    uint32_t next = 0;
    for (;;) {
      wait_for(posted_, [&] { return posted_.load(std::memory_order_acquire) != next; });
      if (stopping_.load(std::memory_order_relaxed)) return;
      const Job& job = jobs_[next % kSlots];
      const int part = helper - job.offset;
      if (part >= 0 && part < job.count) job.task(job.context, part);
      ++next;
      finished_.fetch_add(1, std::memory_order_acq_rel);
      finished_.notify_all();
    }
  }

  std::vector<std::thread> threads_;
  std::atomic<uint32_t> posted_{0};    // jobs handed out
  std::atomic<uint32_t> finished_{0};  // jobs done, counted once per helper
  std::atomic<bool> stopping_{false};
  // Written only by the thread that hands out work; a slot only while no
  // helper can still read it.
  std::array<Job, kSlots> jobs_{};
  uint32_t unwaited_ = 0;        // jobs handed out since the last wait
  uint32_t waited_through_ = 0;  // jobs handed out before the last wait
};

// The helpers once started (by the first work handed out).
Helpers* started = nullptr;

Helpers& helpers() {
  static Helpers h(drawing_threads());
  started = &h;
  return h;
}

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
    wait_for_drawing();
    task(context, 0);
    return;
  }
  Helpers& h = helpers();
  h.wait_all();  // the caller's part may share rows with work handed out before
  h.post(Job{task, context, count, 0});
  task(context, 0);
  h.wait_all();
}

uint32_t post_drawing_parts(int count, DrawingTask task, const void* context) {
  count = std::clamp(count, 1, std::max(drawing_threads() - 1, 1));
  if (drawing_threads() == 1) {
    task(context, 0);
    return 0;
  }
  return helpers().post(Job{task, context, count, 1});
}

bool drawing_finished(uint32_t ticket) {
  return started == nullptr || started->finished(ticket);
}

void wait_for_drawing() {
  if (started != nullptr) started->wait_all();
}

}  // namespace torus
