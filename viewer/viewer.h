// The viewer's entry points: the program's main block and the error screen
// that ends it.
#pragma once

#include "rtlib/rt.h"

namespace torus {

// Text mode, the message, "Press any key to continue...", one key, the end.
[[noreturn]] void show_error_and_exit(RtText message);

// The textured viewer's main block (globals already created).
void texture_main();

}  // namespace torus
