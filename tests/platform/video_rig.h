// A machine with only the display installed, on the test host whose clock
// the test sets, for the video tests.
#pragma once

#include <cstdint>

#include "platform/machine.h"
#include "platform/pc.h"
#include "platform/video.h"
#include "tests/support/test_host.h"

namespace video_test {

// Joins a test host, a machine and a display, and gives tests short ways to call the BIOS, touch
// memory, set registers and take a picture. BIOS calls work on a copy of the registers, so results
// are found only in the returned value.
struct VideoRig {
  VideoRig() : machine(pc::MachineConfig{}, host), video(machine) {}

  pc::Regs int10(pc::Regs r) {
    machine.interrupt(0x10, r);
    return r;
  }
  pc::Regs int10(uint16_t ax, uint16_t bx = 0, uint16_t cx = 0, uint16_t dx = 0) {
    pc::Regs r;
    r.ax = ax;
    r.bx = bx;
    r.cx = cx;
    r.dx = dx;
    return int10(r);
  }
  uint8_t peek(uint32_t a) { return machine.memory().read8(a); }
  uint16_t peek16(uint32_t a) { return machine.memory().read16(a); }
  void poke(uint32_t a, uint8_t v) { machine.memory().write8(a, v); }
  void gc(uint8_t index, uint8_t value) {
    machine.out8(0x3CE, index);
    machine.out8(0x3CF, value);
  }
  void seq(uint8_t index, uint8_t value) {
    machine.out8(0x3C4, index);
    machine.out8(0x3C5, value);
  }
  pc::Screen render(bool cursor = false) {
    pc::Screen s;
    video.render(s, cursor);
    return s;
  }

  // Members are built in this order: machine's constructor takes host, and video's takes machine.
  test_support::TestHost host;
  pc::Machine machine;
  pc::Video video;
};

}  // namespace video_test
