// VGA attribute controller: maps the 4-bit pixel value (and the text
// attribute colour) to a DAC entry.
//
//   3C0h write  alternately index (bits 0-4, bit 5 = display on) and data of
//               the indexed register; reading 3DAh returns it to "index"
//   3C0h read   the last index written
//   3C1h read   the indexed register
//   00h..0Fh    palette registers: pixel value -> DAC entry (6 bits)
//   10h..14h    mode control, overscan, colour plane enable, panning,
//               colour select (stored)
#pragma once

#include <array>
#include <cstdint>

namespace pc {

class VgaAttr {
 public:
  VgaAttr() { reset(); }
  void reset();  // identity palette, flip-flop at "index"

  void write(uint8_t value);
  uint8_t read_index() const { return index_; }
  uint8_t read_data() const;
  void reset_flip_flop() { expect_data_ = false; }

  uint8_t palette(unsigned value) const { return regs_[value & 15]; }
  void set_palette(unsigned value, uint8_t dac_entry) {
    ++writes_;
    regs_[value & 15] = static_cast<uint8_t>(dac_entry & 63);
  }

  // Moves on at every write that may change a register, so that an
  // unchanged count means an unchanged mapping.
  uint64_t writes() const { return writes_; }

 private:
  std::array<uint8_t, 21> regs_{};
  uint8_t index_ = 0;
  bool expect_data_ = false;
  uint64_t writes_ = 0;
};

}  // namespace pc
