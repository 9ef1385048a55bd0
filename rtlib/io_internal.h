// What the channel, file and video modules of the run-time library share:
// the shared channels and files bound to this build, the screen services
// that the screen-window device and the console borrow from the video
// module, and the BIOS data area fields they read.
#pragma once

#include <cstdint>

#include "platform/machine.h"
#include "rtio/channels.h"
#include "rtlib/rt.h"
#include "rtlib/rt_internal.h"

namespace rt_internal {

using pc::linear;

// BIOS data area fields (segment 0).
constexpr uint32_t kBdaMode = 0x449;          // byte: current video mode
constexpr uint32_t kBdaColumns = 0x44A;       // word: text columns
constexpr uint32_t kBdaPageOffset = 0x44E;    // word: start of the active page in video memory
constexpr uint32_t kBdaCursors = 0x450;       // 8 words: column, row per page
constexpr uint32_t kBdaActivePage = 0x462;    // byte
constexpr uint32_t kBdaRowsMinusOne = 0x484;  // byte
constexpr uint32_t kBdaCharHeight = 0x485;    // word: scan lines per character
constexpr uint32_t kVector43 = 0x43 * 4;      // far pointer to the graphics character set

constexpr uint8_t kEndOfFile = 0x1A;

// This build's services as the shared channels and files use them.
struct Port32 {
  using Int = int32_t;
  static pc::Memory& memory() { return rt_internal::memory(); }
  static pc::Machine& machine() { return rt_internal::machine(); }
  static void bios(uint8_t number, pc::Regs& regs) { real_interrupt(number, regs); }
  static void dos(pc::Regs& regs) { dos_call(regs); }
  static void raise_error(int32_t number) { rt_raise_error(number); }
  static void record_dos_error(uint16_t code) { rt_register_block()->error_code = code; }
  static constexpr rtio::DataArea kData{kDataSegment, kFileNameOffset, kConsoleLineOffset,
                                        kInputBufferOffset, kOutputBufferOffset, kScratchOffset};
  static void clear_for_form_feed();
  static uint16_t video_mode();
  static uint32_t colour() { return rt_video_state().colour; }
  static void set_colour(uint32_t value) { rt_set_colour(value); }
  static bool graphics_text(uint8_t character, uint8_t unit);
  static void draw_cell_8x8(int32_t x, int32_t y, uint8_t character, uint32_t foreground, uint32_t background);
};

// The program's channels and files (channels.cpp).
rtio::Channels<Port32>& channels();

// --- video.cpp: screen services ---
uint16_t current_mode();           // VideoState mode
bool is_text_mode(uint16_t mode);  // BIOS modes up to 3, and 7
uint8_t active_page();
void set_bios_cursor(uint8_t row, uint8_t column);  // int 10h 02h on the active page
// Scrolls the whole text screen blank and homes the BIOS cursor.
void clear_text_screen();
// One character of graphics text (device 6 in VESA modes).
void graphics_text_char(uint8_t character, uint8_t unit);
// An 8-pixel-wide cell of h rows from the glyph at glyph_address, opaque,
// without moving the graphics cursor.
void draw_cell(int32_t x, int32_t y, uint32_t glyph_address, uint32_t h, uint32_t foreground,
               uint32_t background);

}  // namespace rt_internal
