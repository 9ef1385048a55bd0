// The pattern program in a window, for the real-window test: it shows the
// picture until a key, the window's close button or Ctrl+C.
#include "../pattern_program.h"
#include "platform/host/runner.h"

int main() {
  pchost::RunOptions options;
  options.title = "pattern";
  return pchost::run_program(pattern::run, options);
}
