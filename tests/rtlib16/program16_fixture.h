// A program run for the 16-bit run-time library tests: a main block runs
// through rt16::rt_run on an emulated PC whose host records the console,
// and has no input beyond the keys pushed before the run.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/machine.h"
#include "platform/pc.h"
#include "rtlib16/rt16.h"
#include "tests/support/test_host.h"

namespace rt16_test {

class Program16Test : public ::testing::Test {
 protected:
  int run(const std::function<void()>& main_block) { return rt16::rt_run(pc_->machine(), main_block); }

  pc::Machine& machine() { return pc_->machine(); }
  pc::Memory& memory() { return pc_->machine().memory(); }

  void press(uint8_t scan_code, uint8_t character) { pc_->push_key(scan_code, character); }

  pc::Screen screen() {
    pc::Screen s;
    pc_->render(s, false);
    return s;
  }

  test_support::TestHost host_;
  std::unique_ptr<pc::PC> pc_ = std::make_unique<pc::PC>(pc::MachineConfig{}, host_);
};

// The 16-bit run-time error report as the console shows it.
inline std::string report16(int number, const std::string& text) {
  return "\x07\r\nERROR " + std::to_string(number) + text + " \r\n";
}

}  // namespace rt16_test
