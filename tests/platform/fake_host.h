// A PC on the test host for platform tests, with helpers for interrupt calls.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/host_interface.h"
#include "platform/machine.h"
#include "platform/pc.h"
#include "tests/support/test_host.h"

namespace pc_test {

using FakeHost = test_support::TestHost;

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
    for (const auto& key : keys)
      host.script.push_back([this, scan = key.first, ch = key.second] { pc->push_key(scan, ch); });
  }
  void put_string(uint32_t address, const std::string& s) {
    for (size_t i = 0; i < s.size(); ++i)
      memory().write8(address + static_cast<uint32_t>(i), static_cast<uint8_t>(s[i]));
    memory().write8(address + static_cast<uint32_t>(s.size()), 0);
  }

  FakeHost host;
  std::unique_ptr<pc::PC> pc;
};

}  // namespace pc_test
