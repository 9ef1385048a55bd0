// torus_texture: the textured viewer with the wall and the torus shadow.
#include "programs/catalog.h"
#include "rtlib/rt.h"
#include "viewer/globals.h"
#include "viewer/viewer.h"

int torus_texture(pc::Machine& machine) {
  return rt_run(machine, [] {
    torus::create_globals(true);  // before main's first step
    torus::viewer_main(torus::texture_viewer());
  });
}
