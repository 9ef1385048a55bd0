/*
 * Routes the emulated PC's memory accesses, port accesses and interrupts to whatever serves them.
 * Memory looks up a page table to choose between plain RAM and a MemoryWindow, and falls back to
 * searching the mappings, or to smaller accesses, where a page has no single owner. PortBus keeps
 * one handler entry per port. Machine runs an interrupt by the vector in emulated memory if code
 * was placed at that address, and otherwise by the service registered for its number.
 */
#include "platform/machine.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "platform/host_interface.h"

namespace pc {

// The wider accesses are put together from read8 and write8, low byte first, so 1234h written at
// address a leaves 34h at a and 12h at a + 1.
uint16_t MemoryWindow::read16(uint32_t address) {
  return static_cast<uint16_t>(read8(address) | (read8(address + 1) << 8));
}
void MemoryWindow::write16(uint32_t address, uint16_t value) {
  write8(address, static_cast<uint8_t>(value));
  write8(address + 1, static_cast<uint8_t>(value >> 8));
}
uint32_t MemoryWindow::read32(uint32_t address) {
  return static_cast<uint32_t>(read16(address)) | (static_cast<uint32_t>(read16(address + 2)) << 16);
}
void MemoryWindow::write32(uint32_t address, uint32_t value) {
  write16(address, static_cast<uint16_t>(value));
  write16(address + 2, static_cast<uint16_t>(value >> 16));
}

// Goes through read8 in rising address order, so the window sees each byte as a separate access.
void MemoryWindow::read_block(uint32_t address, uint8_t* out, uint32_t n) {
  for (uint32_t i = 0; i < n; ++i) out[i] = read8(address + i);
}
void MemoryWindow::write_block(uint32_t address, const uint8_t* in, uint32_t n) {
  for (uint32_t i = 0; i < n; ++i) write8(address + i, in[i]);
}

Memory::Memory(uint32_t size_bytes) : ram_(size_bytes) {}

// The slow search, needed where the page table has no single answer. If mappings overlap, the one
// added first wins.
MemoryWindow* Memory::window_at(uint32_t address) const {
  if (address >= kRealModeBytes) return nullptr;
  for (const Mapping& m : windows_)
    if (address >= m.first && address <= m.last) return m.window;
  return nullptr;
}

// Tells whether an access lies partly inside and partly outside a window. With a window at
// A0000h..AFFFFh, 2 bytes at 9FFFFh touch it without being inside, so the access must be split.
// length must be at least 1.
bool Memory::straddles_window(uint32_t address, uint32_t length) const {
  if (address >= kRealModeBytes) return false;
  const uint64_t last = static_cast<uint64_t>(address) + length - 1;
  for (const Mapping& m : windows_) {
    const bool touches = address <= m.last && last >= m.first;
    const bool inside = address >= m.first && last <= m.last;
    if (touches && !inside) return true;
  }
  return false;
}

// Derives the page table from windows_, so it has to run after each change to that list. A page
// gets a window only if exactly one mapping touches it and covers it whole; partial cover or
// several mappings make it mixed.
void Memory::rebuild_pages() {
  for (uint32_t p = 0; p < pages_.size(); ++p) {
    const uint32_t first = p * kPageBytes, last = first + kPageBytes - 1;
    Page page;
    int touching = 0;
    for (const Mapping& m : windows_) {
      if (m.first > last || m.last < first) continue;
      ++touching;
      page.window = m.window;
      page.mixed = m.first > first || m.last < last;
    }
    if (touching > 1 || page.mixed) page = Page{nullptr, true};
    pages_[p] = page;
  }
}

// False means that the page table cannot decide, not that there is no window; callers then search
// the mappings. True with a null window means no window is involved, but the caller must still
// check the RAM size.
bool Memory::single_owner(uint32_t address, uint32_t length, MemoryWindow*& window) const {
  window = nullptr;
  if (address >= kRealModeBytes) return true;  // no window above the first MiB
  const Page& page = pages_[address / kPageBytes];
  // The second test refuses an access that runs over the page end, such as 2 bytes at the last
  // byte of a page, because the next page may have another owner.
  if (page.mixed || address % kPageBytes > kPageBytes - length) return false;
  window = page.window;
  return true;
}

// Returns how many of the n bytes from address on belong to the same owner, so that block copies
// can go in large pieces. 0 means that the first page is mixed and the caller must go on byte by
// byte.
uint32_t Memory::run_with_one_owner(uint32_t address, uint32_t n, MemoryWindow*& window) const {
  window = nullptr;
  // Needs 64 bits, since from address 0 the distance to the 4 GB wrap is 2^32.
  const uint64_t to_wrap = (uint64_t{1} << 32) - address;
  if (address >= kRealModeBytes) return static_cast<uint32_t>(std::min<uint64_t>(n, to_wrap));
  uint32_t p = address / kPageBytes;
  if (pages_[p].mixed) return 0;
  window = pages_[p].window;
  uint64_t run = kPageBytes - address % kPageBytes;
  while (run < n) {
    if (++p == pages_.size()) {
      // Leaving the table ends a window's run but not a RAM run.
      if (window == nullptr) run = to_wrap;  // plain RAM goes on above the first MiB
      break;
    }
    if (pages_[p].mixed || pages_[p].window != window) break;
    run += kPageBytes;
  }
  // The run grows by whole pages and can pass n, so it is cut back here.
  return static_cast<uint32_t>(std::min<uint64_t>(run, n));
}

// A window hides the RAM beneath it. An address with neither reads as FFh.
uint8_t Memory::read8_routed(uint32_t address) const {
  MemoryWindow* w;
  if (!single_owner(address, 1, w)) w = window_at(address);
  if (w) return w->read8(address);
  return address < ram_.size() ? ram_[address] : 0xFF;
}

// Tries the page table first, then the mappings, and goes by bytes only when the value is split
// between owners or runs past the end of RAM, where missing bytes read as FFh. The direct copy
// uses host byte order, which agrees with the byte path on a little-endian host.
uint16_t Memory::read16(uint32_t address) const {
  if (MemoryWindow* w; single_owner(address, 2, w)) {
    if (w) return w->read16(address);
    if (ram_.size() >= 2 && address <= ram_.size() - 2) {
      uint16_t v;
      std::memcpy(&v, &ram_[address], 2);
      return v;
    }
  }
  if (straddles_window(address, 2)) return static_cast<uint16_t>(read8(address) | (read8(address + 1) << 8));
  if (MemoryWindow* w = window_at(address)) return w->read16(address);
  if (address <= ram_.size() - 2 && ram_.size() >= 2) {
    uint16_t v;
    std::memcpy(&v, &ram_[address], 2);
    return v;
  }
  return static_cast<uint16_t>(read8(address) | (read8(address + 1) << 8));
}

uint32_t Memory::read32(uint32_t address) const {
  if (MemoryWindow* w; single_owner(address, 4, w)) {
    if (w) return w->read32(address);
    if (ram_.size() >= 4 && address <= ram_.size() - 4) {
      uint32_t v;
      std::memcpy(&v, &ram_[address], 4);
      return v;
    }
  }
  if (straddles_window(address, 4))
    return static_cast<uint32_t>(read16(address)) | (static_cast<uint32_t>(read16(address + 2)) << 16);
  if (MemoryWindow* w = window_at(address)) return w->read32(address);
  if (ram_.size() >= 4 && address <= ram_.size() - 4) {
    uint32_t v;
    std::memcpy(&v, &ram_[address], 4);
    return v;
  }
  return static_cast<uint32_t>(read16(address)) | (static_cast<uint32_t>(read16(address + 2)) << 16);
}

// Routes like read8_routed; a write with neither window nor RAM behind it is dropped.
void Memory::write8_routed(uint32_t address, uint8_t value) {
  MemoryWindow* w;
  if (!single_owner(address, 1, w)) w = window_at(address);
  if (w) return w->write8(address, value);
  if (address < ram_.size()) ram_[address] = value;
}

void Memory::write16(uint32_t address, uint16_t value) {
  if (MemoryWindow* w; single_owner(address, 2, w)) {
    if (w) return w->write16(address, value);
    if (ram_.size() >= 2 && address <= ram_.size() - 2) {
      std::memcpy(&ram_[address], &value, 2);
      return;
    }
  }
  // Split so that each byte reaches its own owner: one part may go to RAM and the other to a
  // window.
  if (straddles_window(address, 2)) {
    write8(address, static_cast<uint8_t>(value));
    write8(address + 1, static_cast<uint8_t>(value >> 8));
    return;
  }
  if (MemoryWindow* w = window_at(address)) return w->write16(address, value);
  if (ram_.size() >= 2 && address <= ram_.size() - 2) {
    std::memcpy(&ram_[address], &value, 2);
    return;
  }
  write8(address, static_cast<uint8_t>(value));
  write8(address + 1, static_cast<uint8_t>(value >> 8));
}

// Keeps the order of tests used by read32, so a value is split at the same places when written and
// when read.
void Memory::write32(uint32_t address, uint32_t value) {
  if (MemoryWindow* w; single_owner(address, 4, w)) {
    if (w) return w->write32(address, value);
    if (ram_.size() >= 4 && address <= ram_.size() - 4) {
      std::memcpy(&ram_[address], &value, 4);
      return;
    }
  }
  if (straddles_window(address, 4)) {
    write16(address, static_cast<uint16_t>(value));
    write16(address + 2, static_cast<uint16_t>(value >> 16));
    return;
  }
  if (MemoryWindow* w = window_at(address)) return w->write32(address, value);
  if (ram_.size() >= 4 && address <= ram_.size() - 4) {
    std::memcpy(&ram_[address], &value, 4);
    return;
  }
  write16(address, static_cast<uint16_t>(value));
  write16(address + 2, static_cast<uint16_t>(value >> 16));
}

// Cuts the range into runs with one owner each and copies every run in one go.
void Memory::read_block(uint32_t address, uint8_t* out, uint32_t n) const {
  while (n > 0) {
    MemoryWindow* w;
    uint32_t run = run_with_one_owner(address, n, w);
    // On a mixed page the owner can change at any byte, so a single byte is routed and the next
    // round looks again.
    if (run == 0) {
      *out = read8(address);
      run = 1;
    } else if (w) {
      w->read_block(address, out, run);
    } else {
      // The part of the run that RAM really holds: with 16 bytes asked for and 6 left before the
      // end, 6 are copied and 10 become FFh.
      const uint64_t present = address < ram_.size() ? std::min<uint64_t>(run, ram_.size() - address) : 0;
      if (present > 0) std::memmove(out, ram_.data() + address, present);
      std::memset(out + present, 0xFF, run - present);  // past the end of memory
    }
    // Wraps to 0 at 4 GB; run_with_one_owner ends a run there, so no single copy crosses the wrap.
    address += run;
    out += run;
    n -= run;
  }
}

void Memory::write_block(uint32_t address, const uint8_t* in, uint32_t n) {
  while (n > 0) {
    MemoryWindow* w;
    uint32_t run = run_with_one_owner(address, n, w);
    if (run == 0) {
      write8(address, *in);
      run = 1;
    } else if (w) {
      w->write_block(address, in, run);
    } else if (address < ram_.size()) {
      std::memmove(ram_.data() + address, in, std::min<uint64_t>(run, ram_.size() - address));
    }  // bytes past the end of memory are dropped
    address += run;
    in += run;
    n -= run;
  }
}

// Direct access to a window's storage, asked for only when one window owns the whole range. RAM, a
// mixed first page, a change of owner or length 0 give null, and the caller has to use the routed
// calls.
uint8_t* Memory::window_bytes(uint32_t address, uint32_t length) {
  MemoryWindow* w;
  if (length == 0 || run_with_one_owner(address, length, w) != length || w == nullptr) return nullptr;
  return w->bytes_at(address, length);
}

// Gives a direct pointer into RAM only if the range lies within it and touches no window, as the
// pointer would bypass the window. end is exclusive while m.last is inclusive, hence the different
// comparisons.
const uint8_t* Memory::span_routed(uint32_t address, uint32_t length) const {
  const uint64_t end = static_cast<uint64_t>(address) + length;
  if (end > ram_.size()) return nullptr;
  if (address >= kRealModeBytes) return ram_.data() + address;  // no window above the first MiB
  for (const Mapping& m : windows_)
    if (address <= m.last && end > m.first) return nullptr;
  return ram_.data() + address;
}

// Both bounds are inclusive. Refusing windows beyond the first MiB is what lets the lookups skip
// the mappings for higher addresses. The raw pointer is kept, so the window must live as long as
// it is mapped.
void Memory::map_window(uint32_t first, uint32_t last, MemoryWindow* window) {
  if (first > last || last >= kRealModeBytes) throw std::invalid_argument("memory window outside the first MiB");
  windows_.push_back({first, last, window});
  rebuild_pages();
}

namespace {
uint8_t read_unclaimed(void*, uint16_t) { return 0xFF; }
void write_unclaimed(void*, uint16_t, uint8_t) {}
}  // namespace

// Each port starts with the two functions above, so no table entry holds a null function.
PortBus::PortBus() : ports_(65536, Port{nullptr, read_unclaimed, write_unclaimed}) {}

// Wraps callable objects for the table of plain function pointers: the lambdas capture nothing and
// get their Handlers back through the device pointer. Each Handlers has its own heap block, so
// that pointer stays valid when handlers_ grows.
void PortBus::claim(uint16_t first, uint16_t last, PortRead read, PortWrite write) {
  handlers_.push_back(std::make_unique<Handlers>(Handlers{std::move(read), std::move(write)}));
  const auto read_handler = [](void* h, uint16_t port) -> uint8_t {
    const auto& handlers = *static_cast<const Handlers*>(h);
    return handlers.read ? handlers.read(port) : 0xFF;
  };
  const auto write_handler = [](void* h, uint16_t port, uint8_t value) {
    const auto& handlers = *static_cast<const Handlers*>(h);
    if (handlers.write) handlers.write(port, value);
  };
  claim_direct(first, last, handlers_.back().get(), read_handler, write_handler);
}

// A later claim replaces an earlier one port by port. device is handed back to the functions as it
// is and must outlive the claim.
void PortBus::claim_direct(uint16_t first, uint16_t last, void* device, PortReadFn read, PortWriteFn write) {
  const Port port{device, read ? read : read_unclaimed, write ? write : write_unclaimed};
  // The counter is wider than a port number, so the loop also ends when last is FFFFh.
  for (uint32_t p = first; p <= last; ++p) ports_[p] = port;
}

uint16_t PortBus::in16(uint16_t port) {
  const uint8_t lo = in8(port);
  const uint8_t hi = in8(static_cast<uint16_t>(port + 1));
  return static_cast<uint16_t>(lo | (hi << 8));
}

// The low byte goes out first, which matters for index and data pairs such as the VGA's: one word
// write selects the register and then sets it. Port FFFFh is followed by port 0.
void PortBus::out16(uint16_t port, uint16_t value) {
  out8(port, static_cast<uint8_t>(value));
  out8(static_cast<uint16_t>(port + 1), static_cast<uint8_t>(value >> 8));
}

// Memory is the first MiB plus the extended part, so 15 MiB extended gives 16 MiB. The sum is made
// in 64 bits and capped below 4 GB before it is narrowed.
Machine::Machine(const MachineConfig& config, Host& host)
    : config_(config),
      host_(host),
      memory_(static_cast<uint32_t>(std::min<uint64_t>(
          static_cast<uint64_t>(kRealModeBytes) + config.extended_memory_bytes, 0xFFFFF000u))) {}

Machine::~Machine() = default;

void Machine::interrupt(uint8_t number, Regs& regs) {
  if (!placed_code_.empty()) {
    // Read anew at each call, so a program that changes the vector takes effect at once. Vectors
    // are 4 bytes each: int 10h has its own at 40h.
    const uint32_t vector = memory_.read32(4u * number);
    for (const PlacedCode& placed : placed_code_) {
      if (placed.far_address != vector) continue;
      const Service code = placed.code;  // the code may place code itself
      return code(regs);
    }
  }
  // Reached when the vector matches no placed code. Without a service the interrupt does nothing
  // and the registers stay unchanged.
  if (services_[number]) services_[number](regs);
}

void Machine::serve(uint8_t number, Service service) { services_[number] = std::move(service); }

// Keeps one entry per far address, so placing code there again replaces the old. Addresses are
// compared as segment and offset: 1000h:0010h and 1001h:0000h count as different although they
// name the same byte.
void Machine::place_code(uint16_t segment, uint16_t offset, Service code) {
  const uint32_t far_address = static_cast<uint32_t>(segment) << 16 | offset;
  for (PlacedCode& placed : placed_code_) {
    if (placed.far_address == far_address) {
      placed.code = std::move(code);
      return;
    }
  }
  placed_code_.push_back({far_address, std::move(code)});
}

void Machine::host_call(Regs32& regs) {
  if (host_service_) {
    host_service_(regs);
  } else {
    // Only AX is replaced and the upper half of EAX stays: 12340400h becomes 12348001h.
    regs.eax = (regs.eax & 0xFFFF0000u) | 0x8001u;  // unsupported function
    regs.set_carry(true);
  }
}

// A later call replaces the earlier service.
void Machine::serve_host_calls(HostService service) { host_service_ = std::move(service); }

void Machine::frame_presented() { host_.frame(*this, FrameKind::Present); }

}  // namespace pc
