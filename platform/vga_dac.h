// VGA DAC: the colour look-up table of 256 entries of 6-bit red, green, blue.
//
//   3C7h write  read index: the next data reads start at this entry
//   3C7h read   DAC state: 00h after a read index was set, 03h after a write index
//   3C8h write  write index: the next data writes start at this entry
//   3C8h read   the current write index
//   3C9h write  data: red, green, blue in turn; after the third value the
//               write index advances (FFh wraps to 00h). Values keep 6 bits.
//   3C9h read   data: red, green, blue of the read entry in turn; the read
//               index advances after the third value.
//   3C6h        pixel mask (stored, read back)
#pragma once

#include <array>
#include <cstdint>

namespace pc {

struct Rgb6 {
  uint8_t r = 0, g = 0, b = 0;  // 0..63
};

using DacTable = std::array<Rgb6, 256>;

class VgaDac {
 public:
  void set_write_index(uint8_t index);
  void set_read_index(uint8_t index);
  uint8_t write_index() const { return write_index_; }
  uint8_t state() const { return reading_ ? 0x00 : 0x03; }
  void write_data(uint8_t value);
  uint8_t read_data();

  uint8_t pixel_mask() const { return pixel_mask_; }
  void set_pixel_mask(uint8_t v) { pixel_mask_ = v; }

  const Rgb6& entry(uint8_t index) const { return table_[index]; }
  void set_entry(uint8_t index, Rgb6 colour);
  void load(const DacTable& table);

  // Moves on at every write to the table (a data write may be the one that
  // completes an entry), so that an unchanged count means unchanged colours.
  uint64_t writes() const { return writes_; }

 private:
  DacTable table_{};
  uint8_t write_index_ = 0, read_index_ = 0;
  uint8_t write_step_ = 0, read_step_ = 0;  // 0 red, 1 green, 2 blue
  Rgb6 pending_{};                          // values written for the current entry
  bool reading_ = false;
  uint8_t pixel_mask_ = 0xFF;
  uint64_t writes_ = 0;
};

}  // namespace pc
