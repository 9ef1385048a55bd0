// torus_lightbutton: the material viewer with one flat colour per face; any mouse button turns the light.
#include "programs/catalog.h"
#include "rtlib/rt.h"
#include "variants/lightbutton.h"
#include "viewer/globals.h"

int torus_lightbutton(pc::Machine& machine) {
  return rt_run(machine, [] {
    torus::create_globals(false);  // before main's first step
    torus::viewer_main(torus::lightbutton::viewer());
  });
}
