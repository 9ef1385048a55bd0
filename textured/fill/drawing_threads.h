// Host threads that draw parts of one picture at once, inside one call of
// the fillers: the calling thread and up to kMaxDrawingThreads - 1 helpers,
// started on first use and kept. No work outlives the call that hands it
// out. Outside a drawing frame a helper sleeps as soon as it finds no work;
// inside one it spins briefly for the frame's next call first, so that the
// calls of one frame cost one wake. Only one thread (the program's) hands
// out work.
#pragma once

namespace torus {

constexpr int kMaxDrawingThreads = 4;
// What this build can use: a build without threads (WebAssembly without
// workers) draws on the one it has.
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
constexpr int kDrawingThreadsHere = 1;
#else
constexpr int kDrawingThreadsHere = kMaxDrawingThreads;
#endif

// The count a program starts with: TORUS_DRAW_THREADS=n in the environment
// (1..kMaxDrawingThreads), else the default, at most the processors this
// process may use.
int default_drawing_threads();

// How many threads draw now.
int drawing_threads();
// Sets it (clamped to 1..kDrawingThreadsHere; 0: the default); between
// calls of the fillers only.
void set_drawing_threads(int count);
// Whether the count was asked for (TORUS_DRAW_THREADS or
// set_drawing_threads(n > 0)) rather than chosen here; a chosen count
// draws small frames on one thread.
bool drawing_threads_asked_for();

// A drawing frame: several calls of run_drawing_pieces close together.
// Between the calls the helpers spin for a few microseconds rather than
// sleep; end_drawing_frame sends them to sleep at once.
void begin_drawing_frame();
void end_drawing_frame();

// Pieces of work one call hands out at most.
constexpr int kMaxDrawingPieces = 256;

using DrawingTask = void (*)(const void* context, int piece);

// Runs task(context, k) once for each k in 0..count - 1 (count at most
// kMaxDrawingPieces): each piece goes, in order, to whichever drawing
// thread is free first, the calling thread among them, so a helper that
// wakes late takes fewer. With one drawing thread they run here in order.
// Returns when every piece is done; what the pieces wrote is then visible.
void run_drawing_pieces(int count, DrawingTask task, const void* context);

}  // namespace torus
