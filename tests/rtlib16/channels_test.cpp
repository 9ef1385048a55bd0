// The shared channels in the 16-bit build: numbers are 16 bits wide.
#include <cstdint>
#include <string>

#include "program16_fixture.h"
#include "rtlib16/rt16.h"

namespace rt16_test {
namespace {

using namespace rt16;
using Channels16Test = Program16Test;

constexpr Channel kRing = 8;

// Collects what the channel holds up to 0x1A, which serves as the end mark. The cap of 300 reads
// ends the loop even if that byte does not come.
std::string ring_text() {
  std::string out;
  for (int i = 0; i < 300; ++i) {
    const Int c = rt_read_byte(kRing);
    if (c == 0x1A) break;
    out += static_cast<char>(c);
  }
  return out;
}

void ring_load(const std::string& text) {
  rt_reset_output(kRing);
  // The cast to uint8_t keeps a char above 127 from turning negative where char is signed.
  for (char c : text) rt_write_char(static_cast<uint8_t>(c), kRing);
}

TEST_F(Channels16Test, DecimalAndHexadecimalOutputAtSixteenBits) {
  run([] {
    rt_reset_output(kRing);
    for (Int v : {Int{0}, Int{7}, Int{-7}, Int{32767}, Int{-32768}, Int{10000}}) {
      rt_write_int(v, kRing);
      rt_write_char(' ', kRing);
    }
    rt_write_hex(0x0A5F, kRing);
    EXPECT_EQ(ring_text(), "0 7 -7 32767 -32768 10000 0A5F");
  });
}

TEST_F(Channels16Test, NumberInputWrapsAtSixteenBits) {
  run([] {
    ring_load("x-1_2 65537 -32768 99999;");
    // The x is skipped, the minus is taken and the underscore between the digits is passed over,
    // which leaves -12.
    EXPECT_EQ(rt_read_int(kRing), -12);
    EXPECT_EQ(rt_read_int(kRing), 1);  // 65537 mod 2^16
    EXPECT_EQ(rt_read_int(kRing), -32768);
    // 99999 is 1869F in hexadecimal; its low 16 bits, 869F, read as a signed number are -31073.
    EXPECT_EQ(rt_read_int(kRing), static_cast<Int>(99999 - 131072));
    EXPECT_EQ(rt_read_int(kRing), 0);  // end of file
    ring_load("zz_beef7");
    // Taking in the 7 as well would leave EEF7 in 16 bits.
    EXPECT_EQ(rt_read_hex(kRing), 0xBEEF);  // four digits at most
  });
}

TEST_F(Channels16Test, ConsoleTextAndBadDevice) {
  // An untrapped error ends the block with its number as the exit code, hence run_any.
  EXPECT_EQ(run_any([] {
              rt_write_text("Hi"_rt, 0);
              rt_write_newline(0);
              rt_write_char('x', 9);
            }),
            3);
  EXPECT_EQ(host_.console, "Hi\r\n" + report16(3, ": I/O ERROR"));
}

TEST_F(Channels16Test, MissingFileTrapped) {
  run([] {
    rt_set_error_trap(0);
    EXPECT_EQ(rt_open_file("NO_SUCH.FIL"_rt, 0), 0xFFFF);
    EXPECT_EQ(rt_take_error(), 3);
    EXPECT_EQ(rt_register_block()->error_code, 2);
  });
}

}  // namespace
}  // namespace rt16_test
