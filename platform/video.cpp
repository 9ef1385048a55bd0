#include "platform/video.h"

#include "platform/int10_modes.h"
#include "platform/int10_text.h"
#include "platform/int10_vesa.h"
#include "platform/video_hardware.h"
#include "platform/video_render.h"
#include "platform/video_rom.h"

namespace pc {

namespace {

uint8_t read_port(VideoHardware& hw, uint16_t port) {
  switch (port) {
    case 0x3C0:
      return hw.attr.read_index();
    case 0x3C1:
      return hw.attr.read_data();
    case 0x3C2:
      return 0x00;  // input status 0
    case 0x3C4:
      return hw.gfx.seq_index();
    case 0x3C5:
      return hw.gfx.read_seq_data();
    case 0x3C6:
      return hw.dac.pixel_mask();
    case 0x3C7:
      return hw.dac.state();
    case 0x3C8:
      return hw.dac.write_index();
    case 0x3C9:
      return hw.dac.read_data();
    case 0x3CA:
      return hw.status.feature_control();
    case 0x3CC:
      return hw.status.misc_output();
    case 0x3CE:
      return hw.gfx.gc_index();
    case 0x3CF:
      return hw.gfx.read_gc_data();
    case 0x3D4:
      return hw.status.crtc_index();
    case 0x3D5:
      return hw.status.read_crtc_data();
    case 0x3DA:
      hw.attr.reset_flip_flop();
      return hw.status.read_input_status_1();
    default:
      return 0xFF;
  }
}

void write_port(VideoHardware& hw, uint16_t port, uint8_t v) {
  switch (port) {
    case 0x3C0:
      hw.attr.write(v);
      break;
    case 0x3C2:
      hw.status.write_misc_output(v);
      break;
    case 0x3C4:
      hw.gfx.write_seq_index(v);
      break;
    case 0x3C5:
      hw.gfx.write_seq_data(v);
      break;
    case 0x3C6:
      hw.dac.set_pixel_mask(v);
      break;
    case 0x3C7:
      hw.dac.set_read_index(v);
      break;
    case 0x3C8:
      hw.dac.set_write_index(v);
      break;
    case 0x3C9:
      hw.dac.write_data(v);
      break;
    case 0x3CE:
      hw.gfx.write_gc_index(v);
      break;
    case 0x3CF:
      hw.gfx.write_gc_data(v);
      break;
    case 0x3D4:
      hw.status.write_crtc_index(v);
      break;
    case 0x3D5:
      hw.status.write_crtc_data(v);
      break;
    case 0x3DA:
      hw.status.write_feature_control(v);
      break;
    default:
      break;
  }
}

// One port of the graphics controller or sequencer, straight to its register.
template <auto kRead, auto kWrite>
void claim_gfx_port(Machine& machine, VideoHardware* hw, uint16_t port) {
  machine.ports().claim_direct(
      port, port, &hw->gfx, [](void* gfx, uint16_t) { return (static_cast<VgaGfx*>(gfx)->*kRead)(); },
      [](void* gfx, uint16_t, uint8_t v) { (static_cast<VgaGfx*>(gfx)->*kWrite)(v); });
}

void int10(VideoHardware& hw, Regs& regs) {
  if (int10_mode_service(hw, regs)) return;
  if (int10_text_service(hw, regs)) return;
  int10_vesa_service(hw, regs);
}

}  // namespace

Video::Video(Machine& machine) : hw_(std::make_unique<VideoHardware>(machine)) {
  VideoHardware* hw = hw_.get();
  machine.serve(0x10, [hw](Regs& regs) { int10(*hw, regs); });
  machine.ports().claim(
      0x3C0, 0x3DF, [hw](uint16_t port) { return read_port(*hw, port); },
      [hw](uint16_t port, uint8_t v) { write_port(*hw, port, v); });
  // The graphics controller and the sequencer take several writes for every
  // planar line and one per byte: they go to their registers without the switch.
  claim_gfx_port<&VgaGfx::gc_index, &VgaGfx::write_gc_index>(machine, hw, 0x3CE);
  claim_gfx_port<&VgaGfx::read_gc_data, &VgaGfx::write_gc_data>(machine, hw, 0x3CF);
  claim_gfx_port<&VgaGfx::seq_index, &VgaGfx::write_seq_index>(machine, hw, 0x3C4);
  claim_gfx_port<&VgaGfx::read_seq_data, &VgaGfx::write_seq_data>(machine, hw, 0x3C5);
  machine.memory().map_window(kWindowBase, kWindowBase + kWindowBytes - 1, &hw->memory);
  power_on();
}

Video::~Video() = default;

void Video::power_on() {
  VideoHardware& hw = *hw_;
  install_video_rom(hw.ram());
  hw.attr.reset();
  hw.status.reset();
  set_video_mode(hw, *find_mode(0x03), false);
  hw.set_vector(0x10, kRomSegment, kInt10StubOffset);
  hw.mode_was_set = false;
}

void Video::render(Screen& out, bool cursor_visible) const {
  render_screen(*hw_, out, cursor_visible);
}

bool Video::mode_was_set() const {
  return hw_->mode_was_set;
}

}  // namespace pc
