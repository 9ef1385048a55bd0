/*
 * Builds the devices around one Machine, powers them on in the PC constructor, and hands each
 * later PC call to the device that does the work.
 */
#include "platform/pc.h"

#include "platform/bios_data_area.h"
#include "platform/devices.h"

namespace pc {

// Members are built in the order Devices declares them, not the order listed here, which matters
// to a constructor that uses another device.
Devices::Devices(Machine& m)
    : machine(m),
      video(m),
      equipment(m),
      keyboard(m),
      clock(m),
      serial_printer(m),
      pit(m),
      dos(m),
      dos_console(m, dos),
      dos_files(m, dos, dos_console),
      dos_process(m, dos, dos_memory),
      mouse(m),
      dpmi(m, dos_memory) {}

void Devices::power_on() {
  // The defaults go in first, so that a vector set by a device's own power_on, such as the mouse's
  // 33h, is not overwritten.
  bda::install_default_vectors(machine.memory());
  equipment.power_on();
  keyboard.power_on();
  pit.power_on();
  dos_process.power_on();
  mouse.power_on();
  video.power_on();
}

// machine_ is declared before devices_, so it exists when the devices are built on it and is
// destroyed after them.
PC::PC(const MachineConfig& config, Host& host)
    : machine_(std::make_unique<Machine>(config, host)), devices_(std::make_unique<Devices>(*machine_)) {
  devices_->power_on();
}

PC::~PC() = default;

bool PC::push_key(uint8_t scan_code, uint8_t character) { return devices_->keyboard.push_key(scan_code, character); }

void PC::press_ctrl_break() { devices_->keyboard.ctrl_break(); }

void PC::add_mouse_motion(int dx, int dy) { devices_->mouse.add_motion(dx, dy); }

void PC::set_mouse_buttons(unsigned mask) { devices_->mouse.set_buttons(mask); }

void PC::render(Screen& out, bool cursor_visible) const { devices_->video.render(out, cursor_visible); }
std::optional<PictureMark> PC::picture_mark() const { return devices_->video.picture_mark(); }

bool PC::mode_was_set() const { return devices_->video.mode_was_set(); }

std::optional<FileTrouble> PC::file_trouble() const {
  return devices_->dos_files.trouble();
}

}  // namespace pc
