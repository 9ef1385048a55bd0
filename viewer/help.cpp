/*
 * Writes the help text and the counters beside it, and measures the frame rate by counting calls
 * between changes of the clock second.
 */
#include "viewer/help.h"

#include "viewer/controls.h"

namespace torus {

RtText texture_help_text() {
  return "Mouse rotates torus\r\n"
         "Left button, light\r\n"
         "Right button pans\r\n"
         "Both buttons zoom\r\n"
         "\r\n"
         "    Sectors  [\x1B] [ ]\r\n"
         "\r\n"
         "    Sections [\x19] [\x18]\r\n"
         "\r\n"
         "    Ambient  [-] [+]\r\n"
         "\r\n"
         "    Frames/second\r\n"
         "\r\n"
         "    Reset    [Enter]\r\n"
         "\r\n"
         "    Exit     [Esc]"_rt;
}

void show_help(RtText help_text, const CounterRows& rows) {
  rt_locate(0, 0);
  rt_write_text(help_text, kScreenText);
  rt_locate(rows.sectors, kArrowColumn);
  rt_write_char(0x1A, kScreenText);
}

void print_counter(int32_t row, int32_t value) {
  rt_locate(row, 0);
  // Padding to three columns also wipes the digits of a longer value before it: 7 gets two blanks,
  // 42 one, 100 none.
  if (value < 100) rt_write_char(' ', kScreenText);
  if (value < 10) rt_write_char(' ', kScreenText);
  rt_write_int(value, kScreenText);
}

void print_counters(const ViewerState& s, const CounterRows& rows) {
  print_counter(rows.sectors, s.sectors);
  print_counter(rows.sections, s.sections);
  print_counter(rows.ambient, rt_real_to_int(s.ambient / 3.0));
}

// The call that meets a new second prints the finished count and restarts at 0 without counting
// itself.
void count_frame(ViewerState& s, int32_t clock_second, int32_t row) {
  s.clock_second = clock_second;
  if (s.clock_second == s.last_second) {
    s.frame_count = static_cast<int32_t>(static_cast<uint32_t>(s.frame_count) + 1u);
    return;
  }
  s.last_second = s.clock_second;
  print_counter(row, s.frame_count);
  s.frame_count = 0;
}

void frame_rate_step(ViewerState& s, int32_t row) {
  call_interrupt(0x1A, 0x0200);
  // Function 02h returns the seconds in DH as BCD; count_frame only compares them for equality, so
  // they need no decoding.
  count_frame(s, static_cast<int32_t>((static_cast<uint32_t>(regs()->dx) >> 8) & 0xFFu), row);
}

}  // namespace torus
