// Host threads that draw parts of one picture at once: the calling thread
// and up to kMaxDrawingThreads - 1 helpers, started on first use and kept.
// Between pictures a helper spins a little (the next part comes within a
// frame), then sleeps. Only one thread (the program's) hands out work.
#pragma once

#include <cstdint>

namespace torus {

constexpr int kMaxDrawingThreads = 4;

// How many threads draw: the processors this process may use, at most
// kMaxDrawingThreads; TORUS_DRAW_THREADS=n in the environment sets n (1:
// everything on the calling thread).
int drawing_threads();

using DrawingTask = void (*)(const void* context, int part);

// Runs task(context, k) for k in 0..count - 1 (count at most
// drawing_threads()): k = 0 on the calling thread, part k on helper k.
// Work handed out before is finished first. Returns when every part is
// done; what the parts wrote is then visible.
void run_drawing_parts(int count, DrawingTask task, const void* context);

// Hands task(context, k) for k in 0..count - 1 (count at most
// drawing_threads() - 1) to helpers 1..count and returns at once: part k on
// helper k + 1, after the work handed out before. context must stay valid
// until drawing_finished(ticket). Returns the ticket.
uint32_t post_drawing_parts(int count, DrawingTask task, const void* context);

// True when the work of ticket is surely done (a wait_for_drawing since).
bool drawing_finished(uint32_t ticket);

// Waits until all work handed out is done.
void wait_for_drawing();

// Waits for the drawing on leaving a scope, also by an error.
class DrawingDone {
 public:
  DrawingDone() = default;
  ~DrawingDone() { wait_for_drawing(); }
  DrawingDone(const DrawingDone&) = delete;
  DrawingDone& operator=(const DrawingDone&) = delete;
};

}  // namespace torus
