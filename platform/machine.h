// The emulated PC's core: register images, the flat memory, the port bus and
// the interrupt table. Devices (one per file in platform/) register their
// ports, memory windows and interrupt services here; callers (the run-time
// libraries) reach the machine only through this interface.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/zeroed_bytes.h"

namespace pc {

class Host;

// Flags word bits that services report.
constexpr uint16_t kFlagCarry = 0x0001;
constexpr uint16_t kFlagZero = 0x0040;
constexpr uint16_t kFlagInterrupt = 0x0200;

// Register image of a real-mode interrupt call: what goes in and what comes
// back. Only the low 16 bits of each register exist in real mode.
struct Regs {
  uint16_t ax = 0, bx = 0, cx = 0, dx = 0, si = 0, di = 0, bp = 0, ds = 0, es = 0;
  uint16_t flags = kFlagInterrupt;

  uint8_t al() const { return static_cast<uint8_t>(ax); }
  uint8_t ah() const { return static_cast<uint8_t>(ax >> 8); }
  uint8_t bl() const { return static_cast<uint8_t>(bx); }
  uint8_t bh() const { return static_cast<uint8_t>(bx >> 8); }
  uint8_t cl() const { return static_cast<uint8_t>(cx); }
  uint8_t ch() const { return static_cast<uint8_t>(cx >> 8); }
  uint8_t dl() const { return static_cast<uint8_t>(dx); }
  uint8_t dh() const { return static_cast<uint8_t>(dx >> 8); }
  void set_al(uint8_t v) { ax = static_cast<uint16_t>((ax & 0xFF00) | v); }
  void set_ah(uint8_t v) { ax = static_cast<uint16_t>((ax & 0x00FF) | (v << 8)); }
  void set_bl(uint8_t v) { bx = static_cast<uint16_t>((bx & 0xFF00) | v); }
  void set_bh(uint8_t v) { bx = static_cast<uint16_t>((bx & 0x00FF) | (v << 8)); }
  void set_cl(uint8_t v) { cx = static_cast<uint16_t>((cx & 0xFF00) | v); }
  void set_ch(uint8_t v) { cx = static_cast<uint16_t>((cx & 0x00FF) | (v << 8)); }
  void set_dl(uint8_t v) { dx = static_cast<uint16_t>((dx & 0xFF00) | v); }
  void set_dh(uint8_t v) { dx = static_cast<uint16_t>((dx & 0x00FF) | (v << 8)); }

  bool carry() const { return (flags & kFlagCarry) != 0; }
  void set_carry(bool on) { flags = static_cast<uint16_t>(on ? (flags | kFlagCarry) : (flags & ~kFlagCarry)); }
  bool zero() const { return (flags & kFlagZero) != 0; }
  void set_zero(bool on) { flags = static_cast<uint16_t>(on ? (flags | kFlagZero) : (flags & ~kFlagZero)); }
};

// Register image of a direct protected-mode host call (interrupt 31h):
// full 32-bit registers, no segments.
struct Regs32 {
  uint32_t eax = 0, ebx = 0, ecx = 0, edx = 0, esi = 0, edi = 0, ebp = 0;
  uint16_t flags = kFlagInterrupt;
  bool carry() const { return (flags & kFlagCarry) != 0; }
  void set_carry(bool on) { flags = static_cast<uint16_t>(on ? (flags | kFlagCarry) : (flags & ~kFlagCarry)); }
};

// A segment:offset address in the flat space.
constexpr uint32_t linear(uint16_t segment, uint16_t offset) {
  return static_cast<uint32_t>(segment) * 16u + offset;
}

// What the emulated PC is equipped with.
struct MachineConfig {
  uint32_t extended_memory_bytes = 16u << 20;  // block the protected-mode host offers
  bool mouse = true;                           // a mouse driver with a mouse
  bool fpu = true;                             // a 387-class coprocessor
  // Host files served under a name in the root directory (C:\NAME, any
  // case), in place of what the current directory holds.
  struct ServedFile {
    std::string dos_name;  // upper case, e.g. TEXTURE.BMP
    std::string host_path;
  };
  std::vector<ServedFile> served_files;
};

constexpr uint32_t kRealModeBytes = 1u << 20;  // first MiB
constexpr uint32_t kExtendedBase = kRealModeBytes;

// A memory window served by a device (the video windows at A0000h..BFFFFh).
class MemoryWindow {
 public:
  // The byte accesses the memory map makes to a window, as plain functions:
  // one call from the page table into the window's present path, which the
  // window may switch as its state changes. They default to read8 / write8.
  using ByteRead = uint8_t (*)(MemoryWindow& window, uint32_t address);
  using ByteWrite = void (*)(MemoryWindow& window, uint32_t address, uint8_t value);
  ByteRead byte_read() const { return byte_read_; }
  ByteWrite byte_write() const { return byte_write_; }

  virtual ~MemoryWindow() = default;
  virtual uint8_t read8(uint32_t address) = 0;
  virtual void write8(uint32_t address, uint8_t value) = 0;
  // Wider accesses default to byte accesses, lowest byte first.
  virtual uint16_t read16(uint32_t address);
  virtual void write16(uint32_t address, uint16_t value);
  virtual uint32_t read32(uint32_t address);
  virtual void write32(uint32_t address, uint32_t value);
  // Host bytes that hold [address, address + length) as plain memory, for a
  // caller to copy into at once; nullptr (the default) when they are not so
  // held and the accesses above must serve them.
  virtual uint8_t* bytes_at(uint32_t, uint32_t) { return nullptr; }
  // Runs of n bytes from address upwards default to byte accesses, lowest
  // address first.
  virtual void read_block(uint32_t address, uint8_t* out, uint32_t n);
  virtual void write_block(uint32_t address, const uint8_t* in, uint32_t n);

 protected:
  // Paths that give exactly what read8 / write8 give in the present state.
  void set_byte_paths(ByteRead read, ByteWrite write) {
    byte_read_ = read;
    byte_write_ = write;
  }
  void reset_byte_paths() { set_byte_paths(read_virtual, write_virtual); }

 private:
  static uint8_t read_virtual(MemoryWindow& w, uint32_t address) { return w.read8(address); }
  static void write_virtual(MemoryWindow& w, uint32_t address, uint8_t value) { w.write8(address, value); }
  ByteRead byte_read_ = read_virtual;
  ByteWrite byte_write_ = write_virtual;
};

// One flat 32-bit address space: the first MiB of real-mode memory, then the
// extended block. Every access is bounds-checked: reads outside give FFh
// bytes, writes outside are dropped.
class Memory {
 public:
  explicit Memory(uint32_t size_bytes);

  uint32_t size() const { return static_cast<uint32_t>(ram_.size()); }

  // Bytes in a page that one window covers go straight to it (inline: the
  // planar lines make a read and a write per byte); the rest take the
  // byte-wise rules.
  uint8_t read8(uint32_t address) const {
    if (MemoryWindow* w = whole_page_window(address)) return w->byte_read()(*w, address);
    return read8_routed(address);
  }
  void write8(uint32_t address, uint8_t value) {
    if (MemoryWindow* w = whole_page_window(address)) return w->byte_write()(*w, address, value);
    write8_routed(address, value);
  }
  uint16_t read16(uint32_t address) const;
  uint32_t read32(uint32_t address) const;
  void write16(uint32_t address, uint16_t value);
  void write32(uint32_t address, uint32_t value);
  // read8 and write8 by the full rules, for any address.
  uint8_t read8_routed(uint32_t address) const;
  void write8_routed(uint32_t address, uint8_t value);
  // n bytes from address upwards (the address wraps at 4 GiB), each as read8
  // or write8 would take it; runs with one owner go to it in one piece.
  void read_block(uint32_t address, uint8_t* out, uint32_t n) const;
  void write_block(uint32_t address, const uint8_t* in, uint32_t n);

  // Host view of plain RAM [address, address + length): nullptr when the range
  // leaves memory or touches a device window.
  // A run inside one page of plain RAM, the common case (the 16-bit
  // library's words), is decided inline by its page entry.
  uint8_t* span(uint32_t address, uint32_t length) {
    return const_cast<uint8_t*>(static_cast<const Memory*>(this)->span(address, length));
  }
  const uint8_t* span(uint32_t address, uint32_t length) const {
    if (address < kRealModeBytes && length - 1 < kPageBytes - address % kPageBytes &&
        address + length <= ram_.size()) {
      const Page& page = pages_[address / kPageBytes];
      if (!page.mixed && page.window == nullptr) return ram_.data() + address;
    }
    return span_routed(address, length);
  }
  const uint8_t* span_routed(uint32_t address, uint32_t length) const;  // span by the window list
  // Host bytes of [address, address + length) when one window serves all of
  // it and holds them as plain memory (bytes_at); writing them is what
  // write_block would do. Otherwise nullptr.
  uint8_t* window_bytes(uint32_t address, uint32_t length);

  // Routes [first, last] to a device; the range must lie in the first MiB.
  void map_window(uint32_t first, uint32_t last, MemoryWindow* window);

 private:
  MemoryWindow* window_at(uint32_t address) const;
  // True when [address, address + length) reaches over a window's edge:
  // such an access is split into bytes, each served by its owner.
  bool straddles_window(uint32_t address, uint32_t length) const;
  // The owner of all of [address, address + length) when one window or
  // plain RAM serves it and no other window touches it: found by the page
  // table. False when the byte-wise rules must decide.
  bool single_owner(uint32_t address, uint32_t length, MemoryWindow*& window) const;
  // Bytes from address that single_owner gives to the same owner (at most n);
  // 0 when the byte at address needs the byte-wise rules.
  uint32_t run_with_one_owner(uint32_t address, uint32_t n, MemoryWindow*& window) const;
  void rebuild_pages();
  // The window covering all of the page that holds address, or nullptr (plain
  // RAM, a page shared or partly covered, above the first MiB).
  MemoryWindow* whole_page_window(uint32_t address) const {
    return address < kRealModeBytes ? pages_[address / kPageBytes].window : nullptr;
  }

  ZeroedBytes ram_;  // untouched pages cost nothing: most programs use little of it
  struct Mapping { uint32_t first, last; MemoryWindow* window; };
  std::vector<Mapping> windows_;
  // First MiB in 4 KB pages: the one window covering a page, or none; mixed
  // when a window covers only part of it or several touch it.
  static constexpr uint32_t kPageBytes = 0x1000;
  struct Page { MemoryWindow* window = nullptr; bool mixed = false; };  // a window only when it covers all
  std::array<Page, kRealModeBytes / kPageBytes> pages_{};
};

// The port bus: devices register byte handlers for their ports; word
// accesses are two byte accesses (low port first). Unclaimed ports read FFh.
using PortRead = std::function<uint8_t(uint16_t port)>;
using PortWrite = std::function<void(uint16_t port, uint8_t value)>;
// Handlers as plain functions, handed the device they were claimed with: a
// port access is then one indirect call (the planar lines send one per byte).
using PortReadFn = uint8_t (*)(void* device, uint16_t port);
using PortWriteFn = void (*)(void* device, uint16_t port, uint8_t value);

class PortBus {
 public:
  PortBus();
  void claim(uint16_t first, uint16_t last, PortRead read, PortWrite write);
  void claim_direct(uint16_t first, uint16_t last, void* device, PortReadFn read, PortWriteFn write);
  uint8_t in8(uint16_t port) {
    const Port& p = ports_[port];
    return p.read(p.device, port);
  }
  void out8(uint16_t port, uint8_t value) {
    const Port& p = ports_[port];
    p.write(p.device, port, value);
  }
  uint16_t in16(uint16_t port);
  void out16(uint16_t port, uint16_t value);

 private:
  struct Handlers { PortRead read; PortWrite write; };
  struct Port { void* device; PortReadFn read; PortWriteFn write; };
  std::vector<std::unique_ptr<Handlers>> handlers_;  // stay in place as more are claimed
  std::vector<Port> ports_;                          // every port: unclaimed ones read FFh
};

using Service = std::function<void(Regs&)>;
using HostService = std::function<void(Regs32&)>;

// Control flow out of the machine, thrown through the running program.
struct Terminate {  // DOS terminate (21h/4Ch): the process ends with this code
  int exit_code;
};
struct PowerOff {   // the host switches the machine off (frame limit, window closed)
  int exit_code;
};

class Machine {
 public:
  Machine(const MachineConfig& config, Host& host);
  ~Machine();
  Machine(const Machine&) = delete;
  Machine& operator=(const Machine&) = delete;

  const MachineConfig& config() const { return config_; }
  Memory& memory() { return memory_; }
  const Memory& memory() const { return memory_; }
  PortBus& ports() { return ports_; }
  Host& host() { return host_; }

  // Real-mode interrupt call: the service changes the registers and flags as
  // the real service would. An interrupt nobody serves returns unchanged.
  // When the vector table points the interrupt at code placed in memory
  // (place_code), that code runs instead of the service for the number.
  void interrupt(uint8_t number, Regs& regs);
  void serve(uint8_t number, Service service);
  // Code that sits at segment:offset, e.g. a handler a program puts in the
  // vector table; placing code at the same address again replaces it.
  void place_code(uint16_t segment, uint16_t offset, Service code);
  // The service installed for an interrupt (empty when none), e.g. for a
  // wrapper that watches the calls.
  const Service& service(uint8_t number) const { return services_[number]; }

  // Direct call of the protected-mode host (interrupt 31h in protected mode).
  void host_call(Regs32& regs);
  void serve_host_calls(HostService service);

  uint8_t in8(uint16_t port) { return ports_.in8(port); }
  void out8(uint16_t port, uint8_t value) { ports_.out8(port, value); }
  uint16_t in16(uint16_t port) { return ports_.in16(port); }
  void out16(uint16_t port, uint16_t value) { ports_.out16(port, value); }

  // A viewer has presented a finished picture: one frame for the host.
  void frame_presented();

 private:
  MachineConfig config_;
  Host& host_;
  Memory memory_;
  PortBus ports_;
  std::array<Service, 256> services_;
  struct PlacedCode {
    uint32_t far_address;  // segment << 16 | offset, as a vector holds it
    Service code;
  };
  std::vector<PlacedCode> placed_code_;
  HostService host_service_;
};

}  // namespace pc
