// The VGA's ports: each indexed register reads back through its own pair,
// the stored registers through their read ports, and the ports of
// 3C0h..3DFh that no device serves read FFh.
#include <gtest/gtest.h>

#include <cstdint>

#include "tests/platform/video_rig.h"

namespace {

using video_test::VideoRig;

TEST(VgaPorts, IndexedRegistersReadBackThroughTheirPair) {
  struct Case {
    uint16_t index_port;
    uint8_t index, value;
  };
  const Case cases[] = {
      {0x3C4, 0x01, 0x21},  // sequencer clocking mode
      {0x3CE, 0x06, 0x0C},  // graphics controller miscellaneous
      {0x3D4, 0x0A, 0x0D},  // CRT controller cursor start
  };
  for (const Case& c : cases) {
    VideoRig rig;
    const auto data_port = static_cast<uint16_t>(c.index_port + 1);
    rig.machine.out8(c.index_port, c.index);
    rig.machine.out8(data_port, c.value);
    EXPECT_EQ(rig.machine.in8(c.index_port), c.index) << std::hex << c.index_port;
    EXPECT_EQ(rig.machine.in8(data_port), c.value) << std::hex << data_port;
  }
}

TEST(VgaPorts, StoredRegistersReadBackAtTheirReadPorts) {
  VideoRig rig;
  rig.machine.out8(0x3C2, 0xE3);  // miscellaneous output
  rig.machine.out8(0x3DA, 0x05);  // feature control
  rig.machine.out8(0x3C6, 0x3F);  // pixel mask
  EXPECT_EQ(rig.machine.in8(0x3CC), 0xE3);
  EXPECT_EQ(rig.machine.in8(0x3CA), 0x05);
  EXPECT_EQ(rig.machine.in8(0x3C6), 0x3F);
  EXPECT_EQ(rig.machine.in8(0x3C2), 0x00);  // input status 0
}

TEST(VgaPorts, AttributeDataPortIsReadOnly) {
  VideoRig rig;
  rig.machine.in8(0x3DA);
  rig.machine.out8(0x3C0, 0x03);
  rig.machine.out8(0x3C0, 0x07);  // palette register 3 <- 7
  rig.machine.out8(0x3C1, 0x2A);  // dropped: data goes through 3C0h
  rig.machine.out8(0x3C0, 0x03);
  EXPECT_EQ(rig.machine.in8(0x3C0), 0x03);
  EXPECT_EQ(rig.machine.in8(0x3C1), 0x07);
}

TEST(VgaPorts, PortsNoDeviceServesReadFFh) {
  VideoRig rig;
  for (uint16_t port : {0x3C3, 0x3CB, 0x3CD, 0x3D0, 0x3D3, 0x3D6, 0x3D9, 0x3DB, 0x3DF}) {
    rig.machine.out8(port, 0x00);
    EXPECT_EQ(rig.machine.in8(port), 0xFF) << std::hex << port;
  }
}

}  // namespace
