/*
 * Passes colours through a 256-entry table one component at a time. Writes gather in pending_
 * until a colour is whole, while reads come straight from the table. Each direction has its own
 * index and step, so setting one does not disturb the other.
 */
#include "platform/vga_dac.h"

#include <cstddef>

namespace pc {

void VgaDac::set_write_index(uint8_t index) {
  write_index_ = index;
  // Abandons a half-written colour: the next value is red again.
  write_step_ = 0;
  reading_ = false;
}

void VgaDac::set_read_index(uint8_t index) {
  read_index_ = index;
  read_step_ = 0;
  reading_ = true;
}

// The entry changes when its third value arrives, as the hardware does.
void VgaDac::write_data(uint8_t value) {
  const auto v = static_cast<uint8_t>(value & 63);
  ++writes_;
  if (write_step_ == 0) pending_.r = v;
  if (write_step_ == 1) pending_.g = v;
  if (write_step_ == 2) pending_.b = v;
  if (++write_step_ == 3) {
    table_[write_index_] = pending_;
    write_index_ = static_cast<uint8_t>(write_index_ + 1);
    write_step_ = 0;
  }
}

uint8_t VgaDac::read_data() {
  const Rgb6& e = table_[read_index_];
  const uint8_t v = read_step_ == 0 ? e.r : read_step_ == 1 ? e.g : e.b;
  if (++read_step_ == 3) {
    read_index_ = static_cast<uint8_t>(read_index_ + 1);
    read_step_ = 0;
  }
  return v;
}

// Bypasses the port sequence, leaving its index, step and pending_ as they were; components above
// 63 lose their high bits, so 7Fh becomes 3Fh.
void VgaDac::set_entry(uint8_t index, Rgb6 colour) {
  ++writes_;
  table_[index] = {static_cast<uint8_t>(colour.r & 63), static_cast<uint8_t>(colour.g & 63),
                   static_cast<uint8_t>(colour.b & 63)};
}

void VgaDac::load(const DacTable& table) {
  for (int i = 0; i < 256; ++i) set_entry(static_cast<uint8_t>(i), table[static_cast<std::size_t>(i)]);
}

}  // namespace pc
