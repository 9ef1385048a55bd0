/*
 * Serves the INT 10h functions for modes, pages and palettes from one constant table of video
 * modes. int10_mode_service picks the function by AH, works on hw and regs in place and returns
 * false, with both untouched, for a function it has no case for. set_video_mode leaves hw.mode
 * pointing at the mode's description; the page and CGA palette functions read their limits from
 * it, so hw.mode must point at a mode before they run. The mode query answers from the BIOS data
 * area fields that update_bda writes.
 */
#include "platform/int10_modes.h"

#include <array>

#include "platform/video_hardware.h"
#include "platform/video_rom.h"

namespace pc {

namespace {

using S = ScanOut;
using W = MemoryModel;
using P = AttrPalette;

// clang-format off
// number, scan-out, window, width, height, columns, rows, char height, bpp,
// RAM base, bytes per line, page bytes, pages, attribute palette, colour layout
constexpr std::array<VideoMode, 20> kModes{{
    {0x00, S::Text, W::Unmapped, 320, 400, 40, 25, 16, 4, 0xB8000, 80, 0x0800, 8, P::Identity, 0, 0, 0, 0, 0, 0, 0, 0},
    {0x01, S::Text, W::Unmapped, 320, 400, 40, 25, 16, 4, 0xB8000, 80, 0x0800, 8, P::Identity, 0, 0, 0, 0, 0, 0, 0, 0},
    {0x02, S::Text, W::Unmapped, 640, 400, 80, 25, 16, 4, 0xB8000, 160, 0x1000, 8, P::Identity, 0, 0, 0, 0, 0, 0, 0, 0},
    {0x03, S::Text, W::Unmapped, 640, 400, 80, 25, 16, 4, 0xB8000, 160, 0x1000, 8, P::Identity, 0, 0, 0, 0, 0, 0, 0, 0},
    {0x04, S::Cga, W::Unmapped, 320, 200, 40, 25, 8, 2, 0xB8000, 80, 0x4000, 1, P::Cga4, 0, 0, 0, 0, 0, 0, 0, 0},
    {0x05, S::Cga, W::Unmapped, 320, 200, 40, 25, 8, 2, 0xB8000, 80, 0x4000, 1, P::Cga4, 0, 0, 0, 0, 0, 0, 0, 0},
    {0x06, S::Cga, W::Unmapped, 640, 200, 80, 25, 8, 1, 0xB8000, 80, 0x4000, 1, P::Cga2, 0, 0, 0, 0, 0, 0, 0, 0},
    {0x07, S::Text, W::Unmapped, 640, 400, 80, 25, 16, 4, 0xB0000, 160, 0x1000, 8, P::Mono, 0, 0, 0, 0, 0, 0, 0, 0},
    {0x0D, S::Planar, W::Planar, 320, 200, 40, 25, 8, 4, 0, 40, 0x2000, 8, P::Identity, 0, 0, 0, 0, 0, 0, 0, 0},
    {0x0E, S::Planar, W::Planar, 640, 200, 80, 25, 8, 4, 0, 80, 0x4000, 4, P::Identity, 0, 0, 0, 0, 0, 0, 0, 0},
    {0x0F, S::Planar, W::Planar, 640, 350, 80, 25, 14, 4, 0, 80, 0x8000, 2, P::Identity, 0, 0, 0, 0, 0, 0, 0, 0},
    {0x10, S::Planar, W::Planar, 640, 350, 80, 25, 14, 4, 0, 80, 0x8000, 2, P::Identity, 0, 0, 0, 0, 0, 0, 0, 0},
    {0x11, S::Planar, W::Planar, 640, 480, 80, 30, 16, 1, 0, 80, 0xA000, 1, P::TwoColour, 0, 0, 0, 0, 0, 0, 0, 0},
    {0x12, S::Planar, W::Planar, 640, 480, 80, 30, 16, 4, 0, 80, 0xA000, 1, P::Identity, 0, 0, 0, 0, 0, 0, 0, 0},
    {0x13, S::Packed, W::Chain4, 320, 200, 40, 25, 8, 8, 0, 320, 0xFA00, 1, P::Identity, 0, 0, 0, 0, 0, 0, 0, 0},
    {0x100, S::Packed, W::Banked, 640, 400, 80, 25, 16, 8, 0, 640, 0, 1, P::Identity, 0, 0, 0, 0, 0, 0, 0, 0},
    {0x101, S::Packed, W::Banked, 640, 480, 80, 30, 16, 8, 0, 640, 0, 1, P::Identity, 0, 0, 0, 0, 0, 0, 0, 0},
    {0x103, S::Packed, W::Banked, 800, 600, 100, 37, 16, 8, 0, 800, 0, 1, P::Identity, 0, 0, 0, 0, 0, 0, 0, 0},
    {0x111, S::Packed, W::Banked, 640, 480, 80, 30, 16, 16, 0, 1280, 0, 1, P::Identity, 5, 11, 6, 5, 5, 0, 0, 0},
    {0x112, S::Packed, W::Banked, 640, 480, 80, 30, 16, 32, 0, 2560, 0, 1, P::Identity, 8, 16, 8, 8, 8, 0, 8, 24},
}};
// clang-format on

// Every frame, and every page of the planar modes, lies inside its memory.
constexpr bool frames_fit_memory() {
  for (const VideoMode& m : kModes) {
    // Mode 0x0D as an example: 40 * 200 = 8000 bytes fit its page of 0x2000 (8192), and its 8
    // pages take 0x10000 bytes of each plane.
    const uint64_t frame = static_cast<uint64_t>(m.bytes_per_line) * (m.is_text() ? m.rows : m.height);
    // Packed modes are checked by the frame alone, since the VESA rows give 0 as page bytes; the
    // largest, 0x112, needs 2560 * 480 = 1228800 bytes.
    if (m.scan_out == ScanOut::Packed && frame > kLinearBytes) return false;
    if (m.scan_out == ScanOut::Planar &&
        (frame > m.page_bytes || uint64_t{m.page_bytes} * m.pages > kPlaneBytes))
      return false;
    if (m.scan_out == ScanOut::Text && uint64_t{m.page_bytes} * m.pages > 0x8000) return false;
  }
  return true;
}
static_assert(frames_fit_memory());

struct VesaList {
  // One slot more than there are modes, all null at first, so the list ends in a null pointer even
  // if every mode were VESA.
  std::array<const VideoMode*, kModes.size() + 1> list{};
  VesaList() {
    size_t n = 0;
    for (const VideoMode& m : kModes)
      if (m.is_vesa()) list[n++] = &m;
  }
};

// One wheel of 24 hues from blue over red, yellow, green and cyan back to
// blue, each colour channel between lo and hi.
void add_hue_wheel(DacTable& t, size_t at, int lo, int hi) {
  // The + 1 adjusts the rounding yet keeps both ends exact: from 0 to 63 the steps are 0, 16, 31,
  // 47, 63.
  auto step = [&](int k) { return static_cast<uint8_t>(lo + ((hi - lo) * k + 1) / 4); };
  const uint8_t l = step(0), h = step(4);
  // k stops at 3 because the colour each run leads to is the first of the next; six runs of 4 make
  // the 24 hues.
  for (int k = 0; k < 4; ++k) {
    t[at + 0 + static_cast<size_t>(k)] = {step(k), l, h};       // blue -> magenta
    t[at + 4 + static_cast<size_t>(k)] = {h, l, step(4 - k)};   // magenta -> red
    t[at + 8 + static_cast<size_t>(k)] = {h, step(k), l};       // red -> yellow
    t[at + 12 + static_cast<size_t>(k)] = {step(4 - k), h, l};  // yellow -> green
    t[at + 16 + static_cast<size_t>(k)] = {l, h, step(k)};      // green -> cyan
    t[at + 20 + static_cast<size_t>(k)] = {l, step(4 - k), h};  // cyan -> blue
  }
}

DacTable make_default_dac_table() {
  DacTable t{};
  static const uint8_t ega[16][3] = {{0, 0, 0},    {0, 0, 42},   {0, 42, 0},   {0, 42, 42},
                                     {42, 0, 0},   {42, 0, 42},  {42, 21, 0},  {42, 42, 42},
                                     {21, 21, 21}, {21, 21, 63}, {21, 63, 21}, {21, 63, 63},
                                     {63, 21, 21}, {63, 21, 63}, {63, 63, 21}, {63, 63, 63}};
  for (size_t i = 0; i < 16; ++i) t[i] = {ega[i][0], ega[i][1], ega[i][2]};
  static const uint8_t greys[16] = {0, 5, 8, 11, 14, 17, 20, 24, 28, 32, 36, 40, 45, 50, 56, 63};
  for (size_t i = 0; i < 16; ++i) t[16 + i] = {greys[i], greys[i], greys[i]};
  // Three saturations at three intensities; the last 8 entries stay black.
  static const int wheels[9][2] = {{0, 63},  {31, 63}, {45, 63}, {0, 28}, {14, 28},
                                   {20, 28}, {0, 16},  {8, 16},  {11, 16}};
  // The last wheel starts at 32 + 24 * 8 = 224 and fills up to 247; the entries after it keep the
  // zeros t began with.
  for (size_t w = 0; w < 9; ++w) add_hue_wheel(t, 32 + 24 * w, wheels[w][0], wheels[w][1]);
  return t;
}

void load_attr_palette(VgaAttr& attr, AttrPalette kind) {
  // The cases below set only some of the registers, and Identity none, so the reset must come
  // first or colours of the previous mode could remain.
  attr.reset();
  switch (kind) {
    case AttrPalette::Cga4: {
      static const uint8_t p[4] = {0, 11, 13, 15};  // black, cyan, magenta, white (bright)
      for (unsigned i = 0; i < 4; ++i) attr.set_palette(i, p[i]);
      break;
    }
    case AttrPalette::Cga2:
    case AttrPalette::TwoColour:
      for (unsigned i = 1; i < 16; ++i) attr.set_palette(i, 15);
      break;
    case AttrPalette::Mono:
      // Normal text grey, bright text white.
      for (unsigned i = 1; i < 8; ++i) attr.set_palette(i, 7);
      attr.set_palette(8, 8);
      for (unsigned i = 9; i < 16; ++i) attr.set_palette(i, 15);
      break;
    case AttrPalette::Identity:
      break;
  }
}

void clear_video_memory(VideoHardware& hw, const VideoMode& mode) {
  switch (mode.scan_out) {
    case ScanOut::Text: {
      // Each word is a blank (0x20) in the low byte and attribute 7 in the high one. The loop
      // covers 0x8000 bytes, all 8 pages of 0x1000, so a page not yet shown is blank too when a
      // program switches to it.
      for (uint32_t a = 0; a < 0x8000; a += 2) hw.ram().write16(mode.memory_base + a, 0x0720);
      break;
    }
    case ScanOut::Cga:
      for (uint32_t a = 0; a < 0x4000; a += 4) hw.ram().write32(mode.memory_base + a, 0);
      break;
    case ScanOut::Planar:
      hw.memory.clear_planes();
      break;
    case ScanOut::Packed:
      hw.memory.clear_linear();
      break;
  }
}

void update_bda(VideoHardware& hw, const VideoMode& mode, bool keep_memory) {
  // VESA numbers, 0x100 and up, do not fit the byte, so they all share one marker value here.
  hw.set_bda8(kBdaMode, mode.is_vesa() ? kBdaModeVesa : static_cast<uint8_t>(mode.number));
  hw.set_bda16(kBdaColumns, mode.columns);
  hw.set_bda16(kBdaPageBytes, static_cast<uint16_t>(mode.page_bytes));
  hw.set_bda16(kBdaPageOffset, 0);
  for (uint8_t p = 0; p < 8; ++p) hw.set_cursor(p, 0, 0);
  hw.set_bda16(kBdaCursorShape, 0x0607);
  hw.set_bda8(kBdaActivePage, 0);
  hw.set_bda16(kBdaCrtcPort, mode.number == 0x07 ? 0x3B4 : 0x3D4);
  static const uint8_t cga_mode[8] = {0x2C, 0x28, 0x2D, 0x29, 0x2A, 0x2E, 0x1E, 0x29};
  hw.set_bda8(kBdaCgaMode, mode.number < 8 ? cga_mode[mode.number] : 0x29);
  hw.set_bda8(kBdaCgaPalette, mode.number == 0x06 ? 0x3F : 0x30);
  hw.set_bda8(kBdaRowsMinus1, static_cast<uint8_t>(mode.rows - 1));
  hw.set_bda16(kBdaCharHeight, mode.char_height);
  // Bit 7 remembers that the memory was kept; function 0x0F hands it back in bit 7 of AL.
  hw.set_bda8(kBdaVideoControl, static_cast<uint8_t>(0x60 | (keep_memory ? 0x80 : 0)));
  hw.set_bda8(kBdaSwitches, 0xF9);
  hw.set_bda8(kBdaVgaFlags, 0x51);
  const uint16_t equipment = hw.bda16(kBdaEquipment);
  const uint16_t display = mode.number == 0x07 ? 0x30 : 0x20;
  // Only bits 4 and 5, the display type, may change: 0x0021 becomes 0x0031 in mode 7 and stays
  // 0x0021 in the other modes.
  hw.set_bda16(kBdaEquipment, static_cast<uint16_t>((equipment & ~0x30u) | display));
}

void set_page(VideoHardware& hw, uint8_t page) {
  // A page the mode does not have is ignored: mode 0x13 has one page, so only page 0 gets through.
  if (page >= hw.mode->pages) return;
  hw.set_bda8(kBdaActivePage, page);
  hw.set_bda16(kBdaPageOffset, static_cast<uint16_t>(hw.page_offset(page)));
}

void palette_service(VideoHardware& hw, Regs& regs) {
  Memory& mem = hw.ram();
  const uint32_t table = linear(regs.es, regs.dx);
  switch (regs.al()) {
    case 0x00:
      hw.attr.set_palette(regs.bl(), regs.bh());
      break;
    case 0x02:
      for (unsigned i = 0; i < 16; ++i) hw.attr.set_palette(i, mem.read8(table + i));
      break;
    case 0x07:
      regs.set_bh(hw.attr.palette(regs.bl()));
      break;
    case 0x10:
      hw.dac.set_entry(static_cast<uint8_t>(regs.bx), {regs.dh(), regs.ch(), regs.cl()});
      break;
    case 0x12:
      // Stops at the last DAC entry: BX = 250 with CX = 10 sets entries 250 to 255 from the first
      // 18 bytes and leaves the other four colours unread.
      for (uint32_t i = 0; i < regs.cx && regs.bx + i < 256; ++i) {
        const uint32_t at = table + 3 * i;
        hw.dac.set_entry(static_cast<uint8_t>(regs.bx + i),
                         {mem.read8(at), mem.read8(at + 1), mem.read8(at + 2)});
      }
      break;
    case 0x15: {
      const Rgb6& e = hw.dac.entry(regs.bl());
      regs.set_dh(e.r);
      regs.set_ch(e.g);
      regs.set_cl(e.b);
      break;
    }
    case 0x17:
      // Same bounds and same red, green, blue order as 0x12, so a program can save a block of
      // colours and load it back.
      for (uint32_t i = 0; i < regs.cx && regs.bx + i < 256; ++i) {
        const Rgb6& e = hw.dac.entry(static_cast<uint8_t>(regs.bx + i));
        mem.write8(table + 3 * i, e.r);
        mem.write8(table + 3 * i + 1, e.g);
        mem.write8(table + 3 * i + 2, e.b);
      }
      break;
    default:
      break;
  }
}

void cga_palette_service(VideoHardware& hw, Regs& regs) {
  if (regs.bh() == 0x00) {
    hw.attr.set_palette(0, regs.bl() & 15);
  } else if (regs.bh() == 0x01 && hw.mode->scan_out == ScanOut::Cga && hw.mode->bits_per_pixel == 2) {
    // Replaces registers 1 to 3 and leaves the background in register 0 alone. Set 1 holds the
    // colours load_attr_palette gives these modes, so BL = 1 brings back the foreground of a fresh
    // mode set.
    static const uint8_t sets[2][3] = {{10, 12, 14}, {11, 13, 15}};  // green/red/yellow, cyan/magenta/white
    const auto& s = sets[regs.bl() & 1];
    for (unsigned i = 0; i < 3; ++i) hw.attr.set_palette(i + 1, s[i]);
  }
}

}  // namespace

const VideoMode* find_mode(uint16_t number) {
  for (const VideoMode& m : kModes)
    if (m.number == number) return &m;
  return nullptr;
}

// The list is built on the first call and stays for the life of the process; readers stop at its
// null entry.
const VideoMode* const* vesa_modes() {
  static const VesaList list;
  return list.list.data();
}

const DacTable& default_dac_table() {
  static const DacTable table = make_default_dac_table();
  return table;
}

// hw keeps a pointer to mode, so it must outlive its use there, as the rows of kModes do.
// keep_memory spares only the video memory: DAC colours, palette, cursors and active page go back
// to their start values either way. The window model and bank are set ahead of the clearing, which
// thus runs with the new mode's layout in place.
void set_video_mode(VideoHardware& hw, const VideoMode& mode, bool keep_memory) {
  hw.mode = &mode;
  hw.mode_was_set = true;
  hw.gfx.reset();
  hw.memory.set_model(mode.window);
  hw.memory.set_bank(0);
  if (!keep_memory) clear_video_memory(hw, mode);
  hw.dac.load(default_dac_table());
  hw.dac.set_write_index(0);
  load_attr_palette(hw.attr, mode.attr_palette);
  update_bda(hw, mode, keep_memory);
  hw.set_vector(kVectorGraphicsFont, kRomSegment, font_offset(mode.char_height));
  hw.set_vector(kVectorUpperFont, kRomSegment, kFont8x8UpperOffset);
}

bool int10_mode_service(VideoHardware& hw, Regs& regs) {
  switch (regs.ah()) {
    case 0x00: {
      // Bit 7 of AL asks to keep the memory: 0x93 is mode 0x13 without clearing. The 7 bits left
      // cannot name a VESA mode. An unknown number changes nothing and still counts as handled.
      const uint8_t number = regs.al() & 0x7F;
      if (const VideoMode* m = find_mode(number)) set_video_mode(hw, *m, (regs.al() & 0x80) != 0);
      return true;
    }
    case 0x05:
      set_page(hw, regs.al());
      return true;
    case 0x0B:
      cga_palette_service(hw, regs);
      return true;
    case 0x0F:
      regs.set_al(static_cast<uint8_t>(hw.bda8(kBdaMode) | (hw.bda8(kBdaVideoControl) & 0x80)));
      regs.set_ah(static_cast<uint8_t>(hw.bda16(kBdaColumns)));
      regs.set_bh(hw.active_page());
      return true;
    case 0x10:
      palette_service(hw, regs);
      return true;
    case 0x12:
      // Only subfunction 0x10 gets an answer; the others return with the registers unchanged but
      // count as handled.
      if (regs.bl() == 0x10) {
        regs.set_bh(0);
        regs.set_bl(3);
        regs.cx = 0x0009;
      }
      return true;
    case 0x1A:
      if (regs.al() == 0x00) {
        // AL coming back as 0x1A tells a program that the function exists, a common test for a
        // VGA.
        regs.set_al(0x1A);
        regs.bx = 0x0008;
      }
      return true;
    default:
      return false;
  }
}

}  // namespace pc
