/*
 * Pins down the exact layout and the failure behaviour of the run-time library's stack allocator,
 * DOS blocks and raw memory access. Each test runs a main block as a program, reads the top of the
 * stack around an allocation and compares it with the returned address and the references stored
 * in memory. Where a failing call has to return, the block first calls rt_set_error_trap(0) and
 * then collects the number with rt_take_error.
 */
#include <cmath>
#include <cstdint>
#include <vector>

#include "program_fixture.h"
#include "platform/bit_cast.h"
#include "platform/machine.h"
#include "rtlib/core_internal.h"
#include "rtlib/rt.h"

namespace rt_test {
namespace {

using MemoryTest = ProgramTest;

uint32_t high_half(Address slot) {
  return static_cast<uint32_t>(rt_peek_int(slot + 4));
}

TEST_F(MemoryTest, OneDimensionalArrayIsAHeaderAndOneContiguousBlock) {
  run([] {
    const Address top = rt_get_top();
    const Address a = rt_alloc_array(1, {230400});
    EXPECT_EQ(a, top + 4);
    EXPECT_EQ(rt_load_ref(top), a);
    EXPECT_EQ(rt_get_top(), a + 230400);
    EXPECT_NE(rt_host_bytes(a, 230400), nullptr);
    const Address b = rt_alloc_array(1, {5});
    EXPECT_EQ(rt_alloc_bytes(0), b + 8);  // 5 bytes, top rounded up to 4
  });
}

TEST_F(MemoryTest, RealArrayUsesEightByteReferencesMarkedAsReals) {
  run([] {
    const Address top = rt_get_top();
    // An 8-byte header, then three 8-byte slots (24 bytes), then three rows of two reals (16 bytes
    // each), so row i starts at a + 24 + 16 * i.
    const Address a = rt_alloc_array(8, {3, 2});
    EXPECT_EQ(a, top + 8);
    EXPECT_EQ(rt_load_ref(top), a);
    EXPECT_EQ(high_half(top), 0x3FF00000u);
    for (uint32_t i = 0; i < 3; ++i) {
      EXPECT_EQ(rt_load_ref(a + 8 * i), a + 24 + 16 * i) << i;
      EXPECT_EQ(high_half(a + 8 * i), 0x3FF00000u) << i;
      const double as_real = rt_peek_real(a + 8 * i);
      EXPECT_TRUE(as_real >= 1.0 && as_real < 2.0);
    }
    EXPECT_EQ(rt_get_top(), a + 24 + 48);
  });
}

TEST_F(MemoryTest, BlocksFollowDepthFirstInSlotOrder) {
  run([] {
    const Address a = rt_alloc_array(1, {192, 256});
    for (uint32_t row = 0; row < 192; ++row) EXPECT_EQ(rt_load_ref(a + 4 * row), a + 768 + 256 * row);
    EXPECT_EQ(rt_get_top(), a + 768 + 192 * 256);

    // Three levels: each middle block is followed by its own rows.
    const Address b = rt_alloc_array(4, {2, 3, 5});
    // A middle block takes 3 * 4 = 12 bytes and a row 5 * 4 = 20, so the rows of first lie at
    // first + 12, + 32 and + 52, and second starts at first + 72.
    const Address first = rt_load_ref(b);
    const Address second = rt_load_ref(b + 4);
    EXPECT_EQ(first, b + 8);
    EXPECT_EQ(rt_load_ref(first), first + 12);
    EXPECT_EQ(rt_load_ref(first + 8), first + 12 + 2 * 20);
    EXPECT_EQ(second, first + 12 + 3 * 20);
    EXPECT_EQ(rt_get_top(), second + 12 + 3 * 20);

    // An empty outer block has no sub-trees, however long they would be.
    const Address empty = rt_alloc_array(1, {0, 0x7FFFFFFF});
    EXPECT_EQ(rt_get_top(), empty);
  });
}

TEST_F(MemoryTest, ElementSizesAndTheirSlots) {
  struct Case {
    int32_t size;
    uint32_t bytes;  // of a 10-element array, header included
  };
  // Ten single bytes round up to 12, sizes 2 and 3 occupy 4 bytes an element like size 4, and
  // reals need 8-byte elements and an 8-byte header.
  const std::vector<Case> cases = {{1, 4 + 12}, {2, 4 + 40}, {3, 4 + 40}, {4, 4 + 40}, {8, 8 + 80}};
  run([&] {
    for (const Case& c : cases) {
      const Address top = rt_get_top();
      rt_alloc_array(c.size, {10});
      EXPECT_EQ(rt_get_top() - top, c.bytes) << c.size;
    }
  });
}

TEST_F(MemoryTest, BadRequestsRaiseErrorsAndTakeNothing) {
  run([] {
    rt_set_error_trap(0);
    const Address top = rt_get_top();
    auto check = [&](Address result, int32_t error, const char* what) {
      EXPECT_EQ(result, 0u) << what;
      EXPECT_EQ(rt_take_error(), error) << what;
      EXPECT_EQ(rt_get_top(), top) << what;
    };
    check(rt_alloc_array(5, {10}), 5, "size 5");
    check(rt_alloc_array(16, {10}), 5, "size 16");
    check(rt_alloc_array(0, {10}), 5, "size 0");
    check(rt_alloc_array(1, {}), 5, "no dimension");
    check(rt_alloc_array(1, {4, -1}), 2, "negative count");
    // 2^29 slots of 8 bytes make 2^32, which is 0 in 32-bit arithmetic, so the size has to be
    // worked out in a wider type to be refused.
    check(rt_alloc_array(8, {0x20000000, 2}), 2, "wrapping size");
    check(rt_alloc_array(1, {0x7FFFFFFF, 0x7FFFFFFF, 0x7FFFFFFF}), 2, "huge tree");
    // About 2^71 bytes, so a 64-bit sum would wrap as well.
    check(rt_alloc_array(1, {0x7FFFFFFF, 511, 0x7FFFFFFF}), 2, "tree beyond 64 bits");
    check(rt_alloc_bytes(-1), 2, "negative bytes");
    check(rt_alloc_bytes(0x7FFFFFFF), 2, "more than there is");
  });
}

TEST_F(MemoryTest, TopNeverReachesTheLimit) {
  run([] {
    rt_set_error_trap(0);
    const Address top = rt_get_top();
    const int32_t free = rt_free_space();
    ASSERT_GT(free, 8);
    // The limit is 3 modulo 4 and the top a multiple of 4, so free is 3 modulo 4 too. With free =
    // 4095, a request of 4093 rounds up to 4096 and fails, while fits = 4092 goes in and leaves 3
    // bytes.
    EXPECT_EQ(top + static_cast<uint32_t>(free), rt_internal::stack_limit());
    EXPECT_EQ(rt_internal::stack_limit() % 4096, 4095u);  // the last byte of whole pages
    EXPECT_EQ(rt_alloc_bytes(free), 0u);                  // new top would equal the limit
    EXPECT_EQ(rt_take_error(), 2);
    EXPECT_EQ(rt_alloc_bytes(free - 2), 0u);  // rounded up, it would pass it
    EXPECT_EQ(rt_take_error(), 2);
    EXPECT_EQ(rt_get_top(), top);
    const int32_t fits = (free - 1) & ~3;
    EXPECT_EQ(rt_alloc_bytes(fits), top);
    EXPECT_EQ(rt_take_error(), 0);
    EXPECT_GT(rt_free_space(), 0);
    EXPECT_EQ(rt_alloc_bytes(0), rt_get_top());
    EXPECT_EQ(rt_take_error(), 0);
    // The 3 bytes left cannot even hold the 4-byte header.
    EXPECT_EQ(rt_alloc_array(1, {4}), 0u);
    EXPECT_EQ(rt_take_error(), 2);
  });
}

TEST_F(MemoryTest, FullStackEndsTheProgramByDefault) {
  EXPECT_EQ(run_any([] {
              rt_alloc_bytes(rt_free_space());
              ADD_FAILURE() << "allocation returned";
            }),
            2);
  EXPECT_EQ(host_.console, report(2, ": OUT OF MEMORY"));
}

TEST_F(MemoryTest, ZeroBytesAndFramesGiveBackWhatTheyTook) {
  run([] {
    const Address top = rt_get_top();
    EXPECT_EQ(top % 4, 0u);
    EXPECT_EQ(rt_alloc_bytes(0), top);
    EXPECT_EQ(rt_get_top(), top);
    {
      // The frame's destructor puts the top back to where it was at construction, releasing both
      // allocations at once.
      RtFrame frame;
      rt_alloc_bytes(100);
      rt_alloc_array(8, {7, 7});
    }
    EXPECT_EQ(rt_get_top(), top);
    rt_set_top(top - 4);  // below stack_base: ignored
    rt_set_top(0xFFFFFFF0u);
    EXPECT_EQ(rt_get_top(), top);
  });
}

TEST_F(MemoryTest, ReservedRealsArePackedAsAReferenceSlot) {
  run([] {
    const Address top = rt_get_top();
    // The double is only a carrier: its low half is the block's address and its high half the mark
    // of a real array's slot. No header is stored, so three reals take just 24 bytes.
    const auto bits = pc::bit_cast<uint64_t>(rt_reserve_reals(3));
    EXPECT_EQ(bits >> 32, 0x3FF00000u);
    EXPECT_EQ(static_cast<uint32_t>(bits), top);
    EXPECT_EQ(rt_get_top(), top + 24);
  });
}

TEST_F(MemoryTest, DosMemoryFromTheHostThenRefused) {
  run([] {
    rt_set_error_trap(0);
    const int32_t segment = rt_dos_alloc(16);
    EXPECT_EQ(rt_take_error(), 0);
    EXPECT_GT(segment, 0);
    EXPECT_LT(segment, 0xA000);
    rt_dos_free(segment);
    EXPECT_EQ(rt_take_error(), 0);

    EXPECT_EQ(rt_dos_alloc(0xFFFF), 0);
    EXPECT_EQ(rt_take_error(), 2);
    // After the failed call the register block holds DOS's answer: code 8, too little memory, in
    // ax and the size of the largest free block in bx, hence less than the FFFFh asked for.
    const RegisterBlock* r = rt_register_block();
    EXPECT_EQ(r->ax, 8);
    EXPECT_EQ(r->error_code, 8);
    EXPECT_GT(r->bx, 0);
    EXPECT_LT(r->bx, 0xFFFF);

    rt_dos_free(0x0123);  // not a block
    EXPECT_EQ(rt_take_error(), 2);
  });
}

TEST_F(MemoryTest, AccessOutsideMemoryIsHarmless) {
  run([] {
    const uint32_t size = rt_memory().size();
    EXPECT_EQ(rt_host_bytes(size - 4, 8), nullptr);
    // FFFFFFF0h + 20h wraps to 10h, which would look like a valid end if it were computed in 32
    // bits.
    EXPECT_EQ(rt_host_bytes(0xFFFFFFF0u, 0x20), nullptr);
    EXPECT_NE(rt_host_bytes(size - 4, 4), nullptr);
    rt_poke_int(size - 2, 0x11223344);  // the part outside is dropped
    // Bytes 44h and 33h fit; the two beyond the end read back as FFh.
    EXPECT_EQ(static_cast<uint32_t>(rt_peek_int(size - 2)), 0xFFFF3344u);
    // Accesses at the top of the address space do not wrap round to 0.
    const int32_t vector0 = rt_peek_int(0);
    rt_poke_real(0xFFFFFFFCu, 1.0);
    rt_poke_int(0xFFFFFFFEu, -1);
    EXPECT_EQ(rt_peek_int(0), vector0);
    EXPECT_EQ(pc::bit_cast<uint64_t>(rt_peek_real(0xFFFFFFFCu)), ~uint64_t{0});
    EXPECT_TRUE(std::isnan(rt_peek_real(size)));
    const Address a = rt_alloc_bytes(8);
    rt_poke_real(a, -2.75);
    EXPECT_EQ(rt_peek_real(a), -2.75);
  });
}

}  // namespace
}  // namespace rt_test
