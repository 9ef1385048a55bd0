/*
 * Turns a CPU byte into writes to up to four bit planes, mixing it with the latches. Changing a
 * register other than the bit mask marks the plan stale, and the next write rebuilds it in
 * write_planned, which then picks a path. Fixed data for all planes goes back to the inline write,
 * other write mode 0 work handles four byte lanes in one word, and the remaining modes go plane by
 * plane through write_reference.
 */
#include "platform/vga_gfx.h"

namespace pc {

namespace {
constexpr int kSetReset = 0, kEnableSetReset = 1, kColourCompare = 2, kDataRotate = 3,
              kMode = 5, kDontCare = 7, kBitMask = 8;

// Bits leaving on the right return on the left: 81h by 1 gives C0h.
uint8_t rotate_right(uint8_t v, unsigned count) {
  count &= 7;
  if (count == 0) return v;
  return static_cast<uint8_t>((v >> count) | (v << (8 - count)));
}

uint8_t all_or_none(bool on) {
  return on ? 0xFF : 0x00;
}
}  // namespace

void VgaGfx::reset() {
  gc_.fill(0);
  seq_.fill(0);
  gc_[kBitMask] = 0xFF;
  gc_[kDontCare] = 0x0F;
  gc_[6] = 0x05;
  seq_[2] = 0x0F;
  seq_[4] = 0x06;
  latch_.fill(0);
  // The registers were set directly here, so a plan made from the old ones must not survive.
  mark_plan_stale();
}

void VgaGfx::refresh_plan() {
  uint8_t from_set_reset[4], set_reset[4];
  for (size_t k = 0; k < 4; ++k) {
    from_set_reset[k] = all_or_none((gc_[kEnableSetReset] >> k & 1) != 0);
    // Zero for planes that are not enabled, so the CPU byte can later be ORed into those lanes.
    set_reset[k] = static_cast<uint8_t>(from_set_reset[k] & all_or_none((gc_[kSetReset] >> k & 1) != 0));
  }
  Plan plan;
  plan.mode0 = (gc_[kMode] & 3) == 0;
  plan.rotate = static_cast<uint8_t>(gc_[kDataRotate] & 7);
  plan.function = static_cast<uint8_t>((gc_[kDataRotate] >> 3) & 3);
  plan.map_mask = map_mask();
  // Copied as bytes so that lane k stays byte k in memory on either byte order.
  std::memcpy(&plan.from_set_reset, from_set_reset, 4);
  std::memcpy(&plan.set_reset, set_reset, 4);
  plan.all_set_reset = plan.from_set_reset == 0xFFFFFFFFu;
  // Fixed data lanes: FFh replaces to FFh, ANDs to the latch, ORs to FFh and
  // XORs to the latch's complement; 00h gives 00h, 00h, the latch, the latch.
  const uint32_t ones = plan.set_reset;
  // Under OR, a lane of FFh gets keep 00h and flip FFh, giving FFh for any latch; a lane of 00h
  // gets FFh and 00h, giving the latch.
  switch (plan.function) {
    case 1: plan.keep = ones; plan.flip = 0; break;
    case 2: plan.keep = ~ones; plan.flip = ones; break;
    case 3: plan.keep = 0xFFFFFFFFu; plan.flip = ones; break;
    default: plan.keep = 0; plan.flip = ones; break;
  }
  plan_ = plan;
  plan_stale_ = false;
  // Needs the full map mask because the inline write stores to all four planes without testing it.
  fixed_all_ = plan.mode0 && plan.all_set_reset && plan.map_mask == 0x0F;
}

void VgaGfx::write_planned(Planes& planes, uint32_t offset, uint8_t value) {
  if (plan_stale_) refresh_plan();
  // Cannot recurse further: with fixed_all_ set, write finishes the job itself.
  if (fixed_all_) return write(planes, offset, value);
  if (!plan_.mode0) return write_reference(planes, offset, value);
  offset %= kPlaneBytes;
  // The multiplication copies the byte into each lane: 0Fh becomes 0F0F0F0Fh.
  const uint32_t mask = gc_[8] * 0x01010101u;
  uint32_t data = plan_.set_reset;
  if (plan_.from_set_reset != 0xFFFFFFFFu) {  // some planes take the CPU byte
    const unsigned count = plan_.rotate;
    const auto rotated = static_cast<uint8_t>(count == 0 ? value : (value >> count) | (value << (8 - count)));
    data |= rotated * 0x01010101u & ~plan_.from_set_reset;
  }
  uint32_t latch;
  std::memcpy(&latch, latch_.data(), 4);
  uint32_t result = data;
  switch (plan_.function) {
    case 1: result = data & latch; break;
    case 2: result = data | latch; break;
    case 3: result = data ^ latch; break;
    default: break;
  }
  // With mask F0h, result AAh and latch 55h a lane becomes A5h.
  const uint32_t merged = (result & mask) | (latch & ~mask);
  uint8_t lanes[4];
  std::memcpy(lanes, &merged, 4);
  for (size_t k = 0; k < 4; ++k)
    if ((plan_.map_mask >> k & 1) != 0) planes[k][offset] = lanes[k];
}

uint8_t VgaGfx::read_gc_data() const {
  return gc_index_ < gc_.size() ? gc_[gc_index_] : 0xFF;
}

uint8_t VgaGfx::read_seq_data() const {
  return seq_index_ < seq_.size() ? seq_[seq_index_] : 0xFF;
}

// Read mode 1: a bit is set where every plane that takes part matches.
uint8_t VgaGfx::compare_latches() const {
  // Stays FFh if no plane takes part.
  uint8_t match = 0xFF;
  for (size_t k = 0; k < 4; ++k) {
    if ((gc_[kDontCare] >> k & 1) == 0) continue;
    const uint8_t want = all_or_none((gc_[kColourCompare] >> k & 1) != 0);
    // The XOR marks differing bits: latch F0h with FFh wanted leaves F0h matching.
    match = static_cast<uint8_t>(match & ~(latch_[k] ^ want));
  }
  return match;
}

uint8_t VgaGfx::combine(uint8_t data, uint8_t latch) const {
  switch ((gc_[kDataRotate] >> 3) & 3) {
    case 1:
      return static_cast<uint8_t>(data & latch);
    case 2:
      return static_cast<uint8_t>(data | latch);
    case 3:
      return static_cast<uint8_t>(data ^ latch);
    default:
      return data;
  }
}

void VgaGfx::write_reference(Planes& planes, uint32_t offset, uint8_t value) {
  offset %= kPlaneBytes;
  const unsigned write_mode = gc_[kMode] & 3;
  const uint8_t rotated = rotate_right(value, gc_[kDataRotate] & 7);
  uint8_t mask = gc_[kBitMask];
  // The CPU byte narrows the mask here instead of being data: F0h with 3Ch leaves 30h.
  if (write_mode == 3) mask = static_cast<uint8_t>(mask & rotated);
  for (size_t k = 0; k < 4; ++k) {
    if ((map_mask() >> k & 1) == 0) continue;
    const uint8_t latch = latch_[k];
    // Copies the latch whole; bit mask, function and CPU byte play no part.
    if (write_mode == 1) {
      planes[k][offset] = latch;
      continue;
    }
    uint8_t data = rotated;
    if (write_mode == 0 && (gc_[kEnableSetReset] >> k & 1) != 0)
      data = all_or_none((gc_[kSetReset] >> k & 1) != 0);
    // Bit k of the unrotated byte fills plane k: 05h gives FFh to planes 0 and 2.
    if (write_mode == 2) data = all_or_none((value >> k & 1) != 0);
    // Set/reset applies here whatever the enable bits say.
    if (write_mode == 3) data = all_or_none((gc_[kSetReset] >> k & 1) != 0);
    const uint8_t result = combine(data, latch);
    planes[k][offset] = static_cast<uint8_t>((result & mask) | (latch & ~mask));
  }
}

}  // namespace pc
