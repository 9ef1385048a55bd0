// The drawing threads hand out every piece of a call exactly once, whatever
// the count of threads and pieces, and what the pieces wrote is seen by the
// caller when the call returns (the thread sanitizer checks the last).
#include "textured/fill/drawing_threads.h"

#include <gtest/gtest.h>

#if defined(__linux__) && !defined(__EMSCRIPTEN__)
#include <sched.h>
#endif

#include <algorithm>
#include <array>
#include <cstdlib>
#include <thread>
#include <vector>

namespace torus::testing {
namespace {

struct Pieces {
  std::array<int, kMaxDrawingPieces> runs{};
  std::array<std::thread::id, kMaxDrawingPieces> by{};
};

void run_piece(const void* context, int k) {
  auto& p = *static_cast<Pieces*>(const_cast<void*>(context));
  ++p.runs[static_cast<size_t>(k)];
  p.by[static_cast<size_t>(k)] = std::this_thread::get_id();
}

// Inside a drawing frame too, where the helpers spin from call to call.
TEST(DrawingThreads, EveryPieceRunsOnceAndIsSeenAfterTheCall) {
  for (int threads = 1; threads <= 2 * kMaxDrawingThreads; ++threads) {
    const bool in_frame = threads > kMaxDrawingThreads;
    set_drawing_threads(in_frame ? threads - kMaxDrawingThreads : threads);
    ASSERT_EQ(std::min(in_frame ? threads - kMaxDrawingThreads : threads, kDrawingThreadsHere), drawing_threads());
    for (int round = 0; round < 200; ++round) {
      if (in_frame && round % 8 == 0) begin_drawing_frame();
      const int counts[] = {0, 1, 2, 3, 7, 64, kMaxDrawingPieces, kMaxDrawingPieces + 5};
      const int count = counts[round % 8];
      Pieces pieces;
      run_drawing_pieces(count, &run_piece, &pieces);
      const int expected = std::min(count, kMaxDrawingPieces);
      for (int k = 0; k < kMaxDrawingPieces; ++k)
        ASSERT_EQ(k < expected ? 1 : 0, pieces.runs[static_cast<size_t>(k)])
            << threads << " threads, " << count << " pieces, piece " << k;
      if (in_frame && round % 8 == 7) end_drawing_frame();
      // One thread: all of them here, in order.
      if (drawing_threads() == 1) {
        for (int k = 0; k < expected; ++k) EXPECT_EQ(std::this_thread::get_id(), pieces.by[static_cast<size_t>(k)]);
      }
    }
  }
  set_drawing_threads(0);
}

// Two threads where the process may use three processors or more, one
// where it may use fewer, whatever the machine has beyond.
TEST(DrawingThreads, TheDefaultCountIsTwoOnThreeProcessorsOrMore) {
  if (std::getenv("TORUS_DRAW_THREADS") != nullptr) GTEST_SKIP() << "the count is asked for";
#if defined(__linux__) && !defined(__EMSCRIPTEN__)
  cpu_set_t set;
  ASSERT_EQ(sched_getaffinity(0, sizeof set, &set), 0);
  const int usable = CPU_COUNT(&set);
#else
  const auto usable = static_cast<int>(std::thread::hardware_concurrency());
#endif
  EXPECT_EQ(default_drawing_threads(), std::min(usable >= 3 ? 2 : 1, kDrawingThreadsHere));
}

}  // namespace
}  // namespace torus::testing
