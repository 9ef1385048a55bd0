// VGA graphics controller and sequencer: how CPU accesses reach the four
// bit planes in the planar 16-colour modes.
//
//   3CEh  graphics controller index        3CFh  data of the indexed register
//     0  set/reset          colour written to planes whose enable bit is set
//     1  enable set/reset   per plane: take set/reset instead of the CPU byte
//     2  colour compare     read mode 1: colour looked for
//     3  data rotate        bits 0-2 rotate count, bits 3-4 function:
//                           00 replace, 08h AND, 10h OR, 18h XOR (with latches)
//     4  read map select    plane returned by read mode 0
//     5  mode               bits 0-1 write mode 0..3, bit 3 read mode
//     6  miscellaneous      stored
//     7  colour don't care  read mode 1: planes that take part
//     8  bit mask           bits taken from the new data; the rest from latches
//   3C4h  sequencer index                  3C5h  data
//     2  map mask           planes that a write changes
//     0, 1, 3, 4            stored
//
// Every read of video memory loads all four latches.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace pc {

constexpr uint32_t kPlaneBytes = 64u * 1024u;
using Planes = std::array<std::array<uint8_t, kPlaneBytes>, 4>;

class VgaGfx {
 public:
  VgaGfx() { reset(); }
  void reset();  // plain state: bit mask FFh, replace, set/reset off, map mask 0Fh

  void write_gc_index(uint8_t v) { gc_index_ = v; }
  uint8_t gc_index() const { return gc_index_; }
  void write_gc_data(uint8_t v);
  uint8_t read_gc_data() const;
  void write_seq_index(uint8_t v) { seq_index_ = v; }
  uint8_t seq_index() const { return seq_index_; }
  void write_seq_data(uint8_t v);
  uint8_t read_seq_data() const;

  uint8_t gc(int index) const { return gc_[static_cast<size_t>(index) & 15]; }
  uint8_t map_mask() const { return static_cast<uint8_t>(seq_[2] & 0x0F); }

  // A CPU read of plane byte `offset` (loads the latches) and a CPU write.
  uint8_t read(const Planes& planes, uint32_t offset);
  void write(Planes& planes, uint32_t offset, uint8_t value);

 private:
  uint8_t combine(uint8_t data, uint8_t latch) const;
  std::array<uint8_t, 16> gc_{};
  std::array<uint8_t, 8> seq_{};
  std::array<uint8_t, 4> latch_{};
  uint8_t gc_index_ = 0, seq_index_ = 0;
};

}  // namespace pc
