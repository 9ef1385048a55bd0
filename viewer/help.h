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
constexpr int32_t kSectorsRow = 5, kSectionsRow = 7, kAmbientRow = 9, kFrameRateRow = 11;

// The help text of the textured viewer, lines separated by CR LF.
RtText texture_help_text();

// Writes the help text from row 0 and the right arrow at column 18 of the
// sectors row.
void show_help(RtText help_text, int32_t sectors_row = kSectorsRow);

// value right-aligned in three columns at the start of row.
void print_counter(int32_t row, int32_t value);

// Sectors, sections and round(ambient / 3).
void print_counters(const ViewerState& s);

// Counts frames within one clock second; prints the count when it changes.
void frame_rate_step(ViewerState& s, int32_t row = kFrameRateRow);
// The same decision for a given clock second, without the clock call.
void count_frame(ViewerState& s, int32_t clock_second, int32_t row = kFrameRateRow);

}  // namespace torus
