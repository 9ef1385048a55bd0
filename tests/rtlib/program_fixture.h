// A program run for the run-time library tests: a main block runs through
// rt_run on the test rig's PC, which records the console, the speaker and
// the beeps, and has no input beyond the keys pushed before the run.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>

#include "platform/machine.h"
#include "platform/pc.h"
#include "rtlib/rt.h"
#include "tests/support/test_rig.h"

namespace rt_test {

class ProgramTest : public ::testing::Test {
 protected:
  // A machine equipped differently from the default one.
  void equip(const pc::MachineConfig& config) { rig_.boot(config); }

  // The main block must end normally; run_any when the test expects
  // another ending and checks the exit code itself.
  int run(const std::function<void()>& main_block, const char* file = __builtin_FILE(),
          int line = __builtin_LINE()) {
    return rig_.run(rt_run, main_block, 0, file, line);
  }
  int run_any(const std::function<void()>& main_block) {
    return rig_.run(rt_run, main_block, test_support::kAnyExit);
  }

  pc::Machine& machine() { return rig_.machine(); }
  pc::Memory& memory() { return rig_.memory(); }
  pc::PC& pc() { return rig_.pc(); }
  void type(const std::string& text) { rig_.type(text); }
  pc::Screen screen() { return rig_.screen(); }

  test_support::TestRig rig_;
  test_support::TestHost& host_ = rig_.host;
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
