#include "textured/fill/drawing_threads.h"

#include <sched.h>
#if defined(__linux__) && !defined(__EMSCRIPTEN__)
#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <atomic>
#include <chrono>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <thread>
#include <vector>

namespace torus {
namespace {

// The default count: two threads where this process may use three
// processors or more, one on a machine of two or fewer. Whether a frame
// is shared at all is chosen by its work (polygon_batch.cpp): the default
// views draw on one thread. Measured with torus_bench, one sitting, medians
// of three, on a 15-core machine shared with other work (load 2.5 to 6):
//   gouraud 63 x 63            wall / CPU us
//   one core, one thread       661 /  661
//   4 cores, 4 threads         412 /  881 .. 433 / 939
//   2 cores, 2 threads         490 /  746 .. 585 / 809
// Four threads take 0.63 times the wall time at 1.3 to 1.4 times the CPU
// time: the rows found before the pieces are handed out, polygons set up
// again where they cross a cut, the wake and the helpers' colder caches.
// On two cores the gain is too uncertain for the CPU time it costs. On four
// (one sitting, interleaved, load 4 to 5), two threads drew it in 0.70 to
// 0.85 times the wall time at 1.12 to 1.27 times the CPU time, four in
// 0.67 to 0.88 at 1.38 to 1.43: a third and fourth thread add cuts and
// wakes for little more wall time, so the default stops at two.
constexpr int kFewestProcessorsToShare = 3;
constexpr int kChosenThreads = 2;

// How long the calling thread spins for the last pieces in flight before
// it sleeps: a few microseconds, about what a piece takes. A helper that
// finds no piece sleeps at once: the next call comes tens of microseconds
// later.
constexpr auto kCallerSpin = std::chrono::microseconds(5);
// How long a helper spins for the next call of a drawing frame before it
// sleeps: longer than the calling thread's work between two calls of one
// frame (setting out a batch's pieces, a few microseconds), shorter than
// the CPU time a wake costs (about 20 us).
constexpr auto kFrameSpin = std::chrono::microseconds(15);

void pause_briefly() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#endif
}

// The kernel waits and wakes on the word itself.
static_assert(sizeof(std::atomic<uint32_t>) == sizeof(uint32_t) && std::atomic<uint32_t>::is_always_lock_free);

// Sleeps while word holds expected (or until a wake, or for no reason).
// Without the kernel's futex the sleep returns at once and the waiters spin,
// so there is nobody to wake.
void sleep_while(const std::atomic<uint32_t>& word, uint32_t expected) {
#if defined(__linux__) && !defined(__EMSCRIPTEN__)
  syscall(SYS_futex, reinterpret_cast<const uint32_t*>(&word), FUTEX_WAIT_PRIVATE, expected, nullptr, nullptr, 0);
#else
  (void)word;
  (void)expected;
#endif
}
void wake(const std::atomic<uint32_t>& word, int count) {
#if defined(__linux__) && !defined(__EMSCRIPTEN__)
  syscall(SYS_futex, reinterpret_cast<const uint32_t*>(&word), FUTEX_WAKE_PRIVATE, count, nullptr, nullptr, 0);
#else
  (void)word;
  (void)count;
#endif
}

// Spins until ready() or for spin; true when ready.
template <typename Ready>
bool spin_for(std::chrono::microseconds spin, Ready&& ready) {
  if (ready()) return true;
  const auto start = std::chrono::steady_clock::now();
  for (uint32_t spins = 1;; ++spins) {
    pause_briefly();
    if (ready()) return true;
    if ((spins & 15) == 0 && std::chrono::steady_clock::now() - start > spin) return false;
  }
}

int processors() {
#if defined(__linux__) && !defined(__EMSCRIPTEN__)
  cpu_set_t set;
  if (sched_getaffinity(0, sizeof set, &set) == 0) return std::max(1, CPU_COUNT(&set));
#endif
  return static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
}

int threads_from_environment() {
  const char* text = std::getenv("TORUS_DRAW_THREADS");
  if (text == nullptr || *text == '\0') return 0;
  char* end = nullptr;
  const long n = std::strtol(text, &end, 10);
  if (*end != '\0' || n < 1) return 0;
  return static_cast<int>(std::min<long>(n, kDrawingThreadsHere));
}

// The pieces of the current call in one word, so that taking one is a
// single add: the call's number (high 32 bits), its piece count and the
// next piece to take (16 bits each). Adds past the count take nothing.
constexpr uint64_t pieces_word(uint32_t call, int count) {
  return uint64_t{call} << 32 | uint64_t(static_cast<uint32_t>(count)) << 16;
}
constexpr int piece_count(uint64_t word) { return static_cast<int>(word >> 16 & 0xFFFF); }
constexpr int next_piece(uint64_t word) { return static_cast<int>(word & 0xFFFF); }

// Whether a drawing frame is open: then helpers spin between its calls.
std::atomic<bool> g_frame_open{false};

// The helpers, and the pieces of the call being run.
class Helpers {
 public:
  explicit Helpers(int threads) {
    for (int k = 1; k < threads; ++k) threads_.emplace_back([this] { serve(); });
  }
  ~Helpers() {
    stopping_.store(true, std::memory_order_seq_cst);
    posted_.fetch_add(1, std::memory_order_seq_cst);
    wake(posted_, INT_MAX);
    for (std::thread& t : threads_) t.join();
  }
  Helpers(const Helpers&) = delete;
  Helpers& operator=(const Helpers&) = delete;

  int threads() const { return static_cast<int>(threads_.size()) + 1; }

  void run(int count, DrawingTask task, const void* context) {
    // No piece of the last call is running: nothing reads these now.
    task_ = task;
    context_ = context;
    done_.store(0, std::memory_order_relaxed);
    const uint32_t call = posted_.load(std::memory_order_relaxed) + 1;
    pieces_.store(pieces_word(call, count), std::memory_order_release);
    posted_.store(call, std::memory_order_seq_cst);
    if (sleeping_.load(std::memory_order_seq_cst) > 0) wake(posted_, INT_MAX);
    take_pieces();
    wait_until_done(static_cast<uint32_t>(count));
  }

 private:
  // Takes pieces of the current call until none is left.
  void take_pieces() {
    for (;;) {
      const uint64_t word = pieces_.fetch_add(1, std::memory_order_acquire);
      const int piece = next_piece(word), count = piece_count(word);
      if (piece >= count) return;
      // Until this piece is counted done, the call stays and so do these.
      task_(context_, piece);
      if (done_.fetch_add(1, std::memory_order_seq_cst) + 1 == static_cast<uint32_t>(count) &&
          caller_sleeping_.load(std::memory_order_seq_cst))
        wake(done_, 1);
    }
  }

  void wait_until_done(uint32_t count) {
    const auto all_done = [&] { return done_.load(std::memory_order_acquire) == count; };
    if (spin_for(kCallerSpin, all_done)) return;
    caller_sleeping_.store(true, std::memory_order_seq_cst);
    for (uint32_t done; (done = done_.load(std::memory_order_seq_cst)) != count;) sleep_while(done_, done);
    caller_sleeping_.store(false, std::memory_order_relaxed);
  }

  void serve() {
    uint32_t seen = 0;
    for (;;) {
      // Within a frame the next call comes soon: wait for it awake.
      const auto next_call_or_frame_end = [&] {
        return posted_.load(std::memory_order_relaxed) != seen || !g_frame_open.load(std::memory_order_relaxed);
      };
      if (!g_frame_open.load(std::memory_order_relaxed) || !spin_for(kFrameSpin, next_call_or_frame_end) ||
          posted_.load(std::memory_order_relaxed) == seen) {
        sleeping_.fetch_add(1, std::memory_order_seq_cst);
        while (posted_.load(std::memory_order_seq_cst) == seen) sleep_while(posted_, seen);
        sleeping_.fetch_sub(1, std::memory_order_relaxed);
      }
      seen = posted_.load(std::memory_order_acquire);
      if (stopping_.load(std::memory_order_relaxed)) return;
      take_pieces();
    }
  }

  std::vector<std::thread> threads_;
  std::atomic<uint64_t> pieces_{0};         // see pieces_word
  std::atomic<uint32_t> posted_{0};         // calls handed out; helpers sleep on it
  std::atomic<uint32_t> done_{0};           // pieces of the call done; the caller sleeps on it
  std::atomic<int32_t> sleeping_{0};        // helpers asleep or about to be
  std::atomic<bool> caller_sleeping_{false};
  std::atomic<bool> stopping_{false};
  // Written by the caller only while no piece runs; read by a helper only
  // after it took a piece of the call they belong to.
  DrawingTask task_ = nullptr;
  const void* context_ = nullptr;
};

int g_threads = 0;  // 0: not chosen yet
bool g_asked_for = false;
std::unique_ptr<Helpers> g_helpers;

int chosen_threads() {
  const int here = processors();
  return here < kFewestProcessorsToShare ? 1 : std::min({here, kChosenThreads, kDrawingThreadsHere});
}

}  // namespace

int default_drawing_threads() {
  const int asked = threads_from_environment();
  return asked != 0 ? asked : chosen_threads();
}

int drawing_threads() {
  if (g_threads == 0) set_drawing_threads(0);
  return g_threads;
}

void set_drawing_threads(int count) {
  g_threads = count == 0 ? default_drawing_threads() : std::clamp(count, 1, kDrawingThreadsHere);
  g_asked_for = count != 0 || threads_from_environment() != 0;
  if (g_helpers && g_helpers->threads() != g_threads) g_helpers.reset();
}

bool drawing_threads_asked_for() {
  drawing_threads();
  return g_asked_for;
}

void begin_drawing_frame() {
  g_frame_open.store(true, std::memory_order_relaxed);
}

void end_drawing_frame() {
  g_frame_open.store(false, std::memory_order_relaxed);
}

void run_drawing_pieces(int count, DrawingTask task, const void* context) {
  count = std::clamp(count, 0, kMaxDrawingPieces);
  if (drawing_threads() == 1 || count <= 1) {
    for (int k = 0; k < count; ++k) task(context, k);
    return;
  }
  if (!g_helpers) g_helpers = std::make_unique<Helpers>(drawing_threads());
  g_helpers->run(count, task, context);
}

}  // namespace torus
