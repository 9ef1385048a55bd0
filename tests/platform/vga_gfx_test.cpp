// The graphics controller's fast write against its plane-by-plane reference,
// and the whole-block clear against the row-by-row one.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <random>
#include <vector>

#include "platform/vga_gfx.h"
#include "platform/vga_memory.h"
#include "tests/platform/video_rig.h"

namespace {

struct Controller {
  pc::VgaGfx gfx;
  std::unique_ptr<pc::Planes> planes = std::make_unique<pc::Planes>();
};

constexpr std::array<uint32_t, 5> kOffsets = {0, 1, 0x1234, 0xFFFF, 0x10005};

void expect_same(const Controller& fast, const Controller& reference, int step) {
  SCOPED_TRACE(testing::Message() << "step " << step);
  ASSERT_EQ(fast.gfx.latches(), reference.gfx.latches());
  for (int i = 0; i < 16; ++i) ASSERT_EQ(fast.gfx.gc(i), reference.gfx.gc(i)) << "register " << i;
  ASSERT_EQ(fast.gfx.map_mask(), reference.gfx.map_mask());
  for (size_t k = 0; k < 4; ++k)
    for (uint32_t o : kOffsets)
      ASSERT_EQ((*fast.planes)[k][o % pc::kPlaneBytes], (*reference.planes)[k][o % pc::kPlaneBytes])
          << "plane " << k << " offset " << o;
}

// Random register writes (every write mode, function, rotation, set/reset,
// map mask, the bit mask alone as the lines change it), reads and writes at
// a few offsets, some beyond the 64 KB the planes wrap at.
TEST(VgaGfx, FastWriteMatchesTheReferenceInEveryRegisterState) {
  std::mt19937 random(11);
  const auto byte = [&] { return static_cast<uint8_t>(random() & 0xFF); };
  Controller fast, reference;
  for (size_t k = 0; k < 4; ++k)
    for (uint32_t o : kOffsets) (*fast.planes)[k][o % pc::kPlaneBytes] = (*reference.planes)[k][o % pc::kPlaneBytes] = byte();
  const std::array<uint8_t, 4> latches = {byte(), byte(), byte(), byte()};
  fast.gfx.set_latches(latches);
  reference.gfx.set_latches(latches);
  for (int step = 0; step < 20000; ++step) {
    const uint32_t offset = kOffsets[random() % kOffsets.size()];
    const uint8_t value = byte();
    switch (random() % 8) {
      case 0: case 1: {  // a controller register; mostly the bit mask
        const auto index = static_cast<uint8_t>(random() % 3 == 0 ? random() % 20 : 8);
        for (Controller* c : {&fast, &reference}) {
          c->gfx.write_gc_index(index);
          c->gfx.write_gc_data(value);
        }
        break;
      }
      case 2: {  // the map mask or another sequencer register
        const auto index = static_cast<uint8_t>(random() % 2 == 0 ? 2 : random() % 10);
        for (Controller* c : {&fast, &reference}) {
          c->gfx.write_seq_index(index);
          c->gfx.write_seq_data(value);
        }
        break;
      }
      case 3:
        ASSERT_EQ(fast.gfx.read(*fast.planes, offset), reference.gfx.read(*reference.planes, offset));
        break;
      default:
        fast.gfx.write(*fast.planes, offset, value);
        reference.gfx.write_reference(*reference.planes, offset, value);
        break;
    }
    expect_same(fast, reference, step);
    if (HasFatalFailure()) return;
  }
  EXPECT_TRUE(*fast.planes == *reference.planes);  // nothing written elsewhere
}

// The lines' state (write mode 0, set/reset to all four planes, every plane
// written) is where the fast write takes its shortest path: random colours,
// functions and bit masks there, with the occasional step out of it and
// back, against the reference.
TEST(VgaGfx, FastWriteMatchesTheReferenceInAndAroundTheLineState) {
  std::mt19937 random(23);
  const auto byte = [&] { return static_cast<uint8_t>(random() & 0xFF); };
  Controller fast, reference;
  const auto gc = [&](uint8_t index, uint8_t value) {
    for (Controller* c : {&fast, &reference}) {
      c->gfx.write_gc_index(index);
      c->gfx.write_gc_data(value);
    }
  };
  const auto seq = [&](uint8_t index, uint8_t value) {
    for (Controller* c : {&fast, &reference}) {
      c->gfx.write_seq_index(index);
      c->gfx.write_seq_data(value);
    }
  };
  gc(1, 0x0F);
  for (int step = 0; step < 20000; ++step) {
    const uint32_t offset = kOffsets[random() % kOffsets.size()];
    switch (random() % 16) {
      case 0: gc(0, byte()); break;                                            // colour
      case 1: gc(3, static_cast<uint8_t>(random() % 4 * 8)); break;            // function
      case 2: gc(1, random() % 4 == 0 ? byte() : uint8_t{0x0F}); break;        // set/reset enable
      case 3: seq(2, random() % 4 == 0 ? byte() : uint8_t{0x0F}); break;       // map mask
      case 4: gc(5, random() % 4 == 0 ? byte() : uint8_t{0x00}); break;        // write mode
      case 5: case 6: case 7: gc(8, byte()); break;                            // bit mask
      case 8: case 9:
        ASSERT_EQ(fast.gfx.read(*fast.planes, offset), reference.gfx.read(*reference.planes, offset));
        break;
      default: {
        const uint8_t value = byte();
        fast.gfx.write(*fast.planes, offset, value);
        reference.gfx.write_reference(*reference.planes, offset, value);
        break;
      }
    }
    expect_same(fast, reference, step);
    if (HasFatalFailure()) return;
  }
  EXPECT_TRUE(*fast.planes == *reference.planes);
}

// The memory map's byte path into the video window, switched with the
// memory model, gives what the window's own read8 / write8 give: the same
// bytes read, the same latches and memory left, in every model and across
// changes of model.
TEST(VgaMemory, BytePathFromTheMemoryMapMatchesTheWindowsOwnAccesses) {
  struct Side {
    pc::VgaGfx gfx;
    pc::VgaMemory window{gfx};
  };
  Side mapped, direct;
  pc::Memory memory(pc::kRealModeBytes);
  memory.map_window(pc::kWindowBase, pc::kWindowBase + pc::kWindowBytes - 1, &mapped.window);
  std::mt19937 random(31);
  const std::array<uint32_t, 6> addresses = {0xA0000, 0xA0001, 0xA4B00, 0xAFFFE, 0xAFFFF, 0xA8000};
  const std::array<pc::MemoryModel, 4> models = {pc::MemoryModel::Unmapped, pc::MemoryModel::Planar,
                                                 pc::MemoryModel::Chain4, pc::MemoryModel::Banked};
  for (int step = 0; step < 4000; ++step) {
    if (step % 100 == 0) {
      const pc::MemoryModel model = models[random() % models.size()];
      const auto bank = static_cast<uint16_t>(random() % 40);  // some banks past the end
      for (Side* side : {&mapped, &direct}) {
        side->window.set_model(model);
        side->window.set_bank(bank);
        side->gfx.write_gc_index(8);  // bit mask
        side->gfx.write_gc_data(static_cast<uint8_t>(step));
      }
    }
    const uint32_t address = addresses[random() % addresses.size()];
    const auto value = static_cast<uint8_t>(random());
    if (random() % 2 == 0) {
      ASSERT_EQ(memory.read8(address), direct.window.read8(address)) << "step " << step;
    } else {
      memory.write8(address, value);
      direct.window.write8(address, value);
    }
    ASSERT_EQ(mapped.gfx.latches(), direct.gfx.latches()) << "step " << step;
  }
  EXPECT_TRUE(mapped.window.planes() == direct.window.planes());
  EXPECT_TRUE(std::equal(mapped.window.linear(), mapped.window.linear() + pc::kLinearBytes, direct.window.linear()));
}

// What a clear leaves in the planes of every page, read plane by plane.
std::vector<uint8_t> planes_of(video_test::VideoRig& rig) {
  std::vector<uint8_t> out;
  for (uint8_t k = 0; k < 4; ++k) {
    rig.gc(4, k);
    for (uint32_t a = 0xA0000; a < 0xB0000; ++a) out.push_back(rig.peek(a));
  }
  rig.gc(4, 0);
  return out;
}

// Whole-width clears go in one piece per plane; the same clear as two
// half-width windows goes row by row. Both leave the same memory, on any
// page of the planar modes and in mode 13h.
TEST(VgaGfx, WholeWidthClearMatchesTheRowByRowClear) {
  struct Case {
    uint16_t mode;
    uint8_t page;
    uint8_t last_row, last_column;
  };
  for (const Case& c : {Case{0x12, 0, 29, 79}, Case{0x0D, 3, 24, 39}, Case{0x10, 1, 24, 79}, Case{0x13, 0, 24, 39},
                        Case{0x12, 0, 9, 79}}) {
    SCOPED_TRACE(testing::Message() << "mode " << std::hex << c.mode << " page " << int(c.page));
    std::vector<uint8_t> cleared[2];
    for (int split = 0; split < 2; ++split) {
      video_test::VideoRig rig;
      rig.int10(c.mode);
      rig.int10(static_cast<uint16_t>(0x0500 | c.page));
      for (uint8_t k = 0; k < 4; ++k) {  // a different pattern in each plane
        rig.seq(2, static_cast<uint8_t>(1u << k));
        for (uint32_t a = 0xA0000; a < 0xB0000; ++a) rig.poke(a, static_cast<uint8_t>(a * 7 + (a >> 8) + k * 61));
      }
      rig.seq(2, 0x0F);
      const std::vector<uint8_t> before = planes_of(rig);
      const auto colour = static_cast<uint16_t>(0x0500);  // colour 5 in BH
      const uint16_t top = 0x0200;                        // from row 2
      if (split == 0) {
        rig.int10(0x0600, colour, top, static_cast<uint16_t>(c.last_row << 8 | c.last_column));
      } else {
        const uint8_t half = c.last_column / 2;
        rig.int10(0x0600, colour, top, static_cast<uint16_t>(c.last_row << 8 | half));
        rig.int10(0x0600, colour, static_cast<uint16_t>(top | (half + 1)),
                  static_cast<uint16_t>(c.last_row << 8 | c.last_column));
      }
      cleared[split] = planes_of(rig);
      EXPECT_FALSE(cleared[split] == before);
    }
    EXPECT_TRUE(cleared[0] == cleared[1]);
  }
}

}  // namespace
