// torus_gouraud: the textured viewer without the wall; G switches between a shade per corner and one per
// face.
#include "programs/catalog.h"
#include "rtlib/rt.h"
#include "variants/gouraud.h"
#include "viewer/globals.h"

int torus_gouraud(pc::Machine& machine) {
  return rt_run(machine, [] {
    torus::create_globals(true);  // before main's first step
    torus::viewer_main(torus::gouraud::viewer());
  });
}
