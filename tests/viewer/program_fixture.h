// Runs a piece of program code on a fresh emulated PC through rt_run, as a
// program's main block, with a quiet host that counts beeps and keeps the
// console text.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/host_interface.h"
#include "platform/machine.h"
#include "platform/pc.h"
#include "rtlib/rt.h"
#include "tests/support/test_host.h"

namespace torus::testing {

// The clock moves on at every reading, so that the frame rate counts.
struct QuietHost : test_support::TestHost {
  QuietHost() { clock_step_us = 1000; }
};

class ProgramRun {
 public:
  // The exit code: 0 after a normal end, the error number after a fatal
  // error. Each run starts on a freshly switched-on PC.
  int run(const std::function<void()>& main_block) {
    pc_.reset();
    pc_ = std::make_unique<pc::PC>(pc::MachineConfig{}, host);
    int code = 0;
    try {
      code = rt_run(pc_->machine(), main_block);
    } catch (const pc::PowerOff& off) {
      code = off.exit_code;
    }
    return code;
  }

  // Character at (row, column) of the 80-column text screen.
  char text_at(int row, int column) const {
    return static_cast<char>(
        pc_->machine().memory().read8(0xB8000u + static_cast<uint32_t>(2 * (row * 80 + column))));
  }
  std::string text_row(int row, int columns) const {
    std::string s;
    for (int c = 0; c < columns; ++c) s.push_back(text_at(row, c));
    return s;
  }

  QuietHost host;

 private:
  std::unique_ptr<pc::PC> pc_;
};

}  // namespace torus::testing
