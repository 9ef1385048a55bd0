// How a run-time build lends its services to the shared channels and files.
// A Port is a type with static members only:
//
//   using Int = int32_t or int16_t;   the build's integer (numbers, handles)
//   memory(), machine()               the emulated PC the program runs on
//   bios(n, regs)                     the build's real-mode service call
//   dos(regs)                         a DOS request (AH = function), recorded
//                                     in the build's RegisterBlock
//   raise_error(n)                    the build's run-time error
//   record_dos_error(code)            error field of the RegisterBlock
//   kData                             the data segment and the offsets of
//                                     the file name, console line, file
//                                     buffers and scratch area in it
//   clear_for_form_feed()             what form feed on the console clears
//   video_mode()                      the mode the screen window writes in
//   colour(), set_colour(c)           the text colour word of the window
//   graphics_text(c, unit)            true when the build drew c itself
//                                     (the 32-bit build's VESA modes)
//   draw_cell_8x8(x, y, c, fg, bg)    an opaque 8 x 8 character in mode 13h
#pragma once

#include <concepts>
#include <cstdint>

#include "platform/machine.h"

namespace rtio {

// Where a build keeps the channels' buffers: its data segment and the
// offsets in it.
struct DataArea {
  uint16_t segment, file_name, console_line, input_buffer, output_buffer, scratch;
};

template <class P>
concept Port = requires(pc::Regs& regs, uint8_t byte, uint32_t word, int32_t x) {
  requires std::same_as<typename P::Int, int32_t> || std::same_as<typename P::Int, int16_t>;
  { P::memory() } -> std::same_as<pc::Memory&>;
  { P::machine() } -> std::same_as<pc::Machine&>;
  P::bios(byte, regs);
  P::dos(regs);
  P::raise_error(x);
  P::record_dos_error(uint16_t{0});
  { P::kData } -> std::convertible_to<DataArea>;
  P::clear_for_form_feed();
  { P::video_mode() } -> std::convertible_to<uint16_t>;
  { P::colour() } -> std::convertible_to<uint32_t>;
  P::set_colour(word);
  { P::graphics_text(byte, byte) } -> std::same_as<bool>;
  P::draw_cell_8x8(x, x, byte, word, word);
};

// BIOS data area fields (segment 0) the channels read.
constexpr uint32_t kBdaColumns = 0x44A;       // word: text columns
constexpr uint32_t kBdaPageOffset = 0x44E;    // word: start of the active page in video memory
constexpr uint32_t kBdaCursors = 0x450;       // 8 words: column, row per page
constexpr uint32_t kBdaActivePage = 0x462;    // byte
constexpr uint32_t kBdaRowsMinusOne = 0x484;  // byte

constexpr uint8_t kEndOfFile = 0x1A;
constexpr int kErrorIo = 3;

// BIOS modes up to 3, and 7.
constexpr bool is_text_mode(uint16_t mode) {
  return mode <= 3 || mode == 7;
}

inline pc::Regs service_call(uint16_t ax) {
  pc::Regs r;
  r.ax = ax;
  return r;
}

// Ticks since midnight (interrupt 1Ah, 00h), through the build's service call.
template <Port P>
uint32_t bios_ticks() {
  pc::Regs r = service_call(0x0000);
  P::bios(0x1A, r);
  return (static_cast<uint32_t>(r.cx) << 16) | r.dx;
}

}  // namespace rtio
