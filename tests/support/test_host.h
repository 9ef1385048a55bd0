// The host the tests run the emulated PC on: a clock the test sets, steps
// or holds still, input that a test queues for the moments a service waits,
// a hook at every frame for what a test does between frames, and a record
// of everything the machine sent out (terminal text, beeps, speaker tones,
// frames).
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "platform/host_interface.h"
#include "platform/machine.h"

namespace test_support {

// The exit code of a machine switched off because a service waited for
// input that the test did not queue.
constexpr int kInputUsedUp = 124;

class TestHost : public pc::Host {
 public:
  uint64_t now = 0;
  uint64_t clock_step_us = 0;                // added at every reading of the clock; 0 holds it
  std::deque<std::function<void()>> script;  // one entry per wait for input
  // Called at every frame, after it is counted: keys, mouse, captures, or
  // a PowerOff that ends the run there.
  std::function<void(pc::FrameKind)> at_frame;
  std::string console;
  std::vector<double> tones;
  int beeps = 0;
  int polls = 0;
  int waits = 0;
  int retrace_frames = 0;
  int present_frames = 0;
  int steady_hints = 0;
  uint64_t steady_until = 0;      // the latest hint
  bool sleeps_to_steady = false;  // the clock jumps to each hint, as a sleeping window's does

  uint64_t now_us() override { return now += clock_step_us; }
  void advance_us(uint64_t us) override { now += us; }
  void steady_until_us(uint64_t us) override {
    ++steady_hints;
    steady_until = us;
    if (sleeps_to_steady && us > now) now = us;
  }
  void frame(pc::Machine&, pc::FrameKind kind) override {
    (kind == pc::FrameKind::Retrace ? retrace_frames : present_frames)++;
    if (at_frame) at_frame(kind);
  }
  // With nothing queued the machine is switched off, as a headless run ends
  // when its script is used up.
  void wait_for_input(pc::Machine&) override {
    ++waits;
    if (script.empty()) throw pc::PowerOff{kInputUsedUp};
    std::function<void()> next = std::move(script.front());
    script.pop_front();
    next();
  }
  void poll_input(pc::Machine&) override { ++polls; }
  void speaker(double hz) override { tones.push_back(hz); }
  void beep() override { ++beeps; }
  void console_out(uint8_t c) override { console.push_back(static_cast<char>(c)); }
};

}  // namespace test_support
