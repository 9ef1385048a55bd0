// The procedure stack of the 16-bit build: from stack_base (14A0h) up
// towards stack_limit (FFFFh) in the one data segment; references are
// 16-bit offsets. The top always stays below stack_limit. DOS memory comes
// from DOS itself (48h / 49h).
//
//   rt_alloc_array   variable slot (element size rounded up to even), the
//                    outermost block, sub-arrays depth-first; not rounded
#include <cstdint>
#include <initializer_list>

#include "platform/machine.h"
#include "rtlib16/internal.h"
#include "rtlib16/rt16.h"
#include "rtlib16/state.h"

namespace rt16::internal {
namespace {

uint16_t& top() {
  return state().top;
}

// A new top that stays inside the segment and below stack_limit.
bool fits(uint32_t new_top) {
  return new_top < kStackLimit;
}

Offset out_of_memory() {
  rt_raise_error(kErrorMemory);
  return 0;
}

struct ArrayShape {
  const Int* counts;
  size_t dimensions;
  uint32_t element_bytes;    // per element at the last level
  uint32_t reference_bytes;  // per entry of the levels above
  uint32_t width(size_t level) const { return level + 1 == dimensions ? element_bytes : reference_bytes; }
};

// Bytes the whole tree takes, saturated above the segment's size.
uint32_t tree_bytes(const ArrayShape& shape) {
  constexpr uint64_t kHuge = uint64_t{1} << 20;
  uint64_t blocks = 1, total = 0;
  for (size_t level = 0; level < shape.dimensions; ++level) {
    blocks *= static_cast<uint64_t>(shape.counts[level]);
    if (blocks > kHuge) return static_cast<uint32_t>(kHuge);
    total += blocks * shape.width(level);
    if (total > kHuge) return static_cast<uint32_t>(kHuge);
  }
  return static_cast<uint32_t>(total);
}

void build_level(const ArrayShape& shape, size_t level, uint16_t parent_slot) {
  const uint16_t block = top();
  const uint32_t w = shape.width(level);
  const auto count = static_cast<uint32_t>(shape.counts[level]);
  top() = static_cast<uint16_t>(block + count * w);  // the whole tree was checked to fit
  memory().write16(data_address(parent_slot), block);
  if (level + 1 == shape.dimensions) return;
  for (uint32_t i = 0; i < count; ++i) build_level(shape, level + 1, static_cast<uint16_t>(block + i * w));
}

uint32_t segment_address(uint16_t segment, uint16_t offset) {
  return pc::linear(segment, offset);
}

}  // namespace

void reset_procedure_stack() {
  top() = kStackBase;
}

}  // namespace rt16::internal

namespace rt16 {

using namespace internal;

Offset rt_alloc_array(Int element_size, std::initializer_list<Int> counts) {
  // Elements of 1, 2 and 8 bytes; a size no slot holds is not supported.
  if (counts.size() == 0 || (element_size != 1 && element_size != 2 && element_size != 8)) {
    rt_raise_error(kErrorIntrinsic);
    return 0;
  }
  for (Int c : counts)
    if (c < 0) return out_of_memory();
  const auto e = static_cast<uint32_t>(element_size);
  const ArrayShape shape{counts.begin(), counts.size(), e, e == 8 ? 8u : 2u};
  const uint32_t slot_bytes = (e + 1) & ~1u;
  if (!fits(uint32_t{top()} + slot_bytes + tree_bytes(shape))) return out_of_memory();
  const uint16_t slot = top();
  top() = static_cast<uint16_t>(top() + slot_bytes);
  build_level(shape, 0, slot);
  return slot;
}

Offset rt_alloc_bytes(uint16_t n) {
  if (!fits(uint32_t{top()} + n)) return out_of_memory();
  const uint16_t block = top();
  top() = static_cast<uint16_t>(top() + n);
  return block;
}

uint16_t rt_free_space() {
  return static_cast<uint16_t>(kStackLimit - top());
}

Offset rt_get_top() {
  return top();
}

void rt_set_top(Offset new_top) {
  if (new_top >= kStackBase && new_top < kStackLimit) top() = new_top;
}


namespace {
// Host view of the data-segment word at an offset, or nullptr where its two
// bytes are not side by side in plain RAM (at FFFFh the second wraps to 0).
uint8_t* data_word(Offset address) {
  return address == 0xFFFF ? nullptr : memory().span(data_address(address), 2);
}
}  // namespace

Offset rt_load_ref(Offset slot) {
  if (const uint8_t* p = data_word(slot)) return static_cast<Offset>(p[0] | (p[1] << 8));
  return memory().read16(data_address(slot));
}

// Words at FFFFh would reach past the segment: their second byte wraps to 0.
Int rt_peek_int(Offset address) {
  if (const uint8_t* p = data_word(address)) return static_cast<Int>(p[0] | (p[1] << 8));
  const uint16_t low = memory().read8(data_address(address));
  const uint16_t high = memory().read8(data_address(static_cast<uint16_t>(address + 1)));
  return static_cast<Int>(low | (high << 8));
}

void rt_poke_int(Offset address, Int value) {
  const auto v = static_cast<uint16_t>(value);
  if (uint8_t* p = data_word(address)) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
    return;
  }
  memory().write8(data_address(address), static_cast<uint8_t>(v));
  memory().write8(data_address(static_cast<uint16_t>(address + 1)), static_cast<uint8_t>(v >> 8));
}

uint8_t rt_peek_byte(Offset address) {
  return memory().read8(data_address(address));
}

void rt_poke_byte(Offset address, uint8_t value) {
  memory().write8(data_address(address), value);
}

Real rt_peek_real(Offset address) {
  uint64_t bits = 0;
  for (uint32_t i = 0; i < 8; ++i)
    bits |= uint64_t{memory().read8(data_address(static_cast<uint16_t>(address + i)))} << (8 * i);
  return Real{bits};
}

void rt_poke_real(Offset address, Real value) {
  for (uint32_t i = 0; i < 8; ++i)
    memory().write8(data_address(static_cast<uint16_t>(address + i)), static_cast<uint8_t>(value.bits >> (8 * i)));
}

Offset rt_element_2d(Offset array_slot, Int i, Int j) {
  const Offset vector = rt_load_ref(array_slot);
  const Offset row = rt_load_ref(static_cast<Offset>(vector + 2 * i));
  return static_cast<Offset>(row + 2 * j);
}

uint8_t rt_peek(uint16_t segment, uint16_t offset) {
  return memory().read8(segment_address(segment, offset));
}

void rt_poke(uint8_t value, uint16_t segment, uint16_t offset) {
  memory().write8(segment_address(segment, offset), value);
}

// Overlapping copies keep the source: backwards when the destination lies above.
void rt_move(uint16_t count, uint16_t source_segment, uint16_t source_offset, uint16_t dest_segment,
             uint16_t dest_offset) {
  const uint32_t from = segment_address(source_segment, source_offset);
  const uint32_t to = segment_address(dest_segment, dest_offset);
  pc::Memory& mem = memory();
  if (to > from) {
    for (uint32_t i = count; i-- > 0;) mem.write8(to + i, mem.read8(from + i));
  } else {
    for (uint32_t i = 0; i < count; ++i) mem.write8(to + i, mem.read8(from + i));
  }
}

uint16_t rt_data_segment() {
  return kDataSegment;
}

Int rt_dos_alloc(uint16_t paragraphs) {
  pc::Regs r;
  r.ax = 0x4800;
  r.bx = paragraphs;
  dos_call(r);
  if (r.carry()) {
    rt_register_block()->error_code = static_cast<Int>(r.ax);
    return 0;
  }
  return static_cast<Int>(r.ax);
}

void rt_dos_free(uint16_t segment) {
  pc::Regs r;
  r.ax = 0x4900;
  r.es = segment;
  dos_call(r);
  if (r.carry()) rt_register_block()->error_code = static_cast<Int>(r.ax);
}

}  // namespace rt16
