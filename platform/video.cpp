#include "platform/video.h"

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "platform/int10_modes.h"
#include "platform/int10_text.h"
#include "platform/int10_vesa.h"
#include "platform/video_hardware.h"
#include "platform/video_render.h"
#include "platform/video_rom.h"

namespace pc {

namespace {

// The device a register member belongs to, from the member's type.
template <class Member>
struct DeviceOf;
template <class D, class R, class... A>
struct DeviceOf<R (D::*)(A...)> {
  using type = D;
};
template <class D, class R, class... A>
struct DeviceOf<R (D::*)(A...) const> {
  using type = D;
};

// A port handler that goes straight to one register member of its device.
template <auto kRead>
uint8_t read_register(void* device, uint16_t) {
  using Device = typename DeviceOf<decltype(kRead)>::type;
  return (static_cast<Device*>(device)->*kRead)();
}
template <auto kWrite>
void write_register(void* device, uint16_t, uint8_t v) {
  using Device = typename DeviceOf<decltype(kWrite)>::type;
  (static_cast<Device*>(device)->*kWrite)(v);
}

// One side of a port: nullptr, a plain handler as it is, or the handler for
// a register member, which must be of the port's device.
template <class Fn, auto kSide, class Device>
constexpr Fn port_side() {
  using Side = decltype(kSide);
  if constexpr (std::is_same_v<Side, std::nullptr_t> || std::is_same_v<Side, Fn>) {
    return kSide;
  } else {
    static_assert(std::is_same_v<typename DeviceOf<Side>::type, Device>, "a register of another device");
    if constexpr (std::is_same_v<Fn, PortReadFn>) {
      return read_register<kSide>;
    } else {
      return write_register<kSide>;
    }
  }
}

struct VgaPort {
  uint16_t port;
  void* device;
  PortReadFn read;    // nullptr: reads FFh
  PortWriteFn write;  // nullptr: writes are dropped
};

// A port of `device`: each side a register member of the device, a plain
// handler that is handed the device, or nullptr.
template <auto kRead, auto kWrite, class Device>
VgaPort serve(uint16_t port, Device& device) {
  return {port, &device, port_side<PortReadFn, kRead, Device>(), port_side<PortWriteFn, kWrite, Device>()};
}

uint8_t read_input_status_0(void*, uint16_t) {
  return 0x00;
}

// Reading input status 1 also returns the attribute controller to "index":
// the one port where two devices meet.
uint8_t read_input_status_1(void* hardware, uint16_t) {
  VideoHardware& hw = *static_cast<VideoHardware*>(hardware);
  hw.attr.reset_flip_flop();
  return hw.status.read_input_status_1();
}
void write_feature_control(void* hardware, uint16_t, uint8_t v) {
  static_cast<VideoHardware*>(hardware)->status.write_feature_control(v);
}

// Every port the VGA serves, straight to its device: an access is one
// indirect call (the planar lines send several to 3CEh/3CFh per byte).
// Ports of 3C0h..3DFh not named here read FFh and drop writes.
void claim_vga_ports(PortBus& ports, VideoHardware& hw) {
  const VgaPort table[] = {
      serve<&VgaAttr::read_index, &VgaAttr::write>(0x3C0, hw.attr),
      serve<&VgaAttr::read_data, nullptr>(0x3C1, hw.attr),
      serve<read_input_status_0, &VgaStatus::write_misc_output>(0x3C2, hw.status),
      serve<&VgaGfx::seq_index, &VgaGfx::write_seq_index>(0x3C4, hw.gfx),
      serve<&VgaGfx::read_seq_data, &VgaGfx::write_seq_data>(0x3C5, hw.gfx),
      serve<&VgaDac::pixel_mask, &VgaDac::set_pixel_mask>(0x3C6, hw.dac),
      serve<&VgaDac::state, &VgaDac::set_read_index>(0x3C7, hw.dac),
      serve<&VgaDac::write_index, &VgaDac::set_write_index>(0x3C8, hw.dac),
      serve<&VgaDac::read_data, &VgaDac::write_data>(0x3C9, hw.dac),
      serve<&VgaStatus::feature_control, nullptr>(0x3CA, hw.status),
      serve<&VgaStatus::misc_output, nullptr>(0x3CC, hw.status),
      serve<&VgaGfx::gc_index, &VgaGfx::write_gc_index>(0x3CE, hw.gfx),
      serve<&VgaGfx::read_gc_data, &VgaGfx::write_gc_data>(0x3CF, hw.gfx),
      serve<&VgaStatus::crtc_index, &VgaStatus::write_crtc_index>(0x3D4, hw.status),
      serve<&VgaStatus::read_crtc_data, &VgaStatus::write_crtc_data>(0x3D5, hw.status),
      serve<read_input_status_1, write_feature_control>(0x3DA, hw),
  };
  for (const VgaPort& p : table) ports.claim_direct(p.port, p.port, p.device, p.read, p.write);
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
  claim_vga_ports(machine.ports(), *hw);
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

std::optional<PictureMark> Video::picture_mark() const {
  return pc::picture_mark(*hw_);
}

bool Video::mode_was_set() const {
  return hw_->mode_was_set;
}

}  // namespace pc
