// The two run-time builds side by side, for typed tests that check one
// behaviour once for each width: each names its own entries and texts.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <type_traits>

#include "rtlib/rt.h"
#include "rtlib16/rt16.h"
#include "tests/support/test_rig.h"

namespace test_support {

// A typed test receives this struct as its type parameter and calls the static members, so no
// object is ever made. Its body is compiled against both structs, so a member added here needs a
// twin of the same name in Rt16.
struct Rt32 {
  static int run(test_support::TestRig& rig, const std::function<void()>& main_block) {
    return rig.run(rt_run, main_block, test_support::kAnyExit);
  }
  static void raise(int n) { rt_raise_error(n); }
  static void trap(uint16_t mask) { rt_set_error_trap(mask); }
  [[noreturn]] static void stop() { rt_stop(); }
  static void set_break_handling(bool on) { rt_set_break_handling(on); }
  static int take_break() { return rt_take_break(); }
  static void interrupt(int number) { rt_interrupt(number); }
  static int read_byte(Channel channel) { return rt_read_byte(channel); }
  // The text brings its own colon: report(3, ": I/O") gives the bell, a new line, "RUN-TIME ERROR
  // 3: I/O ", with the blank before the final CR LF.
  static std::string report(int number, const std::string& text) {
    return "\x07\r\nRUN-TIME ERROR " + std::to_string(number) + text + " \r\n";
  }
  // Error n has its text at index n - 1: ": I/O" at index 2 belongs to error 3. Errors 7 and 13
  // share one text.
  static constexpr std::array<const char*, 15> kTexts = {
      ": DIV BY 0",   ": OUT OF MEMORY", ": I/O",       ": BAD OPCODE",     ": BAD INTRINSIC",
      ": DIV BY 0.0", ": OVERFLOW",      ": UNDERFLOW", ": FIX OVERFLOW",   ": SQRT < 0.0",
      ": LOG <= 0.0", ": EXP OVERFLOW",  ": OVERFLOW",  ": ATAN2(0.0,0.0)", ": VIDEO MODE"};
};

struct Rt16 {
  static int run(test_support::TestRig& rig, const std::function<void()>& main_block) {
    return rig.run(rt16::rt_run, main_block, test_support::kAnyExit);
  }
  static void raise(int n) { rt16::rt_raise_error(static_cast<rt16::Int>(n)); }
  static void trap(uint16_t mask) { rt16::rt_set_error_trap(mask); }
  [[noreturn]] static void stop() { rt16::rt_stop(); }
  static void set_break_handling(bool on) { rt16::rt_set_break_handling(on); }
  static int take_break() { return rt16::rt_take_break(); }
  static void interrupt(int number) { rt16::rt_interrupt(static_cast<rt16::Int>(number)); }
  static int read_byte(Channel channel) { return rt16::rt_read_byte(channel); }
  // The CR LF directly before "ERROR" keeps this string from being found inside an Rt32 report,
  // where "RUN-TIME" stands between them.
  static std::string report(int number, const std::string& text) {
    return "\x07\r\nERROR " + std::to_string(number) + text + " \r\n";
  }
  // Same order as in Rt32; errors 3, 10, 11 and 15 are worded differently.
  static constexpr std::array<const char*, 15> kTexts = {
      ": DIV BY 0",   ": OUT OF MEMORY", ": I/O ERROR", ": BAD OPCODE",     ": BAD INTRINSIC",
      ": DIV BY 0.0", ": OVERFLOW",      ": UNDERFLOW", ": FIX OVERFLOW",   ": SQRT < 0",
      ": LOG <= 0",   ": EXP OVERFLOW",  ": OVERFLOW",  ": ATAN2(0.0,0.0)", ": ?"};
};

class WidthNames {
 public:
  template <class Width>
  static std::string GetName(int) {
    // Whatever is not Rt32 is named rt16, so a third type in Widths needs its own branch here to
    // keep the test names distinct.
    return std::is_same_v<Width, Rt32> ? "rt32" : "rt16";
  }
};

using Widths = ::testing::Types<Rt32, Rt16>;

}  // namespace test_support
