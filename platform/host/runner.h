// The run loop shared by torus_run, the program executables and the tests:
// builds the backend and the emulated PC, applies @0 input, runs the program
// and turns the way it ended into an exit code.
//
//   the program returns or ends through DOS   its DOS exit code
//   --frames reached, window closed, Ctrl+C   0 (the machine is switched off)
//   headless script exhausted while waiting   124, with a message
//   headless, no --frames, a minute after the
//   script's last event                       124, with a message
//   no window can be opened                   255, with a message
//   standard output or a screenshot cannot    74, with a message (the
//     be written                                machine is switched off)
//   headless: SIGINT, SIGTERM                 130, 143, with a message
//
// A program that ends with an error code right after a host file operation
// failed or came up short gets one more line on stderr naming the file
// (describe_file_trouble).
#pragma once

#include <functional>
#include <string>

#include "platform/host/run_options.h"
#include "platform/machine.h"
#include "platform/pc.h"

namespace pchost {

using Program = std::function<int(pc::Machine&)>;

constexpr int kExitScriptExhausted = 124;
constexpr int kExitNoWindow = 255;
constexpr int kExitInternalError = 70;

int run_program(const Program& program, const RunOptions& options);

// "TEXTURE.BMP: the file ends after 2000 of 308278 bytes" (the second
// number when the file is a bitmap whose header says more), or
// "PATH: what happened".
std::string describe_file_trouble(const pc::FileTrouble& trouble);

}  // namespace pchost
