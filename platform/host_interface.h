// What the emulated PC needs from the computer it runs on: a clock, a place
// to show frames, input, sound and the terminal. The window backend (SDL) and
// the headless backend (virtual time, scripted input) implement it; the
// devices never know which one they have.
#pragma once

#include <cstdint>

namespace pc {

class Machine;

enum class FrameKind {
  Present,  // a viewer copied a finished picture to the screen
  Retrace,  // a vertical retrace of the emulated display began
};

class Host {
 public:
  virtual ~Host() = default;

  // Microseconds since the machine was switched on. Headless: virtual time.
  virtual uint64_t now_us() = 0;

  // Headless virtual time moves on by this much (a busy-polled register read,
  // for instance); the window backend ignores it.
  virtual void advance_us(uint64_t) {}

  // A status register just read (the retrace bit) reads the same until this
  // time: a host whose clock is real may sleep until then while a program
  // keeps polling it. Headless time moves on only through advance_us.
  virtual void steady_until_us(uint64_t) {}

  // A frame boundary. May throw PowerOff to switch the machine off.
  virtual void frame(Machine& machine, FrameKind kind) = 0;

  // A service found no input and must wait (a key read on an empty buffer):
  // deliver more input into the machine, or throw (PowerOff, or the headless
  // runner's exhausted-script signal). Returns after some input may have come.
  virtual void wait_for_input(Machine& machine) = 0;

  // A service looked at input without waiting (key status, mouse reads):
  // the host may pump its events. Must be cheap when called often.
  virtual void poll_input(Machine& machine) = 0;

  // PC speaker: tone frequency in Hz, 0 = off.
  virtual void speaker(double frequency_hz) = 0;

  // A BEL written to the screen: a short beep that does not block.
  virtual void beep() = 0;

  // Every character written to the DOS console, mirrored to the terminal.
  virtual void console_out(uint8_t character) = 0;
};

}  // namespace pc
