// The 16-bit run-time library: the operations a real-mode program calls.
// Everything lives in namespace rt16, so a program of this build cannot
// reach an operation of the 32-bit library by mistake (and the two link
// into one executable side by side). Integers are 16-bit; reals are IEEE
// doubles computed in software, carried as their bit patterns; memory is
// one 64 KB data segment addressed by 16-bit offsets.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <span>
#include <string_view>

#include "platform/bit_cast.h"
#include "rtio/frame.h"
#include "rtio/registers.h"
#include "rtio/text.h"

namespace pc {
class Machine;
}  // namespace pc

namespace rt16 {

using Int = int16_t;
using Offset = uint16_t;  // an address in the data segment

// A stored real: the 8 bytes of an IEEE double. Programs of this build make
// reals from constants and the conversions only; arithmetic is the library's.
struct Real {
  uint64_t bits = 0;
  friend constexpr bool operator==(Real, Real) = default;
};
constexpr Real rt_real(double constant) {
  return Real{pc::bit_cast<uint64_t>(constant)};
}
constexpr double rt_real_value(Real r) {  // for showing a real, not for computing
  return pc::bit_cast<double>(r.bits);
}

// ---------------------------------------------------------------------------
// Start-up, exit and run-time errors

// Runs one program: start-up, the main block, the report of a pending
// error, the exit sequence and the DOS terminate. Returns the exit code.
int rt_run(pc::Machine& machine, const std::function<void()>& main_block);

void rt_raise_error(Int number);  // fatal errors never return
void rt_set_error_trap(uint16_t mask);
Int rt_take_error();
[[noreturn]] void rt_stop();
[[noreturn]] void rt_restart();
Int rt_restarted();  // -1 after a restart, else 0

// Integer division: quotient toward zero, remainder with the dividend's
// sign, left for rt_take_remainder. A zero divisor and -32768 / -1 raise
// error 1; trapped, the quotient is 32767 and the remainder 0.
Int rt_div(Int dividend, Int divisor);
Int rt_take_remainder();
Int rt_abs_int(Int value);

// ---------------------------------------------------------------------------
// Memory: the procedure stack in the data segment

constexpr Offset kStackBase = 0x14A0;
constexpr Offset kStackLimit = 0xFFFF;

// Element size 1, 2 or 8; counts outermost first. Returns the variable
// slot (at the old stack top) that holds the outermost block's reference.
Offset rt_alloc_array(Int element_size, std::initializer_list<Int> counts);
Offset rt_alloc_bytes(uint16_t n);
uint16_t rt_free_space();
Offset rt_get_top();
void rt_set_top(Offset top);

// A procedure gives back what it took from the procedure stack on return.
using RtFrame = rtio::ProcedureFrame<Offset, rt_get_top, rt_set_top>;

// Data-segment words, bytes and reals (offsets wrap inside the segment).
Offset rt_load_ref(Offset slot);
Int rt_peek_int(Offset address);
void rt_poke_int(Offset address, Int value);
uint8_t rt_peek_byte(Offset address);
void rt_poke_byte(Offset address, uint8_t value);
Real rt_peek_real(Offset address);
void rt_poke_real(Offset address, Real value);
// Element [i][j] of a two-dimensional array of 2-byte elements.
Offset rt_element_2d(Offset array_slot, Int i, Int j);

// Absolute memory by segment and offset.
uint8_t rt_peek(uint16_t segment, uint16_t offset);
void rt_poke(uint8_t value, uint16_t segment, uint16_t offset);
void rt_move(uint16_t count, uint16_t source_segment, uint16_t source_offset, uint16_t dest_segment,
             uint16_t dest_offset);
uint16_t rt_data_segment();

Int rt_dos_alloc(uint16_t paragraphs);  // segment, or 0 with the DOS code in error_code
void rt_dos_free(uint16_t segment);

// ---------------------------------------------------------------------------
// Keyboard, interrupt calls, ports

using RegisterBlock = rtio::RegisterBlockOf<Int>;

RegisterBlock* rt_register_block();
void rt_interrupt(Int number);
Int rt_key_waiting();  // -1 when a keystroke waits

void rt_get_vector(uint8_t number, uint16_t& segment, uint16_t& offset);
void rt_set_vector(uint8_t number, uint16_t segment, uint16_t offset);
void rt_set_break_handling(bool on);
Int rt_take_break();
void rt_interrupts(Int enable);
void rt_port_out(Int width, uint16_t port, uint16_t value);  // width 0: byte, else word
uint16_t rt_port_in(Int width, uint16_t port);
void rt_tone(uint16_t divisor, Int ticks, Int sound);
void rt_start_program(RtText name);

struct SystemInfo {
  Int processor;    // 0 8086/8088, 2 80286, 3 80386, 4 80486 or later
  Int coprocessor;  // 0 none, 3 80387
  Int display;      // 0 MDA, 1 CGA, 2 EGA, 3 VGA
  Int monitor;      // 0 monochrome, 1 colour
  Int speed;        // loop passes in one clock tick
};
SystemInfo rt_system_info();

Int rt_random(Int n);
void rt_seed_random(uint16_t value);

// ---------------------------------------------------------------------------
// Channels and text and number I/O, files (as in the 32-bit build)

void rt_write_char(Int character, Channel channel);
void rt_write_newline(Channel channel);
void rt_write_text(RtText text, Channel channel);
void rt_write_zero_text(std::string_view text, Channel channel);
void rt_write_a0_text(std::span<const uint8_t> text, Channel channel);
void rt_write_int(Int value, Channel channel);
void rt_write_hex(uint16_t value, Channel channel);  // exactly 4 digits
Int rt_read_byte(Channel channel);
Int rt_read_int(Channel channel);
uint16_t rt_read_hex(Channel channel);
void rt_push_back();
void rt_reset_input(Channel channel);
void rt_reset_output(Channel channel);
void rt_flush(Channel channel);
void rt_define_window(Int left, Int top, Int right, Int bottom, Int modes, bool clear);
const TextWindow& rt_text_window();
void rt_recolour(Int attribute, Int first_row, Int first_column, Int last_row, Int last_column);
void rt_set_text_colour(uint16_t colour);  // window text: attribute, background in the high nibble

uint16_t rt_open_file(RtText name, Int mode);  // 0 read, 1 create; FFFFh on failure
void rt_set_open_mode(Int letter, Int handle);
void rt_close_file(Int handle);

// ---------------------------------------------------------------------------
// Software reals

// Sticky exception flags, x87 layout.
constexpr uint8_t kRealInvalid = 0x01, kRealDenormal = 0x02, kRealZeroDivide = 0x04,
                  kRealOverflow = 0x08, kRealUnderflow = 0x10, kRealInexact = 0x20;
uint8_t rt_real_status();

enum class Relation : uint8_t { Equal, NotEqual, GreaterEqual, Greater, LessEqual, Less };

Real rt_int_to_real(Int value);
Int rt_real_to_int(Real x);
Real rt_real_add(Real a, Real b);
Real rt_real_sub(Real a, Real b);
Real rt_real_mul(Real a, Real b);
Real rt_real_div(Real a, Real b);
Int rt_real_compare(Real a, Real b, Relation relation);
Real rt_sqrt(Real x);
// Angles in radians.
Real rt_sin(Real x);
Real rt_cos(Real x);
Real rt_tan(Real x);
Real rt_arcsin(Real x);
Real rt_arccos(Real x);
Real rt_atan2(Real y, Real x);
// Natural and common logarithms, e to the x.
Real rt_ln(Real x);
Real rt_log10(Real x);
Real rt_exp(Real x);
// The remainder of a / b (its fraction times b, with the sign of a), and
// the magnitude.
Real rt_real_rem(Real a, Real b);
Real rt_real_abs(Real x);

// ---------------------------------------------------------------------------
// Screen modes, pixels and lines

void rt_set_video_mode(Int mode);
void rt_clear_screen();
void rt_move_to(Int x, Int y);
void rt_line_to(Int x, Int y, uint16_t colour);  // low byte colour (bit 7 XOR), high byte style
void rt_set_pixel(Int x, Int y, uint8_t colour);
Int rt_read_pixel(Int x, Int y);

}  // namespace rt16
