// The emulated PC of the fuzz targets that run a body as a program: the
// textured viewer's globals and room for the filler, little more, so that a
// new machine for every input costs little.
#pragma once

#include "platform/machine.h"

namespace torus::fuzzing {

inline pc::MachineConfig small_machine() {
  pc::MachineConfig config;
  config.extended_memory_bytes = 4u << 20;
  return config;
}

}  // namespace torus::fuzzing
