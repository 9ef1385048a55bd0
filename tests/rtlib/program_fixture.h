// A program run for the run-time library tests: a main block runs through
// rt_run on an emulated PC whose host records the console, the speaker and
// the beeps, and has no input beyond the keys pushed before the run.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/host_interface.h"
#include "platform/machine.h"
#include "platform/pc.h"
#include "rtlib/rt.h"
#include "tests/support/test_host.h"

namespace rt_test {

using RecordingHost = test_support::TestHost;

class ProgramTest : public ::testing::Test {
 protected:
  // A machine equipped differently from the default one.
  void equip(const pc::MachineConfig& config) {
    pc_.reset();
    pc_ = std::make_unique<pc::PC>(config, host_);
  }

  int run(const std::function<void()>& main_block) { return rt_run(pc_->machine(), main_block); }

  pc::Machine& machine() { return pc_->machine(); }
  pc::Memory& memory() { return pc_->machine().memory(); }

  void type(const std::string& text) {
    for (char c : text) pc_->push_key(c == '\r' ? 0x1C : 0x1E, static_cast<uint8_t>(c));
  }

  pc::Screen screen() {
    pc::Screen s;
    pc_->render(s, false);
    return s;
  }

  RecordingHost host_;
  std::unique_ptr<pc::PC> pc_ = std::make_unique<pc::PC>(pc::MachineConfig{}, host_);
};

// The run-time error report as the console shows it.
inline std::string report(int number, const std::string& text) {
  return "\x07\r\nRUN-TIME ERROR " + std::to_string(number) + text + " \r\n";
}

// Everything waiting in the ring buffer (channel 8), up to its 1Ah.
inline std::string ring_text() {
  std::string out;
  for (int i = 0; i < 300; ++i) {
    const int32_t c = rt_read_byte(8);
    if (c == 0x1A) break;
    out += static_cast<char>(c);
  }
  return out;
}

inline void ring_load(const std::string& text) {
  rt_reset_output(8);
  for (char c : text) rt_write_char(static_cast<uint8_t>(c), 8);
}

}  // namespace rt_test
