// The emulated PC as tests and benchmarks boot it: the whole PC on the test
// host, equipped as the test asks; a program, or a piece of one under a
// run-time library's rt_run, run on it; keys and mouse given at once, when
// a service waits or at chosen frames; and the screen, the console and the
// exit code read back.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/machine.h"
#include "platform/pc.h"
#include "tests/support/test_host.h"

namespace test_support {

// A run-time library's entry, rt_run or rt16::rt_run.
using RunTime = int (*)(pc::Machine&, const std::function<void()>&);
// A whole program, as the catalog's entries are.
using Program = std::function<int(pc::Machine&)>;

// Equipment as a test names it: the default PC with one thing changed.
inline pc::MachineConfig without_mouse() {
  pc::MachineConfig config;
  config.mouse = false;
  return config;
}
inline pc::MachineConfig without_fpu() {
  pc::MachineConfig config;
  config.fpu = false;
  return config;
}
inline pc::MachineConfig with_extended_memory(uint32_t bytes) {
  pc::MachineConfig config;
  config.extended_memory_bytes = bytes;
  return config;
}

// FNV-1a over the indexed pixels, then the palette's colours: the same
// picture on the same palette, the same hash.
inline uint64_t screen_hash(const std::vector<uint8_t>& pixels, const pc::Rgb* palette, size_t colours) {
  uint64_t h = 1469598103934665603ull;
  auto mix = [&](uint8_t b) { h = (h ^ b) * 1099511628211ull; };
  for (uint8_t p : pixels) mix(p);
  for (size_t i = 0; i < colours; ++i) {
    mix(palette[i].r);
    mix(palette[i].g);
    mix(palette[i].b);
  }
  return h;
}
inline uint64_t screen_hash(const pc::Screen& s) {
  return screen_hash(s.pixels, s.palette.data(), s.palette.size());
}

class Rig {
 public:
  explicit Rig(const pc::MachineConfig& config = {}) {
    host.at_frame = [this](pc::FrameKind kind) { at_frame(kind); };
    boot(config);
  }
  Rig(const Rig&) = delete;
  Rig& operator=(const Rig&) = delete;

  // A freshly switched-on PC in place of the old one, which is a fresh
  // run-time library too. The host keeps its record and its clock.
  void boot(const pc::MachineConfig& config = {}) {
    pc_.reset();
    pc_ = std::make_unique<pc::PC>(config, host);
  }

  pc::PC& pc() { return *pc_; }
  pc::Machine& machine() { return pc_->machine(); }
  pc::Memory& memory() { return pc_->machine().memory(); }

  // The exit code; a machine switched off (by the host, or a test's frame
  // action) ends the run with the code it was switched off with.
  int run_program(const Program& program) {
    try {
      return program(machine());
    } catch (const pc::PowerOff& off) {
      return off.exit_code;
    }
  }
  // A main block under a library's rt_run.
  int run(RunTime rt_run, const std::function<void()>& main_block) {
    return run_program([&](pc::Machine& m) { return rt_run(m, main_block); });
  }

  // Keys into the BIOS buffer now; text as keystrokes (Enter for '\r').
  void press(uint8_t scan_code, uint8_t character) { pc_->push_key(scan_code, character); }
  void type(const std::string& text) {
    for (char c : text) press(c == '\r' ? 0x1C : 0x1E, static_cast<uint8_t>(c));
  }
  // Keys typed while a service waits: each wait delivers the next one.
  void type_when_waiting(std::initializer_list<std::pair<uint8_t, uint8_t>> keys) {
    for (const auto& key : keys)
      host.script.push_back([this, scan = key.first, ch = key.second] { press(scan, ch); });
  }
  void move_mouse(int dx, int dy) { pc_->add_mouse_motion(dx, dy); }
  void hold_buttons(unsigned mask) { pc_->set_mouse_buttons(mask); }

  // What happens at the n-th frame of a kind (counted from the first of the
  // rig's life, as the host counts them), or at every one with its number.
  void at(pc::FrameKind kind, int n, std::function<void()> action) {
    at_frames_.push_back({kind, n, std::move(action)});
  }
  void at_every(pc::FrameKind kind, std::function<void(int n)> action) {
    every_frame_.push_back({kind, std::move(action)});
  }

  // A call of an interrupt service as a program makes it.
  pc::Regs call(uint8_t number, pc::Regs regs) {
    machine().interrupt(number, regs);
    return regs;
  }
  pc::Regs call_ax(uint8_t number, uint16_t ax) {
    pc::Regs r;
    r.ax = ax;
    return call(number, r);
  }
  // A zero-terminated string into memory.
  void put_string(uint32_t address, const std::string& s) {
    for (size_t i = 0; i < s.size(); ++i)
      memory().write8(address + static_cast<uint32_t>(i), static_cast<uint8_t>(s[i]));
    memory().write8(address + static_cast<uint32_t>(s.size()), 0);
  }

  // The display as an indexed picture and its palette, and its hash.
  pc::Screen screen(bool cursor_visible = false) const {
    pc::Screen s;
    pc_->render(s, cursor_visible);
    return s;
  }
  uint64_t screen_hash() const { return test_support::screen_hash(screen()); }
  // Characters of the 80-column text screen.
  char text_at(int row, int column) const {
    return static_cast<char>(
        pc_->machine().memory().read8(0xB8000u + static_cast<uint32_t>(2 * (row * 80 + column))));
  }
  std::string text_row(int row, int columns) const {
    std::string s;
    for (int c = 0; c < columns; ++c) s.push_back(text_at(row, c));
    return s;
  }
  const std::string& console() const { return host.console; }

  TestHost host;

 private:
  struct AtFrame {
    pc::FrameKind kind;
    int n;
    std::function<void()> action;
  };
  struct EveryFrame {
    pc::FrameKind kind;
    std::function<void(int)> action;
  };

  void at_frame(pc::FrameKind kind) {
    const int n = kind == pc::FrameKind::Retrace ? host.retrace_frames : host.present_frames;
    for (const EveryFrame& e : every_frame_)
      if (e.kind == kind) e.action(n);
    for (const AtFrame& a : at_frames_)
      if (a.kind == kind && a.n == n) a.action();
  }

  std::vector<AtFrame> at_frames_;
  std::vector<EveryFrame> every_frame_;
  std::unique_ptr<pc::PC> pc_;
};

}  // namespace test_support
