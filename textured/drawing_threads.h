// Host threads that draw parts of one picture at once, inside one call of
// the fillers: the calling thread and up to kMaxDrawingThreads - 1 helpers,
// started on first use and kept. No work outlives the call that hands it
// out. An idle helper spins a few microseconds, then sleeps. Only one
// thread (the program's) hands out work.
#pragma once

namespace torus {

constexpr int kMaxDrawingThreads = 4;

// The count a program starts with: TORUS_DRAW_THREADS=n in the environment
// (1..kMaxDrawingThreads), else the default, at most the processors this
// process may use.
int default_drawing_threads();

// How many threads draw now.
int drawing_threads();
// Sets it (clamped to 1..kMaxDrawingThreads; 0: the default); between
// calls of the fillers only.
void set_drawing_threads(int count);

using DrawingTask = void (*)(const void* context, int part);

// Runs task(context, k) for k in 0..count - 1 (count at most
// drawing_threads()): k = 0 on the calling thread, part k on helper k.
// Returns when every part is done; what the parts wrote is then visible.
void run_drawing_parts(int count, DrawingTask task, const void* context);

}  // namespace torus
