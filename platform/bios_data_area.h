// Where the BIOS and DOS keep their state in the first 2 KB of real-mode
// memory, and the interrupt vector table in front of it.
//
//   0000h..03FFh  interrupt vector table: 256 far pointers, offset then segment
//   0410h  word   equipment list (bit 1: coprocessor present)
//   0413h  word   conventional memory in KB (640)
//   0417h  byte   keyboard shift flags; 0418h extended shift flags
//   041Ah  word   keystroke ring head (offset from segment 40h)
//   041Ch  word   keystroke ring tail
//   041Eh  32 B   keystroke ring: 16 words of (scan << 8) | character
//   046Ch  dword  clock ticks since midnight; 0470h byte: midnight passed
//   0471h  byte   bit 7: Ctrl-Break was pressed
//   0480h  word   keystroke ring start offset (1Eh); 0482h end offset (3Eh)
//   0449h..0489h  video state, kept by the video BIOS
#pragma once

#include <cstdint>

#include "platform/machine.h"

namespace pc::bda {

constexpr uint32_t kBase = 0x400;
constexpr uint32_t kEquipment = 0x410;
constexpr uint32_t kMemoryKb = 0x413;
constexpr uint32_t kShiftFlags = 0x417;
constexpr uint32_t kExtendedShiftFlags = 0x418;
constexpr uint32_t kKeyHead = 0x41A;
constexpr uint32_t kKeyTail = 0x41C;
constexpr uint16_t kKeyRingFirst = 0x1E;  // offsets from segment 40h
constexpr uint16_t kKeyRingEnd = 0x3E;    // one past the last word
constexpr uint32_t kTicks = 0x46C;
constexpr uint32_t kMidnight = 0x470;
constexpr uint32_t kBreakFlag = 0x471;
constexpr uint32_t kKeyRingStart = 0x480;
constexpr uint32_t kKeyRingStop = 0x482;
constexpr uint32_t kActivePage = 0x462;

// The BIOS's own code segment: default vectors point into it.
constexpr uint16_t kRomSegment = 0xF000;
constexpr uint16_t kRomIretOffset = 0xFF53;  // a lone IRET for unclaimed vectors

struct FarPointer {
  uint16_t segment = 0;
  uint16_t offset = 0;
  bool empty() const { return segment == 0 && offset == 0; }
};

inline FarPointer get_vector(const Memory& memory, uint8_t number) {
  const uint32_t at = static_cast<uint32_t>(number) * 4u;
  return {memory.read16(at + 2), memory.read16(at)};
}

inline void set_vector(Memory& memory, uint8_t number, FarPointer vector) {
  const uint32_t at = static_cast<uint32_t>(number) * 4u;
  memory.write16(at, vector.offset);
  memory.write16(at + 2, vector.segment);
}

// Power-on vector table: every BIOS and DOS vector (00h..3Fh) points at an
// IRET in the ROM; 33h stays empty (an installed mouse driver fills it) and
// the data pointers 1Dh..1Fh are left to the video BIOS.
void install_default_vectors(Memory& memory);

}  // namespace pc::bda
