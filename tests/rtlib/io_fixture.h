// A program run for the channel, file and video tests: a main block runs
// through rt_run on an emulated PC with a quiet host that has no input
// beyond the keys pushed before the run.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>

#include "platform/host.h"
#include "platform/machine.h"
#include "platform/pc.h"
#include "rtlib/rt.h"

namespace rtio_test {

class QuietHost : public pc::Host {
 public:
  uint64_t now_us() override { return now_us_; }
  void advance_us(uint64_t us) override { now_us_ += us; }
  void frame(pc::Machine&, pc::FrameKind) override {}
  // No input ever comes: the machine is switched off, as a headless run
  // ends when its script is used up.
  void wait_for_input(pc::Machine&) override {
    ++waits;
    throw pc::PowerOff{124};
  }
  void poll_input(pc::Machine&) override {}
  void speaker(double) override {}
  void beep() override {}
  void console_out(uint8_t character) override { console += static_cast<char>(character); }

  std::string console;
  int waits = 0;

 private:
  uint64_t now_us_ = 0;
};

class ProgramTest : public ::testing::Test {
 protected:
  int run(const std::function<void()>& main_block) { return rt_run(pc_.machine(), main_block); }

  pc::Memory& memory() { return pc_.machine().memory(); }

  void type(const std::string& text) {
    for (char c : text) pc_.push_key(c == '\r' ? 0x1C : 0x1E, static_cast<uint8_t>(c));
  }

  pc::Screen screen() {
    pc::Screen s;
    pc_.render(s, false);
    return s;
  }

  QuietHost host_;
  pc::PC pc_{pc::MachineConfig{}, host_};
};

// Everything waiting in the ring buffer (channel 8), up to its 1Ah.
inline std::string drain_ring() {
  std::string out;
  for (int i = 0; i < 300; ++i) {
    const int32_t c = rt_read_byte(8);
    if (c == 0x1A) break;
    out += static_cast<char>(c);
  }
  return out;
}

}  // namespace rtio_test
