/*
 * Answers protected-mode host calls: the function number is in AX, and results go back into the
 * same registers, with carry telling success from failure. Extended memory is handed out purely by
 * bookkeeping: a list of page-sized blocks in address order, where the free space is whatever lies
 * between them. The allocator, the resize and the memory report all read that one list, so its
 * order must hold. DOS memory requests are passed on to DosMemory, and simulated interrupts go
 * back through the machine with a register set copied from and to a record in memory.
 */
#include "platform/dpmi.h"

#include <algorithm>

#include "platform/bios_data_area.h"

namespace pc {

namespace {

constexpr uint16_t kUnsupported = 0x8001;
constexpr uint16_t kNoMemory = 0x8013;
constexpr uint16_t kInvalidValue = 0x8021;
constexpr uint16_t kInvalidHandle = 0x8023;
constexpr uint32_t kCallRecordBytes = 0x32;
constexpr uint16_t kHostCodeSelector = 0x0008;

// These setters replace the low 16 bits and keep the high half, so a 16-bit result does not
// disturb the rest of the caller's register.
void set_ax(Regs32& r, uint16_t v) { r.eax = (r.eax & 0xFFFF0000u) | v; }
void set_bx(Regs32& r, uint16_t v) { r.ebx = (r.ebx & 0xFFFF0000u) | v; }
void set_cx(Regs32& r, uint16_t v) { r.ecx = (r.ecx & 0xFFFF0000u) | v; }
void set_dx(Regs32& r, uint16_t v) { r.edx = (r.edx & 0xFFFF0000u) | v; }
void set_si(Regs32& r, uint16_t v) { r.esi = (r.esi & 0xFFFF0000u) | v; }
void set_di(Regs32& r, uint16_t v) { r.edi = (r.edi & 0xFFFF0000u) | v; }
uint16_t lo(uint32_t v) { return static_cast<uint16_t>(v); }
uint8_t bl(const Regs32& r) { return static_cast<uint8_t>(r.ebx); }
// Joins two 16-bit halves and drops whatever the registers hold above them: 0x0001 and 0x8000 give
// 0x18000.
uint32_t pair(uint32_t high, uint32_t low) { return (lo(high) << 16) | lo(low); }

void fail(Regs32& r, uint16_t code) {
  set_ax(r, code);
  r.set_carry(true);
}
void ok(Regs32& r) { r.set_carry(false); }

// Rounds up to whole pages: 5000 bytes become 8192. The sum is made in 64 bits, and a result past
// 32 bits becomes 0, as does a request for 0 bytes, so callers reject both with one test.
uint32_t round_to_pages(uint32_t bytes) {
  const uint64_t rounded = (static_cast<uint64_t>(bytes) + kDpmiPageBytes - 1) / kDpmiPageBytes * kDpmiPageBytes;
  return rounded > 0xFFFFFFFFu ? 0 : static_cast<uint32_t>(rounded);
}

// Offsets in the real-mode call record.
enum CallRecord : uint32_t {
  kEdi = 0x00, kEsi = 0x04, kEbp = 0x08, kEbx = 0x10, kEdx = 0x14, kEcx = 0x18, kEax = 0x1C,
  kFlags = 0x20, kEs = 0x22, kDs = 0x24,
};

}  // namespace

Dpmi::Dpmi(Machine& machine, DosMemory& dos_memory) : machine_(machine), dos_memory_(dos_memory) {
  // Gives every vector a distinct starting value to read back: number 0x21 gets offset 0x1108. The
  // last one is 0x17F8, below the exception handlers, which start at 0x2000.
  for (uint32_t n = 0; n < vectors_.size(); ++n) vectors_[n] = {kHostCodeSelector, 0x1000 + n * 8};
  for (uint32_t n = 0; n < exception_handlers_.size(); ++n) exception_handlers_[n] = {kHostCodeSelector, 0x2000 + n * 8};
  machine_.serve_host_calls([this](Regs32& regs) { serve(regs); });
}

// With less memory than kExtendedBase the end equals the base, so the subtractions that use it
// give 0 instead of wrapping around.
uint32_t Dpmi::extended_end() const { return std::max(machine_.memory().size(), kExtendedBase); }

// Measures the gap before each block and then the one after the last. It relies on blocks_ being
// sorted and free of overlaps; otherwise the unsigned subtraction would wrap to a huge size.
uint32_t Dpmi::largest_gap() const {
  uint32_t best = 0;
  uint32_t start = kExtendedBase;
  for (const Block& b : blocks_) {
    best = std::max(best, b.address - start);
    start = b.address + b.bytes;
  }
  best = std::max(best, extended_end() - start);
  return best / kDpmiPageBytes * kDpmiPageBytes;
}

// Adds up all the free space, which may be split over several gaps, so one allocation of this size
// can still fail; largest_gap gives the size that fits in one piece.
uint32_t Dpmi::free_bytes() const {
  uint32_t used = 0;
  for (const Block& b : blocks_) used += b.bytes;
  return (extended_end() - kExtendedBase - used) / kDpmiPageBytes * kDpmiPageBytes;
}

std::vector<Dpmi::Block>::iterator Dpmi::find(uint32_t handle) {
  return std::find_if(blocks_.begin(), blocks_.end(), [&](const Block& b) { return b.handle == handle; });
}

void Dpmi::serve(Regs32& regs) {
  const uint8_t number = bl(regs);
  switch (lo(regs.eax)) {
    case 0x0100: return dos_allocate(regs);
    case 0x0101: return dos_free(regs);
    case 0x0102: return dos_resize(regs);
    case 0x0200: {
      const bda::FarPointer v = bda::get_vector(machine_.memory(), number);
      set_cx(regs, v.segment);
      set_dx(regs, v.offset);
      return ok(regs);
    }
    case 0x0201:
      bda::set_vector(machine_.memory(), number, {lo(regs.ecx), lo(regs.edx)});
      return ok(regs);
    case 0x0202:
    case 0x0204: {
      const bool exception = lo(regs.eax) == 0x0202;
      // BL can reach 255 but there are only 32 exception handlers, so the number is checked here.
      // The 256 interrupt vectors cover every value of BL and need no check.
      if (exception && number >= exception_handlers_.size()) return fail(regs, kInvalidValue);
      const FarVector& v = exception ? exception_handlers_[number] : vectors_[number];
      set_cx(regs, v.selector);
      regs.edx = v.offset;
      return ok(regs);
    }
    case 0x0203:
    case 0x0205: {
      const bool exception = lo(regs.eax) == 0x0203;
      if (exception && number >= exception_handlers_.size()) return fail(regs, kInvalidValue);
      (exception ? exception_handlers_[number] : vectors_[number]) = {lo(regs.ecx), regs.edx};
      return ok(regs);
    }
    case 0x0300: return simulate_interrupt(regs);
    case 0x0400:
      set_ax(regs, 0x005A);
      set_bx(regs, 0x0001);
      regs.ecx = (regs.ecx & 0xFFFFFF00u) | 0x03;
      set_dx(regs, 0x0870);
      return ok(regs);
    case 0x0500: return free_memory_info(regs);
    case 0x0501: return allocate(regs);
    case 0x0502: return free(regs);
    case 0x0503: return resize(regs);
    default: return fail(regs, kUnsupported);
  }
}

void Dpmi::simulate_interrupt(Regs32& regs) {
  const uint32_t at = regs.edi;
  Memory& m = machine_.memory();
  // The whole record must lie in memory. Adding in 64 bits matters for an EDI near the top:
  // 0xFFFFFFF0 + 0x32 would wrap to 0x22 in 32 bits and pass.
  if (static_cast<uint64_t>(at) + kCallRecordBytes > m.size()) return fail(regs, kInvalidValue);
  Regs r;
  r.di = m.read16(at + kEdi);
  r.si = m.read16(at + kEsi);
  r.bp = m.read16(at + kEbp);
  r.bx = m.read16(at + kEbx);
  r.dx = m.read16(at + kEdx);
  r.cx = m.read16(at + kEcx);
  r.ax = m.read16(at + kEax);
  r.flags = m.read16(at + kFlags);
  r.es = m.read16(at + kEs);
  r.ds = m.read16(at + kDs);
  machine_.interrupt(bl(regs), r);
  m.write16(at + kEdi, r.di);
  m.write16(at + kEsi, r.si);
  m.write16(at + kEbp, r.bp);
  m.write16(at + kEbx, r.bx);
  m.write16(at + kEdx, r.dx);
  m.write16(at + kEcx, r.cx);
  m.write16(at + kEax, r.ax);
  m.write16(at + kFlags, r.flags);
  m.write16(at + kEs, r.es);
  m.write16(at + kDs, r.ds);
  // Carry here only says that the call was carried out. The interrupt's own result, its carry
  // included, is in the flags word of the record.
  ok(regs);
}

void Dpmi::free_memory_info(Regs32& regs) {
  const uint32_t at = regs.edi;
  Memory& m = machine_.memory();
  if (static_cast<uint64_t>(at) + 0x30 > m.size()) return fail(regs, kInvalidValue);
  const uint32_t total_pages = (extended_end() - kExtendedBase) / kDpmiPageBytes;
  const uint32_t free_pages = free_bytes() / kDpmiPageBytes;
  const uint32_t largest = largest_gap();
  m.write32(at + 0x00, largest);                    // largest free block, bytes
  m.write32(at + 0x04, largest / kDpmiPageBytes);   // largest unlocked allocation, pages
  m.write32(at + 0x08, largest / kDpmiPageBytes);   // largest locked allocation, pages
  m.write32(at + 0x0C, total_pages);                // linear address space, pages
  m.write32(at + 0x10, free_pages);                 // unlocked pages
  m.write32(at + 0x14, free_pages);                 // free pages
  m.write32(at + 0x18, total_pages);                // physical pages
  m.write32(at + 0x1C, free_pages);                 // free linear address space, pages
  m.write32(at + 0x20, 0xFFFFFFFFu);                // paging file: none
  // Fills the remaining three doublewords, at 0x24, 0x28 and 0x2C, so that all 48 bytes are
  // defined.
  for (uint32_t o = 0x24; o < 0x30; o += 4) m.write32(at + o, 0xFFFFFFFFu);
  ok(regs);
}

// Takes the first gap that is large enough, going up from the base. The memory itself is not
// cleared, and a failed request uses up no handle.
void Dpmi::allocate(Regs32& regs) {
  const uint32_t bytes = round_to_pages(pair(regs.ebx, regs.ecx));
  if (bytes == 0) return fail(regs, kInvalidValue);
  uint32_t start = kExtendedBase;
  auto at = blocks_.begin();
  for (;; ++at) {
    const uint32_t gap_end = at == blocks_.end() ? extended_end() : at->address;
    if (gap_end - start >= bytes) break;
    // Tested only after the gap has been tried, so the space behind the last block gets its
    // chance; it also keeps the next line from reading past the end of the list.
    if (at == blocks_.end()) return fail(regs, kNoMemory);
    start = at->address + at->bytes;
  }
  const Block block{next_handle_++, start, bytes};
  // Inserting in front of the block that ends the gap keeps the list in address order. The
  // insertion invalidates at, so the results below are taken from the local copy.
  blocks_.insert(at, block);
  set_bx(regs, static_cast<uint16_t>(block.address >> 16));
  set_cx(regs, static_cast<uint16_t>(block.address));
  set_si(regs, static_cast<uint16_t>(block.handle >> 16));
  set_di(regs, static_cast<uint16_t>(block.handle));
  ok(regs);
}

void Dpmi::free(Regs32& regs) {
  const auto at = find(pair(regs.esi, regs.edi));
  if (at == blocks_.end()) return fail(regs, kInvalidHandle);
  blocks_.erase(at);
  ok(regs);
}

// The block never moves: it can shrink, or grow up to the next block or the end of memory. On
// failure it keeps its old size, and on success its handle stays the same.
void Dpmi::resize(Regs32& regs) {
  const auto at = find(pair(regs.esi, regs.edi));
  if (at == blocks_.end()) return fail(regs, kInvalidHandle);
  const uint32_t bytes = round_to_pages(pair(regs.ebx, regs.ecx));
  if (bytes == 0) return fail(regs, kInvalidValue);
  // Room is counted from the block's own start, so it includes the bytes already held. A block of
  // 0x2000 with a free gap of 0x1000 behind it can grow to 0x3000.
  const uint32_t room = (at + 1 == blocks_.end() ? extended_end() : (at + 1)->address) - at->address;
  if (bytes > room) return fail(regs, kNoMemory);
  at->bytes = bytes;
  set_bx(regs, static_cast<uint16_t>(at->address >> 16));
  set_cx(regs, static_cast<uint16_t>(at->address));
  ok(regs);
}

void Dpmi::dos_allocate(Regs32& regs) {
  if (const std::optional<uint16_t> segment = dos_memory_.allocate(lo(regs.ebx))) {
    set_ax(regs, *segment);
    // DX repeats the segment because dos_free and dos_resize expect it there.
    set_dx(regs, *segment);
    return ok(regs);
  }
  set_bx(regs, dos_memory_.largest_free());
  fail(regs, 0x0008);
}

void Dpmi::dos_free(Regs32& regs) {
  if (!dos_memory_.free(lo(regs.edx))) return fail(regs, 0x0009);
  ok(regs);
}

void Dpmi::dos_resize(Regs32& regs) {
  const uint16_t segment = lo(regs.edx);
  // Checked first, so that an unknown segment is reported as error 9, and error 8 is left to mean
  // a lack of room, with BX giving the largest size this block could have.
  if (!dos_memory_.owns(segment)) return fail(regs, 0x0009);
  if (!dos_memory_.resize(segment, lo(regs.ebx))) {
    set_bx(regs, dos_memory_.largest_for(segment));
    return fail(regs, 0x0008);
  }
  ok(regs);
}

}  // namespace pc
