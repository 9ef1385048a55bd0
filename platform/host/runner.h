// The run loop shared by torus_run, the program executables and the tests:
// builds the backend and the emulated PC, applies @0 input, runs the program
// and turns the way it ended into an exit code.
//
//   the program returns or ends through DOS   its DOS exit code
//   --frames reached, window closed, Ctrl+C   0 (the machine is switched off)
//   headless script exhausted while waiting   124, with a message
//   no window can be opened                   255, with a message
//   standard output or a screenshot cannot    74, with a message (the
//     be written                                machine is switched off)
//   headless: SIGINT, SIGTERM                 130, 143, with a message
#pragma once

#include <functional>

#include "platform/host/run_options.h"
#include "platform/machine.h"

namespace pchost {

using Program = std::function<int(pc::Machine&)>;

constexpr int kExitScriptExhausted = 124;
constexpr int kExitNoWindow = 255;
constexpr int kExitInternalError = 70;

int run_program(const Program& program, const RunOptions& options);

}  // namespace pchost
