/*
 * The ring lives entirely in emulated memory with no copy here, so a program that edits it
 * directly and interrupt 16h work on the same state. Keystrokes enter through store, which moves
 * the tail, and leave through take, which moves the head. Both pointers are checked before they
 * are used as addresses.
 */
#include "platform/bios_keyboard.h"

#include "platform/bios_data_area.h"
#include "platform/host_interface.h"

namespace pc {

namespace {

constexpr uint16_t next_slot(uint16_t offset) {
  // From 3Ch the next offset is 3Eh, the end, so it wraps to 1Eh.
  const auto next = static_cast<uint16_t>(offset + 2);
  return next >= bda::kKeyRingEnd ? bda::kKeyRingFirst : next;
}

// A program may have written anything into the ring pointers: only an even
// offset inside the ring is used; anything else counts as an empty ring.
constexpr bool valid_slot(uint16_t offset) {
  return offset >= bda::kKeyRingFirst && offset < bda::kKeyRingEnd && (offset & 1) == 0;
}

}  // namespace

BiosKeyboard::BiosKeyboard(Machine& machine) : machine_(machine) {
  machine_.serve(0x16, [this](Regs& regs) { serve(regs); });
}

void BiosKeyboard::power_on() {
  Memory& m = machine_.memory();
  m.write16(bda::kKeyHead, bda::kKeyRingFirst);
  m.write16(bda::kKeyTail, bda::kKeyRingFirst);
  m.write16(bda::kKeyRingStart, bda::kKeyRingFirst);
  m.write16(bda::kKeyRingStop, bda::kKeyRingEnd);
  m.write8(bda::kShiftFlags, 0);
  m.write8(bda::kExtendedShiftFlags, 0);
}

std::optional<uint16_t> BiosKeyboard::peek() const {
  const Memory& m = machine_.memory();
  const uint16_t head = m.read16(bda::kKeyHead);
  const uint16_t tail = m.read16(bda::kKeyTail);
  if (!valid_slot(head) || !valid_slot(tail) || head == tail) return std::nullopt;
  return m.read16(bda::kBase + head);
}

std::optional<uint16_t> BiosKeyboard::take() {
  const std::optional<uint16_t> key = peek();
  if (key) {
    Memory& m = machine_.memory();
    // Only the head moves; the word stays in memory until a later keystroke overwrites it.
    m.write16(bda::kKeyHead, next_slot(m.read16(bda::kKeyHead)));
  }
  return key;
}

uint16_t BiosKeyboard::wait_and_take() {
  for (;;) {
    if (const std::optional<uint16_t> key = take()) return *key;
    // Loops back to test the ring, because a return from the wait need not mean that a key was
    // stored.
    machine_.host().wait_for_input(machine_);
  }
}

bool BiosKeyboard::store(uint16_t keystroke) {
  Memory& m = machine_.memory();
  uint16_t head = m.read16(bda::kKeyHead);
  uint16_t tail = m.read16(bda::kKeyTail);
  if (!valid_slot(head) || !valid_slot(tail)) {  // repair a damaged ring: empty
    head = tail = bda::kKeyRingFirst;
    m.write16(bda::kKeyHead, head);
  }
  const uint16_t next = next_slot(tail);
  // One slot stays unused: filling it would make the tail equal the head, which reads as empty.
  if (next == head) return false;
  m.write16(bda::kBase + tail, keystroke);
  m.write16(bda::kKeyTail, next);
  return true;
}

bool BiosKeyboard::push_key(uint8_t scan_code, uint8_t character) {
  if (store(static_cast<uint16_t>((scan_code << 8) | character))) return true;
  // Only keys pushed by the host beep when dropped; function 05h reports a full ring in AL
  // instead.
  machine_.host().beep();
  return false;
}

void BiosKeyboard::ctrl_break() {
  Memory& m = machine_.memory();
  // Moving the head to the tail discards waiting keys. The 1Bh handler then runs before 0000h is
  // stored, so it does not find that keystroke in the ring.
  m.write16(bda::kKeyHead, m.read16(bda::kKeyTail));
  m.write8(bda::kBreakFlag, static_cast<uint8_t>(m.read8(bda::kBreakFlag) | 0x80));
  Regs r;
  machine_.interrupt(0x1B, r);
  store(0x0000);
}

void BiosKeyboard::serve(Regs& regs) {
  switch (regs.ah()) {
    case 0x00:
    case 0x10:
      regs.ax = wait_and_take();
      break;
    case 0x01:
    case 0x11: {
      // Lets the host deliver input first, so a program that only tests for keys can still see new
      // ones.
      machine_.host().poll_input(machine_);
      const std::optional<uint16_t> key = peek();
      regs.set_zero(!key);
      // AX keeps its old value when the ring is empty.
      if (key) regs.ax = *key;
      break;
    }
    case 0x02:
      regs.set_al(machine_.memory().read8(bda::kShiftFlags));
      break;
    case 0x12:
      regs.set_al(machine_.memory().read8(bda::kShiftFlags));
      regs.set_ah(machine_.memory().read8(bda::kExtendedShiftFlags));
      break;
    case 0x05:
      regs.set_al(store(regs.cx) ? 0 : 1);
      break;
    default:
      break;
  }
}

}  // namespace pc
