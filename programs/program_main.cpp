// One program in the window, as a person starts it: no arguments, the
// emulated PC with its default equipment.
#include "platform/host/runner.h"
#include "programs/catalog.h"

int main() {
  pchost::RunOptions options;
  options.title = TORUS_PROGRAM_NAME;
  return pchost::run_program(TORUS_PROGRAM, options);
}
