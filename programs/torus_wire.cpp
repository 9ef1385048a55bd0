// torus_wire: the wireframe torus on the 16-bit run-time library.
#include "programs/catalog.h"
#include "rtlib16/rt16.h"
#include "wire/wire.h"

int torus_wire(pc::Machine& machine) {
  return rt16::rt_run(machine, wire::wire_main);
}
