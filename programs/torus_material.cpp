// torus_material: the untextured viewer in three materials, M cycling them.
#include "programs/catalog.h"
#include "rtlib/rt.h"
#include "variants/material.h"
#include "viewer/globals.h"

int torus_material(pc::Machine& machine) {
  return rt_run(machine, [] {
    torus::create_globals(false);  // before main's first step
    torus::viewer_main(torus::material::viewer());
  });
}
