// The procedure stack: one byte arena in the block start-up took from the
// protected-mode host, [stack_base, stack_limit]. Arrays, records and
// working storage are taken from its top; references are 32-bit flat
// addresses. The top always stays below stack_limit.
//
//   rt_alloc_array   header slot, outermost block, sub-trees depth-first
//   rt_alloc_bytes   n bytes, top rounded up to 4
//   DOS memory       DPMI 0100h/0101h first, DOS 48h/49h second
#include <cstdint>
#include <cstring>
#include <initializer_list>

#include "platform/bit_cast.h"
#include "platform/machine.h"
#include "rtlib/core_internal.h"
#include "rtlib/rt.h"
#include "rtlib/rt_internal.h"
#include "rtlib/state.h"

namespace rt_internal {
namespace {

constexpr int32_t kErrorMemory = 2;
constexpr int32_t kErrorIntrinsic = 5;
constexpr uint32_t kRealHighHalf = 0x3FF00000u;  // an 8-byte slot reads as a real in [1, 2)

ProcedureStack& stack() {
  return state().stack;
}

uint64_t round_up4(uint64_t v) {
  return (v + 3) & ~uint64_t{3};
}

// A request fits when its new top stays below stack_limit.
bool fits(uint64_t new_top) {
  return stack().usable && new_top < stack().limit;
}

void store_reference(Address slot, Address target, uint32_t slot_width) {
  memory().write32(slot, target);
  if (slot_width == 8) memory().write32(slot + 4, kRealHighHalf);
}

struct ArrayShape {
  const int32_t* counts;
  size_t dimensions;
  uint32_t element_width;    // slots of the last level
  uint32_t reference_width;  // slots of the levels above
  uint32_t width(size_t level) const { return level + 1 == dimensions ? element_width : reference_width; }
};

// Bytes the whole tree takes, saturated far above any memory size.
uint64_t tree_bytes(const ArrayShape& shape) {
  constexpr uint64_t kHuge = uint64_t{1} << 40;
  uint64_t blocks = 1, total = 0;
  for (size_t level = 0; level < shape.dimensions; ++level) {
    const auto count = static_cast<uint64_t>(shape.counts[level]);
    if (count != 0 && blocks > kHuge / count) return kHuge;  // tested before it can wrap
    blocks *= count;
    total += blocks * shape.width(level);
    if (total > kHuge) return kHuge;
  }
  return total;
}

// One block at the top, its address stored in the parent slot, then its
// sub-trees in slot order.
void build_level(const ArrayShape& shape, size_t level, Address parent_slot, uint32_t parent_width) {
  const Address block = stack().top;
  const uint32_t w = shape.width(level);
  const auto count = static_cast<uint32_t>(shape.counts[level]);
  stack().top = block + count * w;  // the whole tree was checked to fit
  store_reference(parent_slot, block, parent_width);
  if (level + 1 == shape.dimensions) return;
  for (uint32_t i = 0; i < count; ++i) build_level(shape, level + 1, block + i * w, w);
}

// 4-byte accesses that never wrap round the top of the address space: the
// bytes above it read FFh and are not stored.
uint32_t read_word32(Address address) {
  if (address <= 0xFFFFFFFCu) return memory().read32(address);
  uint32_t v = 0xFFFFFFFFu;
  for (uint32_t i = 0; address + i >= address && i < 4; ++i)
    v = (v & ~(0xFFu << (8 * i))) | (uint32_t{memory().read8(address + i)} << (8 * i));
  return v;
}

void write_word32(Address address, uint32_t value) {
  if (address <= 0xFFFFFFFCu) return memory().write32(address, value);
  for (uint32_t i = 0; address + i >= address && i < 4; ++i)
    memory().write8(address + i, static_cast<uint8_t>(value >> (8 * i)));
}

Address out_of_memory() {
  rt_raise_error(kErrorMemory);
  return 0;
}

pc::Regs32 host_request(uint16_t function) {
  pc::Regs32 r;
  r.eax = function;
  return r;
}

}  // namespace

void set_procedure_stack(Address base, Address limit) {
  stack().base = base;
  stack().limit = limit;
  stack().top = base;
  stack().usable = limit > base;
}

void reset_procedure_stack() {
  stack().top = stack().base;
}
Address stack_base() {
  return stack().base;
}
Address stack_limit() {
  return stack().limit;
}
void reset_dos_blocks() {
  state().dos_blocks.clear();
}

}  // namespace rt_internal

Address rt_alloc_array(int32_t element_size, std::initializer_list<int32_t> counts) {
  using namespace rt_internal;
  // Elements of 1 and 8 bytes get slots of their size, any other size a
  // 4-byte slot: a size that a 4-byte slot cannot hold is not supported.
  if (counts.size() == 0 || element_size <= 0 || (element_size > 4 && element_size != 8)) {
    rt_raise_error(kErrorIntrinsic);
    return 0;
  }
  for (int32_t c : counts)
    if (c < 0) return out_of_memory();
  const auto e = static_cast<uint32_t>(element_size);
  const ArrayShape shape{counts.begin(), counts.size(), e == 1 || e == 8 ? e : 4u, e == 8 ? 8u : 4u};
  const uint32_t header = static_cast<uint32_t>(round_up4(e));
  const uint64_t end = round_up4(uint64_t{stack().top} + header + tree_bytes(shape));
  if (!fits(end)) return out_of_memory();
  const Address header_slot = stack().top;
  stack().top += header;
  const Address outermost = stack().top;
  build_level(shape, 0, header_slot, header);
  stack().top = static_cast<Address>(end);
  return outermost;
}

Address rt_alloc_bytes(int32_t n) {
  using namespace rt_internal;
  if (n < 0) return out_of_memory();
  const uint64_t end = round_up4(uint64_t{stack().top} + static_cast<uint32_t>(n));
  if (!fits(end)) return out_of_memory();
  const Address result = stack().top;
  stack().top = static_cast<Address>(end);
  return result;
}

int32_t rt_free_space() {
  using namespace rt_internal;
  if (!stack().usable) return 0;
  const uint32_t free = stack().limit - stack().top;
  return free > 0x7FFFFFFFu ? 0x7FFFFFFF : static_cast<int32_t>(free);
}

Address rt_get_top() {
  return rt_internal::stack().top;
}

void rt_set_top(Address top) {
  using namespace rt_internal;
  if (top >= stack().base && top <= stack().limit) stack().top = top;
}

double rt_reserve_reals(int32_t n) {
  using namespace rt_internal;
  // 8 x n must not wrap: such a request can never fit anyway.
  const Address block = n < 0 || n > 0x0FFFFFFF ? out_of_memory() : rt_alloc_bytes(n * 8);
  return pc::bit_cast<double>(uint64_t{kRealHighHalf} << 32 | block);
}

int32_t rt_dos_alloc(int32_t paragraphs) {
  using namespace rt_internal;
  // More than 65535 paragraphs cannot be asked for; FFFFh is refused anyway.
  const uint16_t size =
      paragraphs < 0 || paragraphs > 0xFFFF ? uint16_t{0xFFFF} : static_cast<uint16_t>(paragraphs);
  pc::Regs32 host = host_request(0x0100);
  host.ebx = size;
  machine().host_call(host);
  if (!host.carry()) {
    const auto segment = static_cast<uint16_t>(host.eax);
    state().dos_blocks.push_back({segment, static_cast<uint16_t>(host.edx)});
    return segment;
  }
  pc::Regs dos;
  dos.ax = 0x4800;
  dos.bx = size;
  dos_call(dos);
  if (!dos.carry()) return dos.ax;
  RegisterBlock* regs = rt_register_block();
  regs->ax = dos.ax;
  regs->bx = dos.bx;
  regs->error_code = dos.ax;
  rt_raise_error(kErrorMemory);
  return 0;
}

void rt_dos_free(int32_t segment) {
  using namespace rt_internal;
  const auto seg = static_cast<uint16_t>(static_cast<uint32_t>(segment) & 0xFFFFu);
  for (auto it = state().dos_blocks.begin(); it != state().dos_blocks.end(); ++it) {
    if (it->segment != seg) continue;
    pc::Regs32 host = host_request(0x0101);
    host.edx = it->selector;
    machine().host_call(host);
    if (host.carry()) {
      rt_register_block()->error_code = static_cast<int32_t>(host.eax & 0xFFFFu);
      rt_raise_error(kErrorMemory);
      return;
    }
    state().dos_blocks.erase(it);
    return;
  }
  pc::Regs dos;
  dos.ax = 0x4900;
  dos.es = seg;
  dos_call(dos);
  if (dos.carry()) {
    rt_register_block()->error_code = dos.ax;
    rt_raise_error(kErrorMemory);
  }
}

pc::Memory& rt_memory() {
  return rt_internal::machine().memory();
}

uint8_t* rt_host_bytes(Address address, uint32_t length) {
  return rt_internal::machine().memory().span(address, length);
}

Address rt_load_ref(Address slot) {
  return rt_internal::read_word32(slot);
}

int32_t rt_peek_int(Address address) {
  return static_cast<int32_t>(rt_internal::read_word32(address));
}

void rt_poke_int(Address address, int32_t value) {
  rt_internal::write_word32(address, static_cast<uint32_t>(value));
}

double rt_peek_real(Address address) {
  using namespace rt_internal;
  const uint32_t high = address > 0xFFFFFFFBu ? 0xFFFFFFFFu : read_word32(address + 4);
  return pc::bit_cast<double>(uint64_t{read_word32(address)} | uint64_t{high} << 32);
}

void rt_poke_real(Address address, double value) {
  using namespace rt_internal;
  const auto bits = pc::bit_cast<uint64_t>(value);
  write_word32(address, static_cast<uint32_t>(bits));
  if (address <= 0xFFFFFFFBu) write_word32(address + 4, static_cast<uint32_t>(bits >> 32));
}
