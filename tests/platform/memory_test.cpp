// The flat memory's routing: every byte goes to its owner (a device window
// or RAM), whole accesses inside one window reach it in one call, and
// nothing lands outside the memory present.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <vector>

#include "platform/machine.h"

namespace {

// A window that keeps what is written to it and reads back a pattern where
// nothing was written; it counts the accesses that reach it whole.
class RecordingWindow : public pc::MemoryWindow {
 public:
  static uint8_t pattern(uint32_t address) { return static_cast<uint8_t>(0xC0 ^ (address * 13)); }

  uint8_t read8(uint32_t address) override {
    const auto it = bytes.find(address);
    return it == bytes.end() ? pattern(address) : it->second;
  }
  void write8(uint32_t address, uint8_t value) override {
    bytes[address] = value;
    order.push_back(address);
  }
  uint32_t read32(uint32_t address) override {
    ++whole;
    return MemoryWindow::read32(address);
  }
  void write32(uint32_t address, uint32_t value) override {
    ++whole;
    MemoryWindow::write32(address, value);
  }
  void write_block(uint32_t address, const uint8_t* in, uint32_t n) override {
    ++whole;
    MemoryWindow::write_block(address, in, n);
  }

  std::map<uint32_t, uint8_t> bytes;
  std::vector<uint32_t> order;  // addresses in the order they were written
  int whole = 0;
};

uint8_t ram_pattern(uint32_t address) {
  return static_cast<uint8_t>(address * 7 + 1);
}

// 1 MiB + 64 KB of RAM with an unaligned window (a and its partial pages)
// and a page-aligned one (b) ending where the first MiB ends.
class MemoryRouting : public ::testing::Test {
 protected:
  static constexpr uint32_t kSize = 0x110000;
  static constexpr uint32_t kAFirst = 0x1802, kALast = 0x2801;
  static constexpr uint32_t kBFirst = 0xF0000, kBLast = 0xFFFFF;

  MemoryRouting() : memory(kSize) {
    for (uint32_t i = 0; i < kSize; ++i) memory.span(i, 1)[0] = ram_pattern(i);
    memory.map_window(kAFirst, kALast, &a);
    memory.map_window(kBFirst, kBLast, &b);
  }

  RecordingWindow* owner(uint32_t address) {
    if (address >= kAFirst && address <= kALast) return &a;
    if (address >= kBFirst && address <= kBLast) return &b;
    return nullptr;
  }
  // What a read of the byte at address gives: its owner's byte.
  uint8_t byte_at(uint32_t address) {
    if (RecordingWindow* w = owner(address)) return w->read8(address);
    return address < kSize ? memory.span(address, 1)[0] : 0xFF;
  }

  RecordingWindow a, b;
  pc::Memory memory;
};

TEST_F(MemoryRouting, EveryByteOfAnAccessGoesToItsOwner) {
  std::vector<uint32_t> addresses;
  for (uint32_t edge : {kAFirst, kALast + 1, 0x2000u, kBFirst, kBLast + 1, 0xF1000u, 0x100000u})
    for (uint32_t d = 0; d < 8; ++d) addresses.push_back(edge - 4 + d);
  for (uint32_t at : addresses) {
    for (uint32_t width : {1u, 2u, 4u}) {
      const RecordingWindow* w = owner(at);
      const bool inside = w != nullptr && owner(at + width - 1) == w;
      const int whole_before = a.whole + b.whole;
      uint32_t expected = 0;
      for (uint32_t i = 0; i < width; ++i) expected |= static_cast<uint32_t>(byte_at(at + i)) << (8 * i);
      const uint32_t got = width == 1 ? memory.read8(at) : width == 2 ? memory.read16(at) : memory.read32(at);
      EXPECT_EQ(got, expected) << std::hex << "read" << width << " at " << at;
      if (width == 4) {
        EXPECT_EQ(a.whole + b.whole - whole_before, inside ? 1 : 0) << std::hex << at;
      }

      const uint32_t value = 0x8F3A61D4u + at * 0x01010101u + width;
      if (width == 1) memory.write8(at, static_cast<uint8_t>(value));
      if (width == 2) memory.write16(at, static_cast<uint16_t>(value));
      if (width == 4) memory.write32(at, value);
      for (uint32_t i = 0; i < width; ++i) {
        const uint32_t byte_address = at + i;
        const RecordingWindow* o = owner(byte_address);
        const uint8_t stored = o ? o->bytes.at(byte_address) : memory.span(byte_address, 1)[0];
        EXPECT_EQ(stored, static_cast<uint8_t>(value >> (8 * i)))
            << std::hex << "write" << width << " at " << at << " byte " << i;
      }
    }
  }
}

TEST_F(MemoryRouting, BlocksSplitAtWindowEdgesAndKeepByteOrder) {
  struct Case {
    uint32_t address, n;
  };
  for (const Case& c : {Case{kAFirst - 0x20, 0x1050}, Case{kBFirst - 0x30, 0x10060}, Case{0x100, 0x40},
                        Case{0xFFFF0, 0x20}, Case{kSize - 8, 0x10}}) {
    a.bytes.clear(), a.order.clear(), b.bytes.clear(), b.order.clear();
    std::vector<uint8_t> expected(c.n), got(c.n);
    for (uint32_t i = 0; i < c.n; ++i) expected[i] = byte_at(c.address + i);
    memory.read_block(c.address, got.data(), c.n);
    EXPECT_EQ(got, expected) << std::hex << "read_block at " << c.address;

    std::vector<uint8_t> in(c.n);
    for (uint32_t i = 0; i < c.n; ++i) in[i] = static_cast<uint8_t>(i * 5 + 3);
    memory.write_block(c.address, in.data(), c.n);
    std::vector<uint32_t> a_order, b_order;
    for (uint32_t i = 0; i < c.n; ++i) {
      const uint32_t at = c.address + i;
      RecordingWindow* o = owner(at);
      if (o == &a) a_order.push_back(at);
      if (o == &b) b_order.push_back(at);
      if (o != nullptr) {
        EXPECT_EQ(o->bytes.at(at), in[i]) << std::hex << at;
      } else if (at < kSize) {
        EXPECT_EQ(memory.span(at, 1)[0], in[i]) << std::hex << at;
      }
    }
    EXPECT_EQ(a.order, a_order) << std::hex << c.address;
    EXPECT_EQ(b.order, b_order) << std::hex << c.address;
  }
  // Past the end of memory: reads give FFh, writes are dropped, the
  // address wraps at 4 GiB.
  std::vector<uint8_t> got(0x20);
  memory.read_block(0xFFFFFFF0u, got.data(), 0x20);
  for (uint32_t i = 0; i < 0x10; ++i) EXPECT_EQ(got[i], 0xFF);
  for (uint32_t i = 0x10; i < 0x20; ++i) EXPECT_EQ(got[i], ram_pattern(i - 0x10));
  const std::vector<uint8_t> ones(0x20, 1);
  memory.write_block(0xFFFFFFF0u, ones.data(), 0x20);
  EXPECT_EQ(memory.read8(0x0F), 1);
  EXPECT_EQ(memory.read8(0x10), ram_pattern(0x10));
}

TEST_F(MemoryRouting, ABlockInsideOneWindowReachesItWhole) {
  const std::vector<uint8_t> in(0x10000, 9);
  memory.write_block(kBFirst, in.data(), 0x10000);
  EXPECT_EQ(b.whole, 1);
  EXPECT_EQ(b.bytes.size(), 0x10000u);
}

TEST_F(MemoryRouting, TheFirstWindowMappedServesWhereTwoOverlap) {
  RecordingWindow later;
  memory.map_window(0xF1000, 0xF1FFF, &later);  // inside b
  memory.map_window(0x2000, 0x2FFF, &later);    // over a's last page
  memory.write32(0xF1000, 0x11223344u);
  EXPECT_EQ(b.bytes.at(0xF1003), 0x11);
  memory.write8(0x2801, 0x55);
  memory.write8(0x2802, 0x66);
  const std::vector<uint8_t> in(0x20, 7);
  memory.write_block(0xF0FF0, in.data(), 0x20);
  EXPECT_EQ(b.bytes.at(0xF100F), 7);
  EXPECT_EQ(a.bytes.at(0x2801), 0x55);
  EXPECT_EQ(later.bytes.size(), 1u);
  EXPECT_EQ(later.bytes.at(0x2802), 0x66);
}

TEST_F(MemoryRouting, SpansCoverPlainRamOnly) {
  EXPECT_EQ(memory.span(0x100000, 0x10000), memory.span(0, 1) + 0x100000);
  EXPECT_EQ(memory.span(kSize - 4, 4), memory.span(0, 1) + kSize - 4);
  EXPECT_EQ(memory.span(kSize - 4, 5), nullptr);
  EXPECT_EQ(memory.span(kAFirst - 2, 3), nullptr);
  EXPECT_NE(memory.span(kAFirst - 2, 2), nullptr);
  EXPECT_EQ(memory.span(0xEF000, 0x2000), nullptr);
  EXPECT_EQ(memory.span(0xFFFFFFF0u, 0x20), nullptr);
  // Short spans inside one page, decided by its page entry, near and inside
  // both windows: plain RAM exactly where no window byte is touched.
  for (uint32_t around : {kAFirst, kALast, kBFirst, 0x1000u, 0x3000u}) {
    for (uint32_t address = around - 40; address <= around + 40; ++address) {
      for (uint32_t length : {1u, 2u, 4u, 16u}) {
        const uint32_t last = address + length - 1;
        const bool touches = (address <= kALast && last >= kAFirst) || (address <= kBLast && last >= kBFirst);
        EXPECT_EQ(memory.span(address, length), touches ? nullptr : memory.span(0, 1) + address)
            << std::hex << address << " + " << length;
      }
    }
  }
}

}  // namespace
