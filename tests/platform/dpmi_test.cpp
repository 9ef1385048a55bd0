/*
 * Drives the DPMI services through the machine's host call: simulated real-mode interrupts,
 * extended memory blocks, interrupt vectors and DOS memory. A test puts the function number in AX,
 * runs the registers through host_call, then judges carry and the returned registers or the memory
 * at kRecord. Blocks and vectors outlive the call that made them, so the order of calls within a
 * test matters.
 */
#include <gtest/gtest.h>

#include "tests/support/rig.h"

using test_support::Rig;

namespace {

constexpr uint32_t kRecord = 0x10C00;  // a flat address in conventional memory

// Takes the registers by value, so a caller's request stays as it was set and can be sent again,
// as info and free are below.
pc::Regs32 host_call(Rig& rig, pc::Regs32 r) {
  rig.machine().host_call(r);
  return r;
}

pc::Regs32 with_ax(uint32_t ax) {
  pc::Regs32 r;
  r.eax = ax;
  return r;
}

TEST(Dpmi, SimulatedRealModeInterruptKeepsResultsAndHighHalves) {
  Rig rig;
  pc::Memory& m = rig.memory();
  for (uint32_t i = 0; i < 0x32; ++i) m.write8(kRecord + i, 0);
  m.write32(kRecord + 0x1C, 0xABCD3533u);  // EAX: get vector 33h
  m.write32(kRecord + 0x10, 0x12340000u);  // EBX high half must survive
  // Carry starts set in the record's flags, while the check below reads the carry of the host call
  // itself.
  m.write16(kRecord + 0x20, pc::kFlagCarry);
  pc::Regs32 r = with_ax(0x0300);
  r.ebx = 0x21;
  r.edi = kRecord;
  r = host_call(rig, r);
  EXPECT_FALSE(r.carry());
  const pc::Regs direct = rig.call_ax(0x21, 0x3533);
  EXPECT_EQ(m.read32(kRecord + 0x10), 0x12340000u | direct.bx);
  EXPECT_EQ(m.read16(kRecord + 0x22), direct.es);
  EXPECT_EQ(m.read32(kRecord + 0x1C), 0xABCD3533u);

  // A failing DOS call comes back with carry and its error code in AX.
  rig.put_string(0x20000, "NOPE.XYZ");
  m.write32(kRecord + 0x1C, 0x00003D00u);
  // DS:DX is 2000h:0, which is 2000h * 16 + 0 = 20000h, where the name was put.
  m.write16(kRecord + 0x24, 0x2000);  // DS
  m.write32(kRecord + 0x14, 0);       // EDX
  m.write16(kRecord + 0x20, 0);
  r = host_call(rig, r);
  // The host call succeeds even though the DOS call inside it fails; that failure shows only in
  // the record.
  EXPECT_FALSE(r.carry());
  EXPECT_EQ(m.read16(kRecord + 0x1C), 2);
  EXPECT_NE(m.read16(kRecord + 0x20) & pc::kFlagCarry, 0);
}

TEST(Dpmi, CallRecordOutsideMemoryIsRefused) {
  Rig rig;
  pc::Regs32 r = with_ax(0x0300);
  r.ebx = 0x21;
  // A 32h-byte record starting here would run past 4 GiB and wrap round to low addresses.
  r.edi = 0xFFFFFFF0u;
  r = host_call(rig, r);
  EXPECT_TRUE(r.carry());
  EXPECT_EQ(r.eax & 0xFFFF, 0x8021u);
}

TEST(Dpmi, FreeMemoryInfoAndOneBlockInTheExtendedArea) {
  pc::MachineConfig c;
  c.extended_memory_bytes = 4u << 20;
  Rig rig(c);
  pc::Regs32 info = with_ax(0x0500);
  info.edi = kRecord;
  EXPECT_FALSE(host_call(rig, info).carry());
  EXPECT_EQ(rig.memory().read32(kRecord), 4u << 20);
  EXPECT_EQ(rig.memory().read32(kRecord + 8), (4u << 20) / 4096);

  pc::Regs32 too_big = with_ax(0x0501);
  // The size is BX:CX, so 0040h:0001h is 400001h bytes.
  too_big.ebx = 0x0040;  // 4 MiB + 1 byte
  too_big.ecx = 0x0001;
  too_big = host_call(rig, too_big);
  EXPECT_TRUE(too_big.carry());
  EXPECT_EQ(too_big.eax & 0xFFFF, 0x8013u);

  pc::Regs32 all = with_ax(0x0501);
  all.ebx = 0x0040;
  all.ecx = 0x0000;
  all = host_call(rig, all);
  ASSERT_FALSE(all.carry());
  EXPECT_EQ(((all.ebx & 0xFFFF) << 16) | (all.ecx & 0xFFFF), pc::kExtendedBase);
  // With the whole area taken, even one byte is refused.
  EXPECT_TRUE(host_call(rig, [] { pc::Regs32 r = with_ax(0x0501); r.ecx = 1; return r; }()).carry());

  host_call(rig, info);
  EXPECT_EQ(rig.memory().read32(kRecord), 0u);

  pc::Regs32 free = with_ax(0x0502);
  // SI:DI carries the block's handle from the allocation to the release.
  free.esi = all.esi;
  free.edi = all.edi;
  EXPECT_FALSE(host_call(rig, free).carry());
  const pc::Regs32 again = host_call(rig, free);
  EXPECT_TRUE(again.carry());
  EXPECT_EQ(again.eax & 0xFFFF, 0x8023u);
  host_call(rig, info);
  EXPECT_EQ(rig.memory().read32(kRecord), 4u << 20);
}

TEST(Dpmi, VectorsAreKeptAndUnknownFunctionsRefused) {
  Rig rig;
  pc::Regs32 set = with_ax(0x0205);
  set.ebx = 0x00;
  set.ecx = 0x0123;
  set.edx = 0x00456789;
  EXPECT_FALSE(host_call(rig, set).carry());
  pc::Regs32 get = with_ax(0x0204);
  get.ebx = 0x00;
  get = host_call(rig, get);
  EXPECT_EQ(get.ecx & 0xFFFF, 0x0123u);
  EXPECT_EQ(get.edx, 0x00456789u);

  // Only AX takes the error code; the ABCDh above it must survive.
  const pc::Regs32 unknown = host_call(rig, with_ax(0xABCD0000u | 0x0800));
  EXPECT_TRUE(unknown.carry());
  EXPECT_EQ(unknown.eax, 0xABCD8001u);
}

TEST(Dpmi, DosMemoryComesFromTheDosArena) {
  Rig rig;
  pc::Regs32 a = with_ax(0x0100);
  a.ebx = 0x100;
  a = host_call(rig, a);
  ASSERT_FALSE(a.carry());
  EXPECT_GE(a.eax & 0xFFFF, 0x2000u);
  pc::Regs32 f = with_ax(0x0101);
  f.edx = a.edx;
  EXPECT_FALSE(host_call(rig, f).carry());
  EXPECT_TRUE(host_call(rig, f).carry());
}

}  // namespace
