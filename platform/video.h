// The emulated PC's display: a VGA with a VESA BIOS extension.
//
//   int 10h        video BIOS (modes, cursor, scrolling, characters, dots,
//                  character sets) and VESA functions 4F00h..4F05h
//   3C0h..3C1h     attribute controller (palette registers)
//   3C4h..3C5h     sequencer (map mask)
//   3C7h..3C9h     DAC: read index, write index, data (256 x 6-bit RGB)
//   3CEh..3CFh     graphics controller (set/reset, function, bit mask, ...)
//   3D4h..3D5h     CRT controller registers (stored, read back)
//   3DAh           input status 1: bit 3 vertical retrace of a 60 Hz display
//   A0000h..AFFFFh video memory window (planar, chain-4 or a 64 KB VESA bank)
//   B0000h..BFFFFh text and CGA memory: plain RAM of the machine
//   C0000h region  video ROM: the 8 x 8, 8 x 14 and 8 x 16 character sets
//
// The devices behind it live in the vga_* and int10_* files; this facade
// installs them into a Machine and shows the current mode as a Screen.
#pragma once

#include <memory>
#include <optional>

#include "platform/machine.h"
#include "platform/pc.h"

namespace pc {

struct VideoHardware;  // the installed devices (platform/video_hardware.h)

class Video {
 public:
  // Registers int 10h, claims the VGA ports of 3C0h..3DFh, maps A0000h..AFFFFh and
  // writes the video ROM (character sets) into the machine's memory.
  explicit Video(Machine& machine);
  ~Video();
  Video(const Video&) = delete;
  Video& operator=(const Video&) = delete;

  // The BIOS start state: text mode 3, 80 x 25, blank screen, cursor 0,0,
  // default palette. Clears mode_was_set().
  void power_on();

  // The current mode through the DAC (see Screen in pc.h): 256-colour modes
  // give the palette index, 16-colour modes the 4-bit pixel value, CGA modes
  // their colour number, text modes one index per attribute colour with the
  // 8 x 16 font (80 x 25 -> 640 x 400). With cursor_visible the text cursor
  // is drawn (text modes only).
  void render(Screen& out, bool cursor_visible) const;
  std::optional<PictureMark> picture_mark() const;  // see PC::picture_mark

  // True once a mode set (int 10h 00h or VESA 4F02h) happened after power_on.
  bool mode_was_set() const;

 private:
  std::unique_ptr<VideoHardware> hw_;
};

}  // namespace pc
