// The 32-bit run-time library: the operations programs call, and the shared
// records RegisterBlock, Channel, VideoState. The library owns the process:
// rt_run starts it, runs the program's main block and ends it. Every
// operation works on the emulated PC that rt_run was given.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <span>
#include <string_view>

#include "rtio/frame.h"
#include "rtio/registers.h"
#include "rtio/text.h"

namespace pc {
class Machine;
class Memory;
}  // namespace pc

// A flat 32-bit address in the emulated PC's memory (arrays, buffers).
using Address = uint32_t;

// Channel, RtText and the _rt literal, TextWindow: shared with the 16-bit build.

// ---------------------------------------------------------------------------
// Start-up, exit and run-time errors

// Runs one program on the machine: start-up, the main block, the exit
// sequence and the DOS terminate. Returns the process exit code. Control
// exceptions of the machine (pc::PowerOff) pass through.
int rt_run(pc::Machine& machine, const std::function<void()>& main_block);

// Raises run-time error 1..15 under fatal_mask: fatal errors never return.
void rt_raise_error(int32_t number);
void rt_set_error_trap(int32_t mask);  // low 16 bits become fatal_mask
int32_t rt_take_error();               // last_error, then cleared
[[noreturn]] void rt_stop();           // normal end through the exit sequence
[[noreturn]] void rt_restart();        // run the main block again from the start
int32_t rt_restarted();                // -1 after a restart, else 0

// Integer division as program code does it: by zero raises error 1; when
// error 1 is not fatal the quotient is 7FFFFFFFh and the remainder 0.
int32_t rt_div(int32_t dividend, int32_t divisor);
int32_t rt_mod(int32_t dividend, int32_t divisor);

// ---------------------------------------------------------------------------
// Channels and text and number I/O

void rt_write_char(int32_t character, Channel channel);
void rt_write_newline(Channel channel);
void rt_write_text(RtText text, Channel channel);
void rt_write_zero_text(std::string_view text, Channel channel);         // up to a zero byte
void rt_write_a0_text(std::span<const uint8_t> text, Channel channel);   // up to the byte A0h
void rt_write_int(int32_t value, Channel channel);
void rt_write_hex(uint32_t value, Channel channel);  // exactly 8 digits

int32_t rt_read_byte(Channel channel);
int32_t rt_read_int(Channel channel);
uint32_t rt_read_hex(Channel channel);
void rt_push_back();  // the next read returns the last byte read again
// As count rt_read_byte calls whose bytes are dropped (a buffered file
// channel seeks past them).
void rt_skip_input(Channel channel, uint32_t count);

void rt_reset_input(Channel channel);
void rt_reset_output(Channel channel);
void rt_flush(Channel channel);

// modes: wrap mode in the low byte, cursor_by_data in the high byte.
void rt_define_window(int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t modes, bool clear);
const TextWindow& rt_text_window();
void rt_recolour(int32_t attribute, int32_t first_row, int32_t first_column, int32_t last_row,
                 int32_t last_column);

// ---------------------------------------------------------------------------
// Files

int32_t rt_open_file(RtText name, int32_t mode);  // 0 read, 1 create; FFFFh on failure
void rt_set_open_mode(int32_t letter, int32_t handle);
void rt_close_file(int32_t handle);
void rt_read_sectors(int32_t drive, uint32_t first_sector, int32_t count, Address buffer);
void rt_write_sectors(int32_t drive, uint32_t first_sector, int32_t count, Address buffer);

// ---------------------------------------------------------------------------
// Keyboard, mouse and interrupt calls

using RegisterBlock = rtio::RegisterBlockOf<int32_t>;

RegisterBlock* rt_register_block();
void rt_interrupt(int32_t number);
int32_t rt_key_waiting();  // -1 when a keystroke waits

void rt_set_break_handling(bool on);
int32_t rt_take_break();  // break_flag, then cleared
void rt_start_program(RtText name);

void rt_port_out(int32_t width, int32_t port, int32_t value);  // width 0: byte, else word
int32_t rt_port_in(int32_t width, int32_t port);
int32_t rt_peek(int32_t segment, int32_t offset);
void rt_poke(int32_t byte, int32_t segment, int32_t offset);
void rt_move(int32_t count, int32_t source_segment, int32_t source_offset, int32_t dest_segment,
             int32_t dest_offset);
void rt_interrupts(int32_t enable);
void rt_tone(int32_t divisor, int32_t ticks, int32_t sound);

// ---------------------------------------------------------------------------
// Video modes, frame-buffer copy and graphics text

struct VideoState {
  uint16_t mode;
  int32_t screen_width, screen_height, bytes_per_line, bytes_per_pixel;
  uint16_t write_bank, read_bank;
  uint8_t bank_shift, read_window;
  uint32_t font_8x8, font_8x14;
  uint32_t colour;
  uint16_t cursor_x, cursor_y;
};

void rt_set_video_mode(int32_t mode);
void rt_put_image(Address source, int32_t rows, int32_t columns, int32_t y, int32_t x,
                  int32_t source_row_length);
void rt_locate(int32_t row, int32_t column);
void rt_set_pixel(int32_t x, int32_t y, uint32_t colour);
int32_t rt_read_pixel(int32_t x, int32_t y);
void rt_clear_screen();
void rt_move_to(int32_t x, int32_t y);
void rt_line_to(int32_t x, int32_t y, uint32_t colour, uint8_t style = 0);
void rt_set_colour(uint32_t value);
const VideoState& rt_video_state();

// ---------------------------------------------------------------------------
// Arrays and memory (the procedure stack)

Address rt_alloc_array(int32_t element_size, std::initializer_list<int32_t> counts);
Address rt_alloc_bytes(int32_t n);
int32_t rt_free_space();
Address rt_get_top();
void rt_set_top(Address top);
double rt_reserve_reals(int32_t n);
int32_t rt_dos_alloc(int32_t paragraphs);  // real-mode segment
void rt_dos_free(int32_t segment);

// A procedure gives back what it took from the procedure stack on return.
using RtFrame = rtio::ProcedureFrame<Address, rt_get_top, rt_set_top>;

// Program access to the emulated memory that arrays live in.
pc::Memory& rt_memory();
uint8_t* rt_host_bytes(Address address, uint32_t length);  // nullptr when out of memory
Address rt_load_ref(Address slot);                          // the 4-byte reference in a slot
int32_t rt_peek_int(Address address);
void rt_poke_int(Address address, int32_t value);
double rt_peek_real(Address address);
void rt_poke_real(Address address, double value);

// ---------------------------------------------------------------------------
// Real arithmetic and maths functions

// Sticky exception flags of the program's real arithmetic (bit 0 invalid,
// bit 2 division by zero, bit 3 overflow, bit 4 underflow), set only by the
// checked operations below and cleared only at start-up.
uint8_t rt_real_flags();
constexpr uint8_t kRealInvalid = 0x01, kRealZeroDivide = 0x04, kRealOverflow = 0x08,
                  kRealUnderflow = 0x10;

double rt_int_to_real(int32_t value);

// rt_real_to_int is inline: the viewers convert some 20000 reals a frame.
// Its common path (no flag set, the value inside the 32-bit range, a
// processor that rounds to even in one instruction whatever the rounding
// mode) reads the flags and rounds; everything else, every error among it,
// is the out-of-line checked conversion.
namespace rt_detail {
extern const uint8_t* real_flags;  // the run's sticky flags behind rt_real_flags(); none outside rt_run
extern const bool round_to_even;  // the processor has roundsd (SSE4.1)
int32_t real_to_int_checked(double value);
}  // namespace rt_detail

inline int32_t rt_real_to_int(double value) {
#if defined(__GNUC__) && defined(__x86_64__)
  constexpr uint8_t kTested = kRealInvalid | kRealZeroDivide | kRealOverflow | kRealUnderflow;
  if (rt_detail::round_to_even && value >= -2147483648.5 && value < 2147483647.5 &&
      (*rt_detail::real_flags & kTested) == 0) [[likely]] {
    double rounded;
    asm("roundsd $8, %1, %0" : "=x"(rounded) : "x"(value));  // mode 8: to even, no precision trap
    return static_cast<int32_t>(rounded);
  }
#endif
  return rt_detail::real_to_int_checked(value);
}
// rt_real_to_int of n reals at once, for loops that convert many: true,
// with out[k] = rt_real_to_int(in[k]) for every k, when no conversion among
// them would flag or raise anything (no flag set, every value inside the
// 32-bit range, a processor with the rounding instruction). Otherwise false,
// out partly written: the caller then converts one by one, in its own
// order, as the plain loop it stands for does. It rounds two at a time; the
// plain loop of rt_real_to_int is its reference.
bool rt_reals_to_ints(const double* in, int32_t* out, int32_t n);
double rt_real_div(double a, double b);  // a / b, flagging division by zero and overflow
double rt_real_mul(double a, double b);
double rt_real_add(double a, double b);
double rt_real_sub(double a, double b);
double rt_sqrt(double x);
double rt_sin(double x);
double rt_cos(double x);
double rt_tan(double x);
double rt_arcsin(double x);
double rt_arccos(double x);
double rt_atan2(double y, double x);
double rt_ln(double x);
double rt_log10(double x);
double rt_exp(double x);
double rt_real_rem(double a, double b);
double rt_real_abs(double x);
void rt_write_real(double value, Channel channel);
void rt_set_real_format(int32_t decimals, int32_t width);
double rt_read_real(Channel channel);

int32_t rt_random(int32_t n);
void rt_seed_random(int32_t value);
uint32_t rt_microseconds();
int32_t rt_abs_int(int32_t value);
int32_t rt_swap_bytes(int32_t value);
int32_t rt_sign_extend_byte(int32_t value);
