// Video BIOS mode functions (int 10h) and the table of video modes.
//
//   AH=00h  set mode AL (bit 7: keep video memory); clears the screen, loads
//           the default palette, updates the BIOS data area
//   AH=05h  select active display page AL
//   AH=0Bh  BH=00h background / border colour BL; BH=01h CGA palette BL
//   AH=0Fh  get mode: AL mode (bit 7 as given at the mode set), AH columns,
//           BH active page
//   AH=10h  palette: AL=00h attribute register BL <- BH, 02h all 16 + border
//           from ES:DX, 07h read attribute register BL -> BH, 10h DAC entry
//           BX <- DH,CH,CL, 12h DAC entries BX.. (CX of them) from ES:DX,
//           15h read DAC entry BL -> DH,CH,CL, 17h read entries to ES:DX
//   AH=12h  BL=10h EGA information: BH 0 (colour), BL 3 (256 KB)
//   AH=1Ah  AL=00h display combination: AL 1Ah, BL 08h (VGA colour)
//
// BIOS data area fields kept: 449h mode, 44Ah columns, 44Ch page size,
// 44Eh page offset, 450h cursors of pages 0..7, 460h cursor shape,
// 462h active page, 463h CRT controller port, 465h/466h CGA mode and
// palette, 484h rows - 1, 485h character height, 487h..489h VGA flags.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/machine.h"
#include "platform/vga_dac.h"
#include "platform/vga_memory.h"

namespace pc {

struct VideoHardware;

enum class ScanOut : uint8_t {
  Text,    // character and attribute pairs in RAM at memory_base
  Cga,     // 2 or 1 bits per pixel in RAM at B8000h, odd rows at +2000h
  Planar,  // four bit planes, one bit per pixel each
  Packed,  // bytes_per_pixel bytes per pixel in linear memory
};

enum class AttrPalette : uint8_t { Identity, Cga4, Cga2, Mono, TwoColour };

struct VideoMode {
  uint16_t number;  // BIOS mode 00h..13h, VESA mode 100h and above
  ScanOut scan_out;
  MemoryModel window;      // what A0000h..AFFFFh shows
  uint16_t width, height;  // pixels (text: columns x 8 by rows x 16)
  uint8_t columns, rows, char_height;
  uint8_t bits_per_pixel;
  uint32_t memory_base;  // text and CGA RAM
  uint16_t bytes_per_line;
  uint32_t page_bytes;
  uint8_t pages;
  AttrPalette attr_palette;
  // Direct-colour layout (16- and 32-bit VESA modes): field sizes and
  // positions of red, green, blue and the reserved bits.
  uint8_t red_size, red_pos, green_size, green_pos, blue_size, blue_pos, rsvd_size, rsvd_pos;

  constexpr bool is_vesa() const { return number >= 0x100; }
  constexpr bool is_text() const { return scan_out == ScanOut::Text; }
  constexpr uint32_t bytes_per_pixel() const { return (bits_per_pixel + 7u) / 8u; }
};

const VideoMode* find_mode(uint16_t number);
const VideoMode* const* vesa_modes();  // nullptr-terminated list

// The byte kept in 449h while a VESA mode is active: no BIOS mode, not 3.
constexpr uint8_t kBdaModeVesa = 0x7F;

// The display's default palette: EGA colours, greys, hue wheels.
const DacTable& default_dac_table();

// The mode set shared by 00h and 4F02h.
void set_video_mode(VideoHardware& hw, const VideoMode& mode, bool keep_memory);

// AH = 00h, 05h, 0Bh, 0Fh, 10h, 12h, 1Ah. False for other functions.
bool int10_mode_service(VideoHardware& hw, Regs& regs);

}  // namespace pc
