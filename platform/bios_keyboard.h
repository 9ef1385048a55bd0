// BIOS keyboard service (interrupt 16h) and its keystroke ring in the BIOS
// data area.
//
//   AH = 00h, 10h  wait for a keystroke and take it: AL character, AH scan
//                  code (AL = 0 for keys without a character)
//   AH = 01h, 11h  test: ZF = 0 and AX = next keystroke (left in the ring),
//                  ZF = 1 when the ring is empty
//   AH = 02h       AL = shift flags (417h); 12h: also AH = 418h
//   AH = 05h       store keystroke CH scan, CL character: AL = 0, 1 if full
//
// The ring is 16 words at 41Eh with head 41Ah (next to take) and tail 41Ch
// (next free); head == tail means empty, so 15 keystrokes fit. A keystroke
// that finds the ring full is dropped with a beep.
//
// Ctrl-Break empties the ring, sets bit 7 of 471h, calls interrupt 1Bh and
// then stores the keystroke 0000h, which DOS reads as Ctrl-C.
#pragma once

#include <cstdint>
#include <optional>

#include "platform/machine.h"

namespace pc {

class BiosKeyboard {
 public:
  explicit BiosKeyboard(Machine& machine);

  void power_on();  // empty ring, ring bounds, shift flags 0

  // A keystroke from the host; false when the ring is full (dropped).
  bool push_key(uint8_t scan_code, uint8_t character);
  void ctrl_break();

 private:
  void serve(Regs& regs);
  std::optional<uint16_t> peek() const;
  std::optional<uint16_t> take();
  uint16_t wait_and_take();
  bool store(uint16_t keystroke);

  Machine& machine_;
};

}  // namespace pc
