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
//
// write() is the fast path: write mode 0 works on the four planes at once,
// one byte lane each, from values derived when a register changes (the bit
// mask is read as it stands: lines rewrite it for nearly every byte).
// write_reference() is the plain plane-by-plane form that a test holds it to;
// the other write modes go there.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace pc {

constexpr uint32_t kPlaneBytes = 64u * 1024u;
using Planes = std::array<std::array<uint8_t, kPlaneBytes>, 4>;

class VgaGfx {
 public:
  VgaGfx() { reset(); }
  void reset();  // plain state: bit mask FFh, replace, set/reset off, map mask 0Fh

  void write_gc_index(uint8_t v) { gc_index_ = v; }
  uint8_t gc_index() const { return gc_index_; }
  // The index is read once: after a byte store the compiler would read it
  // again, and that load would wait for the store.
  void write_gc_data(uint8_t v) {
    const uint8_t index = gc_index_;
    if (index >= gc_.size()) return;
    gc_[index] = v;
    if (index != 8) mark_plan_stale();  // the bit mask is read as it stands
  }
  uint8_t read_gc_data() const;
  void write_seq_index(uint8_t v) { seq_index_ = v; }
  uint8_t seq_index() const { return seq_index_; }
  void write_seq_data(uint8_t v) {
    const uint8_t index = seq_index_;
    if (index >= seq_.size()) return;
    seq_[index] = v;
    mark_plan_stale();
  }
  uint8_t read_seq_data() const;

  uint8_t gc(int index) const { return gc_[static_cast<size_t>(index) & 15]; }
  uint8_t map_mask() const { return static_cast<uint8_t>(seq_[2] & 0x0F); }

  // A CPU read of plane byte `offset` (loads the latches) and a CPU write.
  uint8_t read(const Planes& planes, uint32_t offset) {
    offset %= kPlaneBytes;
    load_latches(planes[0][offset], planes[1][offset], planes[2][offset], planes[3][offset]);
    if ((gc_[5] & 0x08) == 0) return latch_[gc_[4] & 3];  // read mode 0: the selected map
    return compare_latches();
  }
  void write(Planes& planes, uint32_t offset, uint8_t value);
  void write_reference(Planes& planes, uint32_t offset, uint8_t value);

  const std::array<uint8_t, 4>& latches() const { return latch_; }
  void set_latches(const std::array<uint8_t, 4>& latches) { latch_ = latches; }

 private:
  // What write mode 0 needs of the registers other than the bit mask, one
  // byte lane per plane (lane k at byte k in memory order).
  struct Plan {
    bool mode0 = true;
    bool all_set_reset = false;  // every plane takes set/reset: the data is fixed
    uint8_t rotate = 0, function = 0, map_mask = 0x0F;
    uint32_t from_set_reset = 0;  // FFh in the lanes of planes that take set/reset
    uint32_t set_reset = 0;       // those planes' set/reset bits spread over the lane
    // With fixed data, the function's result is (latch AND keep) XOR flip.
    uint32_t keep = 0, flip = 0;
  };
  void refresh_plan();
  void mark_plan_stale() {
    plan_stale_ = true;
    fixed_all_ = false;
  }
  // write() when the plan is stale or not for fixed data to all planes.
  [[gnu::noinline]] void write_planned(Planes& planes, uint32_t offset, uint8_t value);
  // The four latches in one store: write() reads them back as one word, and
  // a word load waits long for four byte stores before it.
  void load_latches(uint8_t p0, uint8_t p1, uint8_t p2, uint8_t p3) {
    if constexpr (std::endian::native == std::endian::little) {
      const uint32_t word = p0 | uint32_t{p1} << 8 | uint32_t{p2} << 16 | uint32_t{p3} << 24;
      std::memcpy(latch_.data(), &word, 4);
    } else {
      latch_ = {p0, p1, p2, p3};
    }
  }
  uint8_t compare_latches() const;
  uint8_t combine(uint8_t data, uint8_t latch) const;
  std::array<uint8_t, 16> gc_{};
  std::array<uint8_t, 8> seq_{};
  std::array<uint8_t, 4> latch_{};
  uint8_t gc_index_ = 0, seq_index_ = 0;
  bool plan_stale_ = true;
  // The plan is fresh, for write mode 0 with set/reset to all four planes:
  // how the line and pixel paths draw.
  bool fixed_all_ = false;
  Plan plan_;
};

inline void VgaGfx::write(Planes& planes, uint32_t offset, uint8_t value) {
  if (!fixed_all_) return write_planned(planes, offset, value);
  offset %= kPlaneBytes;
  const uint32_t mask = gc_[8] * 0x01010101u;
  uint32_t latch;
  std::memcpy(&latch, latch_.data(), 4);
  const uint32_t result = (latch & plan_.keep) ^ plan_.flip;
  const uint32_t merged = latch ^ ((result ^ latch) & mask);
  uint8_t lanes[4];
  std::memcpy(lanes, &merged, 4);
  for (size_t k = 0; k < 4; ++k) planes[k][offset] = lanes[k];
}

}  // namespace pc
