// A host for platform tests: a clock the test sets, a scripted queue of
// input that arrives when a service waits, and a record of what the machine
// sent out (terminal text, beeps, speaker tones).
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/host.h"
#include "platform/machine.h"
#include "platform/pc.h"

namespace pc_test {

struct ScriptExhausted {};

class FakeHost : public pc::Host {
 public:
  uint64_t now = 0;
  std::deque<std::function<void()>> script;  // one entry per wait_for_input
  std::string console;
  int beeps = 0;
  int polls = 0;
  int waits = 0;
  int retrace_frames = 0;
  int present_frames = 0;
  std::vector<double> tones;

  uint64_t now_us() override { return now; }
  void advance_us(uint64_t us) override { now += us; }
  void frame(pc::Machine&, pc::FrameKind kind) override {
    (kind == pc::FrameKind::Retrace ? retrace_frames : present_frames)++;
  }
  void wait_for_input(pc::Machine&) override {
    ++waits;
    if (script.empty()) throw ScriptExhausted{};
    std::function<void()> next = std::move(script.front());
    script.pop_front();
    next();
  }
  void poll_input(pc::Machine&) override { ++polls; }
  void speaker(double hz) override { tones.push_back(hz); }
  void beep() override { ++beeps; }
  void console_out(uint8_t c) override { console.push_back(static_cast<char>(c)); }
};

// A PC on a fake host, with helpers to make interrupt calls.
struct Rig {
  explicit Rig(pc::MachineConfig config = {}) : pc(std::make_unique<pc::PC>(config, host)) {}

  pc::Machine& machine() { return pc->machine(); }
  pc::Memory& memory() { return pc->machine().memory(); }

  pc::Regs call(uint8_t number, pc::Regs regs) {
    machine().interrupt(number, regs);
    return regs;
  }
  pc::Regs call_ax(uint8_t number, uint16_t ax) {
    pc::Regs r;
    r.ax = ax;
    return call(number, r);
  }
  // Keys typed while a service waits: each wait delivers the next one.
  void type_when_waiting(std::initializer_list<std::pair<uint8_t, uint8_t>> keys) {
    for (auto [scan, ch] : keys) host.script.push_back([this, scan, ch] { pc->push_key(scan, ch); });
  }
  void put_string(uint32_t address, const std::string& s) {
    for (size_t i = 0; i < s.size(); ++i) memory().write8(address + static_cast<uint32_t>(i), static_cast<uint8_t>(s[i]));
    memory().write8(address + static_cast<uint32_t>(s.size()), 0);
  }

  FakeHost host;
  std::unique_ptr<pc::PC> pc;
};

}  // namespace pc_test
