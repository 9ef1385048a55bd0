// BIOS clock service (interrupt 1Ah) and the tick count in the BIOS data
// area. Time is the host's: microseconds since power-on, which is midnight
// (00:00:00) of 1 January 1980 on the emulated clock.
//
//   AH = 00h  CX:DX = ticks since midnight, AL = midnight-passed flag (cleared)
//   AH = 01h  set the tick count from CX:DX
//   AH = 02h  real-time clock: CH hours, CL minutes, DH seconds (BCD), DL = 0
//   AH = 03h  set the real-time clock from CH, CL, DH (BCD)
//   AH = 04h  date: CH century, CL year, DH month, DL day (BCD)
//   AH = 05h  set the date from CH, CL, DH, DL (BCD)
//   CF = 0 on return; 03h/05h set CF for a value that is not a valid time/date.
//
// Ticks run at 1193182 / 65536 Hz (about 18.2 Hz) and wrap after 1800B0h
// ticks (one day). 46Ch (dword ticks) and 470h (midnight flag) are served
// live from the clock, so a program that reads the data area directly sees
// the true count; a busy-polled tick read moves headless virtual time on.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/machine.h"

namespace pc {

constexpr uint32_t kTicksPerDay = 0x1800B0;
constexpr uint64_t kTickPollAdvance_us = 10;

// Ticks (1193182 / 65536 Hz) in a span of microseconds, rounded down.
uint64_t ticks_in_us(uint64_t us);

class BiosClock {
 public:
  explicit BiosClock(Machine& machine);
  ~BiosClock();
  BiosClock(const BiosClock&) = delete;
  BiosClock& operator=(const BiosClock&) = delete;

  uint32_t ticks_today();     // 0 .. kTicksPerDay - 1
  uint8_t midnight_flag();    // 1 once midnight passed since the last 00h
  void set_ticks(uint32_t ticks);
  void set_midnight_flag(uint8_t flag) { midnight_flag_ = flag; }

 private:
  class TickWindow;
  void serve(Regs& regs);
  int64_t total_ticks();
  int64_t rtc_us();
  void read_time(Regs& regs);
  void read_date(Regs& regs);
  void set_time(Regs& regs);
  void set_date(Regs& regs);

  Machine& machine_;
  int64_t tick_offset_ = 0;  // added to the host-derived tick count
  int64_t days_seen_ = 0;
  uint8_t midnight_flag_ = 0;
  int64_t rtc_offset_us_ = 0;  // added to host time for the real-time clock
  int64_t date_offset_days_ = 0;
  std::unique_ptr<TickWindow> window_;
};

}  // namespace pc
