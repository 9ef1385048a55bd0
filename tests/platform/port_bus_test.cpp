// The port bus: each port reaches the handlers claimed last for it, plain
// function handlers get the device they were claimed with, and ports
// nobody serves read FFh and drop writes.
#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

#include "platform/machine.h"

namespace {

struct Device {
  std::vector<std::pair<uint16_t, uint8_t>> writes;
  uint8_t value = 0;
};

uint8_t read_device(void* device, uint16_t port) {
  return static_cast<uint8_t>(static_cast<Device*>(device)->value + (port & 0x0F));
}
void write_device(void* device, uint16_t port, uint8_t value) {
  static_cast<Device*>(device)->writes.emplace_back(port, value);
}

TEST(PortBus, PortsReachTheirLatestClaim) {
  pc::PortBus bus;
  Device a, b;
  a.value = 0x10;
  b.value = 0x40;
  std::vector<std::pair<uint16_t, uint8_t>> general;
  bus.claim_direct(0x3C0, 0x3CF, &a, read_device, write_device);
  bus.claim(0x3C4, 0x3C5, [](uint16_t port) { return static_cast<uint8_t>(port >> 4); },
            [&](uint16_t port, uint8_t v) { general.emplace_back(port, v); });
  bus.claim_direct(0x3CE, 0x3CE, &b, read_device, write_device);

  EXPECT_EQ(bus.in8(0x3C2), 0x12);
  EXPECT_EQ(bus.in8(0x3C4), 0x3C);  // the general handlers took 3C4h..3C5h
  EXPECT_EQ(bus.in8(0x3CE), 0x4E);
  EXPECT_EQ(bus.in8(0x3D0), 0xFF);  // unclaimed
  bus.out8(0x3C3, 1);
  bus.out8(0x3C5, 2);
  bus.out8(0x3CE, 3);
  bus.out8(0x3D0, 4);               // dropped
  bus.out16(0x3CE, 0x0605);         // low port first
  EXPECT_EQ(a.writes, (std::vector<std::pair<uint16_t, uint8_t>>{{0x3C3, 1}, {0x3CF, 6}}));
  EXPECT_EQ(b.writes, (std::vector<std::pair<uint16_t, uint8_t>>{{0x3CE, 3}, {0x3CE, 5}}));
  EXPECT_EQ(general, (std::vector<std::pair<uint16_t, uint8_t>>{{0x3C5, 2}}));
  EXPECT_EQ(bus.in16(0x3CE), 0x1F4E);
}

// A claim may leave out reading or writing: that side acts as unclaimed.
TEST(PortBus, MissingHandlersReadFFhAndDropWrites) {
  pc::PortBus bus;
  Device d;
  bus.claim_direct(0x60, 0x60, &d, nullptr, write_device);
  bus.claim_direct(0x61, 0x61, &d, read_device, nullptr);
  bus.claim(0x62, 0x62, nullptr, nullptr);
  EXPECT_EQ(bus.in8(0x60), 0xFF);
  EXPECT_EQ(bus.in8(0x61), 0x01);
  EXPECT_EQ(bus.in8(0x62), 0xFF);
  bus.out8(0x60, 7);
  bus.out8(0x61, 8);
  bus.out8(0x62, 9);
  EXPECT_EQ(d.writes, (std::vector<std::pair<uint16_t, uint8_t>>{{0x60, 7}}));
}

}  // namespace
