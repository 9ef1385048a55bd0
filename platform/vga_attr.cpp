/*
 * Keeps 21 registers behind one write port, where a flip-flop makes writes alternate between
 * choosing a register and filling it.
 */
#include "platform/vga_attr.h"

#include <cstddef>

namespace pc {

void VgaAttr::reset() {
  for (std::size_t i = 0; i < 16; ++i) regs_[i] = static_cast<uint8_t>(i);
  regs_[0x10] = 0x01;
  regs_[0x11] = 0x00;
  regs_[0x12] = 0x0F;
  regs_[0x13] = 0x00;
  regs_[0x14] = 0x00;
  expect_data_ = false;
  ++writes_;
}

void VgaAttr::write(uint8_t value) {
  if (!expect_data_) {
    index_ = value;
  } else {
    ++writes_;
    // Drops the display-on bit, so 31h selects register 11h; data for 15h to 1Fh is discarded.
    const uint8_t reg = index_ & 0x1F;
    if (reg < 16)
      regs_[reg] = static_cast<uint8_t>(value & 63);
    else if (reg < regs_.size())
      regs_[reg] = value;
  }
  expect_data_ = !expect_data_;
}

uint8_t VgaAttr::read_data() const {
  const uint8_t reg = index_ & 0x1F;
  return reg < regs_.size() ? regs_[reg] : 0;
}

}  // namespace pc
