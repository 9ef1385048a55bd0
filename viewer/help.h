// The help text and counters in the left 160 columns (20 text columns) of
// the screen, written on channel 6.
//
//   row  contents                       row  contents
//   0    Mouse rotates torus            9    Ambient  [-] [+]  (round(ambient / 3))
//   1    Left button, light             11   Frames/second     (frame rate)
//   2    Right button pans              13   Reset    [Enter]
//   3    Both buttons zoom              15   Exit     [Esc]
//   5    Sectors  [<-] [->] (sectors)   counters right-aligned in columns 0..2
//   7    Sections [dn] [up] (sections)
#pragma once

#include "rtlib/rt.h"
#include "viewer/viewer_state.h"

namespace torus {

constexpr Channel kScreenText = 6;

// The rows of the counters; the right arrow of the help goes at column 18
// of the sectors row. The textured viewer's rows are the defaults (the
// light-button viewer moves them up by two).
struct CounterRows {
  int32_t sectors = 5, sections = 7, ambient = 9, frame_rate = 11;
};
constexpr int32_t kArrowColumn = 18;

// The help text of the textured viewer, lines separated by CR LF.
RtText texture_help_text();

// Writes the help text from row 0 and the right arrow 1Ah at column 18 of
// the sectors row.
void show_help(RtText help_text, const CounterRows& rows = {});

// value right-aligned in three columns at the start of row.
void print_counter(int32_t row, int32_t value);

// Sectors, sections and round(ambient / 3).
void print_counters(const ViewerState& s, const CounterRows& rows = {});

// Counts frames within one clock second; prints the count on row when it changes.
void frame_rate_step(ViewerState& s, int32_t row = CounterRows{}.frame_rate);
// The same decision for a given clock second, without the clock call.
void count_frame(ViewerState& s, int32_t clock_second, int32_t row = CounterRows{}.frame_rate);

}  // namespace torus
