// The assembled emulated PC: the machine core with every device installed
// (video BIOS and VGA, keyboard, clock, DOS, mouse driver, protected-mode
// host, timer and speaker). This is what the host backends and the runner
// see: input goes in, the screen comes out.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "platform/file_trouble.h"
#include "platform/machine.h"

namespace pc {

struct Rgb {
  uint8_t r, g, b;
};

// 6-bit DAC value to the 8-bit colour the display shows.
constexpr uint8_t dac_to_8bit(uint8_t c) { return static_cast<uint8_t>(((c & 63) * 255 + 31) / 63); }

// The whole display as an indexed picture: in 256-colour modes each pixel is
// the palette index in video memory; in 16-colour modes the 4-bit pixel
// value; in text and CGA modes the attribute or pixel colour number.
// palette[i] is the colour the display shows for value i.
struct Screen {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> pixels;  // width * height, row-major
  std::array<Rgb, 256> palette{};
};

// What the picture is made from, counted: writes to video memory and the
// colour registers, the mode and the start address. Two equal marks from
// one PC mean the picture has not changed between them.
struct PictureMark {
  uint64_t writes = 0;
  const void* mode = nullptr;
  uint32_t start = 0;
  bool operator==(const PictureMark&) const = default;
};

struct Devices;  // the installed devices, internal to platform/

class PC {
 public:
  PC(const MachineConfig& config, Host& host);
  ~PC();
  PC(const PC&) = delete;
  PC& operator=(const PC&) = delete;

  Machine& machine() { return *machine_; }

  // Keyboard: one keystroke into the BIOS buffer. False when it is full
  // (the keystroke is dropped).
  bool push_key(uint8_t scan_code, uint8_t character);
  // Ctrl-Break: the BIOS calls interrupt 1Bh and leaves a 0000h keystroke.
  void press_ctrl_break();

  // Mouse: motion counts (right and down positive), accumulated by the
  // driver until a read returns and clears them; buttons held (bit 0 left,
  // bit 1 right).
  void add_mouse_motion(int dx, int dy);
  void set_mouse_buttons(unsigned mask);

  // The current video mode through the DAC. With cursor_visible the text
  // cursor is drawn (text modes only).
  void render(Screen& out, bool cursor_visible) const;
  // The mark of the picture render would give now; none in text and CGA
  // modes, whose picture is plain RAM that nothing follows the writes to.
  std::optional<PictureMark> picture_mark() const;

  // True once a program has switched away from the power-on text screen.
  bool mode_was_set() const;

  // The last host file operation that failed or came up short, if no open
  // or close has succeeded since.
  std::optional<FileTrouble> file_trouble() const;

 private:
  std::unique_ptr<Machine> machine_;
  std::unique_ptr<Devices> devices_;
};

}  // namespace pc
