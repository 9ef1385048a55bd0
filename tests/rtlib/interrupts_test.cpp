/*
 * Checks how a program reaches the machine beneath it: software interrupts, real-mode memory,
 * ports, the timer and the break vectors. For an interrupt, a test fills fields of the one
 * register block that rt_register_block() returns, calls rt_interrupt() and reads the results from
 * the same fields, with carry as 0 or -1. Values stay in that block from call to call, so a test
 * sets the registers its next function depends on. Interrupts other than 31h exchange just the low
 * 16 bits of a register, which is why many checks mask with FFFFh.
 */
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "program_fixture.h"
#include "platform/machine.h"
#include "rtlib/core_internal.h"
#include "rtlib/rt.h"
#include "rtlib/rt_internal.h"

namespace rt_test {
namespace {

using InterruptTest = ProgramTest;
using rt_internal::kDataSegment;
using rt_internal::kPspSegment;

TEST_F(InterruptTest, RegisterBlockIsOneRecordWithTheStartValues) {
  run([] {
    RegisterBlock* first = rt_register_block();
    EXPECT_EQ(rt_register_block(), first);
    // The program's own data segment has a field of its own; DS and ES start out at the PSP
    // instead.
    EXPECT_EQ(first->data_segment, kDataSegment);
    EXPECT_EQ(first->ds, kPspSegment);
    EXPECT_EQ(first->es, kPspSegment);
    EXPECT_EQ(first->carry, 0);
  });
}

TEST_F(InterruptTest, RealModeCallKeepsHighHalvesAndResetsCarry) {
  run([] {
    RegisterBlock* r = rt_register_block();
    // This call is made to fail first so that carry is -1, and the next call has to bring it back
    // to 0. Error 6 is DOS's invalid handle.
    r->ax = 0x3E00;  // close handle FFFFh: refused
    r->bx = 0xFFFF;
    rt_interrupt(0x21);
    EXPECT_EQ(r->carry, -1);
    EXPECT_EQ(r->ax & 0xFFFF, 6);

    r->ax = static_cast<int32_t>(0xABCD3000u);  // DOS version
    r->bx = static_cast<int32_t>(0x12345678u);
    r->si = static_cast<int32_t>(0x7FFF0000u);
    rt_interrupt(0x21);
    EXPECT_EQ(r->carry, 0);
    EXPECT_EQ(r->flags & pc::kFlagCarry, 0);
    // DOS returns version 5.0 in the low half, and ABCDh above it survives: ABCD3000h becomes
    // ABCD0005h. A program that wants the plain result must read the low half, as the int16_t
    // check below does.
    EXPECT_EQ(static_cast<uint32_t>(r->ax), 0xABCD0005u);
    EXPECT_EQ(static_cast<uint32_t>(r->bx), 0x12340000u);
    EXPECT_EQ(static_cast<uint32_t>(r->si), 0x7FFF0000u);
    EXPECT_EQ(static_cast<int16_t>(r->ax), 5);  // read as the signed low half

    r->ax = static_cast<int32_t>(0x55553533u);  // vector 33h into ES:BX
    r->es = static_cast<int32_t>(0x66660000u);
    rt_interrupt(0x21);
    // The low half of ES now holds the handler's segment, which the test does not fix; the high
    // half must be untouched.
    EXPECT_EQ(static_cast<uint32_t>(r->es) >> 16, 0x6666u);
  });
}

// The host's real-mode call record as the call finds it: each register's
// low half at its place, the flags with interrupts on, the high halves and
// the unused fields zero,
// whatever the record held before; every register the call returns comes
// back from the record.
TEST_F(InterruptTest, TheCallRecordHoldsTheLowHalvesAndNothingElse) {
  run([&] {
    const uint32_t record = pc::linear(kDataSegment, rt_internal::kRealModeCallOffset);
    // The record is 50 bytes (32h) long. Filling it with AAh beforehand makes any byte that the
    // call fails to set show up in the comparison.
    for (uint32_t i = 0; i < 50; ++i) memory().write8(record + i, 0xAA);
    struct Field {
      uint32_t at;
      int32_t RegisterBlock::*reg;
    };
    // Offsets within the record: the general registers take four bytes each, while flags (20h), ES
    // and DS are words. The later loops pair this table with expected values by index, so its
    // order matters.
    const Field fields[] = {{0x00, &RegisterBlock::di}, {0x04, &RegisterBlock::si}, {0x08, &RegisterBlock::bp},
                            {0x10, &RegisterBlock::bx}, {0x14, &RegisterBlock::dx}, {0x18, &RegisterBlock::cx},
                            {0x1C, &RegisterBlock::ax}, {0x22, &RegisterBlock::es}, {0x24, &RegisterBlock::ds}};
    std::vector<uint8_t> seen;
    machine().serve(0x60, [&](pc::Regs& r) {
      // The snapshot is taken before the handler changes its registers, so it shows the record as
      // the call built it.
      for (uint32_t i = 0; i < 50; ++i) seen.push_back(memory().read8(record + i));
      r.di = 0x1101; r.si = 0x2202; r.bp = 0x3303; r.bx = 0x4404; r.dx = 0x5505;
      r.cx = 0x6606; r.ax = 0x7707; r.es = 0x8808; r.ds = 0x9909;
      // Bit 0 of 0ACBh is the carry flag, so the block's carry must come back as -1.
      r.flags = 0x0ACB;
    });
    RegisterBlock* b = rt_register_block();
    // Each register gets its own low half under the same high half: k = 0 gives BEEF01F1h, whose
    // record bytes are F1h, 01h, 0, 0. A swapped field or a leaked BEEFh would therefore show.
    for (size_t k = 0; k < std::size(fields); ++k)
      b->*fields[k].reg = static_cast<int32_t>(0xBEEF0000u | (0x0101u * (k + 1) + 0xF0u));
    rt_interrupt(0x60);
    ASSERT_EQ(seen.size(), 50u);
    std::vector<uint8_t> expected(50, 0);
    for (size_t k = 0; k < std::size(fields); ++k) {
      const uint32_t v = 0x0101u * static_cast<uint32_t>(k + 1) + 0xF0u;
      expected[fields[k].at] = static_cast<uint8_t>(v);
      expected[fields[k].at + 1] = static_cast<uint8_t>(v >> 8);
    }
    expected[0x20] = static_cast<uint8_t>(pc::kFlagInterrupt);  // a call starts with interrupts on
    expected[0x21] = static_cast<uint8_t>(pc::kFlagInterrupt >> 8);
    EXPECT_EQ(seen, expected);
    // These repeat the values the handler set, in the order of the fields table; the block must
    // join them to the old high halves, as in BEEF1101h for DI.
    const uint32_t out[] = {0x1101, 0x2202, 0x3303, 0x4404, 0x5505, 0x6606, 0x7707, 0x8808, 0x9909};
    for (size_t k = 0; k < std::size(fields); ++k)
      EXPECT_EQ(static_cast<uint32_t>(b->*fields[k].reg), 0xBEEF0000u | out[k]) << "field at " << fields[k].at;
    EXPECT_EQ(b->flags & 0xFFFF, 0x0ACB);
    EXPECT_EQ(b->carry, -1);
  });
}

TEST_F(InterruptTest, HostCallUsesFull32BitRegisters) {
  run([] {
    RegisterBlock* r = rt_register_block();
    // Function 0204h returns the handler's offset in EDX. DX starts as -1 so that a copy of just
    // 16 bits would leave FFFFh in the upper half.
    r->ax = 0x0204;  // protected-mode vector 0: the library's divide handler
    r->bx = 0;
    r->dx = -1;
    rt_interrupt(0x31);
    EXPECT_EQ(r->carry, 0);
    EXPECT_NE(r->dx, -1);
    EXPECT_EQ(static_cast<uint32_t>(r->dx) >> 16, 0u);  // the whole EDX came back

    // The function number is the low half, 0999h, whatever stands above it. 8001h is the host's
    // code for an unsupported function.
    r->ax = static_cast<int32_t>(0x7FFF0999u);  // no such function
    rt_interrupt(0x31);
    EXPECT_EQ(r->carry, -1);
    EXPECT_EQ(r->ax & 0xFFFF, 0x8001);
  });
}

TEST_F(InterruptTest, KeyWaitingStaysTrueUntilTheKeyIsRead) {
  pc().push_key(0x1E, 'a');
  run([] {
    // Asking does not remove the key, hence the second identical check; interrupt 16h with AH = 0
    // does remove it.
    EXPECT_EQ(rt_key_waiting(), -1);
    EXPECT_EQ(rt_key_waiting(), -1);
    RegisterBlock* r = rt_register_block();
    r->ax = 0x0000;
    rt_interrupt(0x16);
    // AH holds the scan code 1Eh and AL the character 61h, 'a'.
    EXPECT_EQ(r->ax & 0xFFFF, 0x1E61);
    EXPECT_EQ(rt_key_waiting(), 0);
  });
}

TEST_F(InterruptTest, BreakHandlingReplacesAndRestoresBothVectors) {
  run([] {
    // Vector n lies at address n * 4: 23h (Ctrl-C) at 8Ch and 1Bh (Ctrl-Break) at 6Ch. The
    // offset's two bytes and the segment's low byte are packed into one integer for comparing.
    const int32_t old_23 = rt_peek(0, 0x8C) | rt_peek(0, 0x8D) << 8 | rt_peek(0, 0x8E) << 16;
    const int32_t old_1b = rt_peek(0, 0x6C) | rt_peek(0, 0x6D) << 8 | rt_peek(0, 0x6E) << 16;
    rt_set_break_handling(true);
    rt_set_break_handling(true);  // saving twice must keep the first saved handlers
    const int32_t ours = rt_peek(0, 0x8C) | rt_peek(0, 0x8D) << 8 | rt_peek(0, 0x8E) << 16;
    EXPECT_NE(ours, old_23);
    // Both vectors lead to the same handler, so either kind of break sets the one flag.
    EXPECT_EQ(rt_peek(0, 0x6C) | rt_peek(0, 0x6D) << 8 | rt_peek(0, 0x6E) << 16, ours);
    EXPECT_EQ(rt_take_break(), 0);
    rt_set_break_handling(false);
    EXPECT_EQ(rt_peek(0, 0x8C) | rt_peek(0, 0x8D) << 8 | rt_peek(0, 0x8E) << 16, old_23);
    EXPECT_EQ(rt_peek(0, 0x6C) | rt_peek(0, 0x6D) << 8 | rt_peek(0, 0x6E) << 16, old_1b);
  });
}

// DOS's Ctrl-C in a channel 0 line reaches the library's handler too (the
// ways both builds share are checked in the rtio suite); the line goes on
// past the break.
TEST_F(InterruptTest, CtrlCInAChannelZeroLineSetsTheBreakFlag) {
  EXPECT_EQ(run([this] {
              rt_set_break_handling(true);
              // The literal is split because 'b' is a hex digit: "\x03b" would be the single
              // character 3Bh.
              type("\x03" "b\r");
              EXPECT_EQ(rt_read_byte(0), 'b');
              EXPECT_EQ(rt_take_break(), -1);
              // Taking the break clears it, so one Ctrl-C is reported once.
              EXPECT_EQ(rt_take_break(), 0);
            }),
            0);
}

TEST_F(InterruptTest, StartProgramIsRefusedWithoutRunTimeError) {
  EXPECT_EQ(run([] {
              // No error trap is set here, so a run-time error would end the program with a
              // nonzero code. The refusal is left in the register block instead, as DOS error 2
              // from function 4Bh, and the program goes on to exit with 0.
              rt_start_program("OTHER.EXE"_rt);
              const RegisterBlock* r = rt_register_block();
              EXPECT_EQ(r->carry, -1);
              EXPECT_EQ(r->error_code, 2);
              EXPECT_EQ(r->last_interrupt, 0x21);
              EXPECT_EQ(r->last_function, 0x4B);
            }),
            0);
}

TEST_F(InterruptTest, PeekPokeAndOverlappingMoves) {
  run([] {
    const std::string start = "ABCDEFGH";
    // The moves overwrite their own source, so the text is loaded afresh before each one.
    auto load = [&] {
      for (int i = 0; i < 8; ++i) rt_poke(start[static_cast<size_t>(i)], 0x3000, i);
    };
    auto text = [] {
      std::string s;
      for (int i = 0; i < 8; ++i) s += static_cast<char>(rt_peek(0x3000, i));
      return s;
    };
    load();
    // 2FFFh * 16 + 10h = 30000h, which is also 3000h * 16 + 0.
    EXPECT_EQ(rt_peek(0x2FFF, 0x0010), 'A');  // the same real-mode address
    // The arguments are count, source segment and offset, target segment and offset. The target
    // overlaps the source from above: copying upward from the first byte would repeat "AB" all the
    // way, so the move has to act as if the source were read first.
    rt_move(6, 0x3000, 0, 0x3000, 2);
    EXPECT_EQ(text(), "ABABCDEF");
    load();
    rt_move(6, 0x3000, 2, 0x3000, 0);
    EXPECT_EQ(text(), "CDEFGHGH");
    load();
    // A negative count moves nothing.
    rt_move(-5, 0x3000, 0, 0x3000, 1);
    EXPECT_EQ(text(), start);
    // Through a device window (text video memory) the copy goes byte by byte.
    rt_move(8, 0x3000, 0, 0xB800, 0x0100);
    // The overlap rule holds in video memory too: "ABCD" moved up by two bytes leaves "AB" in
    // front of an intact copy.
    rt_move(4, 0xB800, 0x0100, 0xB800, 0x0102);
    std::string shown;
    for (int i = 0; i < 6; ++i) shown += static_cast<char>(rt_peek(0xB800, 0x0100 + i));
    EXPECT_EQ(shown, "ABABCD");
  });
}

TEST_F(InterruptTest, PortsReachTheMachine) {
  run([] {
    rt_port_out(0, 0x43, 0xB6);  // channel 2, mode 3
    rt_port_out(0, 0x42, 0x34);
    rt_port_out(0, 0x42, 0x12);
    // E8h latches the status of channel 2 without its count, so the next read of port 42h returns
    // the status byte.
    rt_port_out(0, 0x43, 0xE8);  // read-back status of channel 2
    // The low six bits of the status repeat the mode set by B6h: B6h & 3Fh = 36h. The mask removes
    // the output and null-count bits, which depend on timing.
    EXPECT_EQ(rt_port_in(0, 0x42) & 0x3F, 0x36);
    EXPECT_LE(rt_port_in(0, 0x61), 0xFF);
    EXPECT_TRUE(rt_internal::interrupts_enabled());
    rt_interrupts(0);
    EXPECT_FALSE(rt_internal::interrupts_enabled());
    rt_interrupts(2);
    EXPECT_TRUE(rt_internal::interrupts_enabled());
  });
}

TEST_F(InterruptTest, ToneSoundsAndWaitsItsTicksAcrossMidnight) {
  uint32_t start = 0, end = 0;
  // Reads the BIOS tick count from CX:DX. Both halves are masked because the block keeps old high
  // halves.
  auto ticks = [] {
    RegisterBlock* r = rt_register_block();
    r->ax = 0;
    rt_interrupt(0x1A);
    return (static_cast<uint32_t>(r->cx) & 0xFFFF) << 16 | (static_cast<uint32_t>(r->dx) & 0xFFFF);
  };
  run([&] {
    start = ticks();
    // The first argument is the timer divisor: 1193182 / 1193 is about 1000 Hz, the tone searched
    // for below. The second is the length in ticks.
    rt_tone(1193, 5, 1);
    end = ticks();
  });
  // The range allows for ticks that pass between the two readings and the tone itself.
  EXPECT_GE(end - start, 5u);
  EXPECT_LE(end - start, 7u);
  const auto sounded = std::find_if(host_.tones.begin(), host_.tones.end(),
                                    [](double hz) { return std::fabs(hz - 1193182.0 / 1193) < 0.5; });
  EXPECT_NE(sounded, host_.tones.end());
  ASSERT_FALSE(host_.tones.empty());
  // A frequency of 0 is silence: the tone must have been switched off at the end.
  EXPECT_EQ(host_.tones.back(), 0.0);

  run([&] {
    RegisterBlock* r = rt_register_block();
    // A day has 1800B0h ticks, so 1800AEh is two short of it. Four ticks on, the count has wrapped
    // and stands near 2; a wait for start + 4 = 1800B2h would never end, as the count does not get
    // that far.
    r->ax = 0x0100;  // set the count two ticks before midnight
    r->cx = 0x0018;
    r->dx = 0x00AE;
    rt_interrupt(0x1A);
    rt_tone(0, 4, 0);
    end = ticks();
  });
  EXPECT_GE(end, 2u);
  EXPECT_LE(end, 4u);
}

}  // namespace
}  // namespace rt_test
