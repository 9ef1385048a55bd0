// Host threads that draw parts of one picture at once: the calling thread
// and up to kMaxDrawingThreads - 1 helpers, started on first use and kept.
// Between pictures a helper spins a little (the next part comes within a
// frame), then sleeps.
#pragma once

#include <cstdint>

namespace torus {

constexpr int kMaxDrawingThreads = 4;

// How many threads draw: the processors this process may use, at most
// kMaxDrawingThreads; TORUS_DRAW_THREADS=n in the environment sets n (1:
// everything on the calling thread).
int drawing_threads();

// Runs task(context, k) for k in 0..count - 1 (count at most
// drawing_threads()): k = 0 on the calling thread, the others on helpers.
// Returns when every part is done; what the parts wrote is then visible.
// Only one thread calls it at a time.
using DrawingTask = void (*)(const void* context, int part);
void run_drawing_parts(int count, DrawingTask task, const void* context);

}  // namespace torus
