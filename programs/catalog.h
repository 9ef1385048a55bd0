// The five programs and their names. Each program is one function that runs
// it on a machine and returns its DOS exit code.
#pragma once

#include <span>
#include <string_view>

namespace pc {
class Machine;
}

int torus_texture(pc::Machine& machine);
int torus_gouraud(pc::Machine& machine);
int torus_material(pc::Machine& machine);
int torus_lightbutton(pc::Machine& machine);
int torus_wire(pc::Machine& machine);

using ProgramEntry = int (*)(pc::Machine&);

struct CatalogEntry {
  std::string_view name;        // torus_texture
  std::string_view short_name;  // texture
  ProgramEntry entry;
  std::string_view summary;     // what it shows, one line
  bool reads_texture;           // opens TEXTURE.BMP of the current directory
};

std::span<const CatalogEntry> program_catalog();

// By full or short name; nullptr for a name that is not a program.
const CatalogEntry* find_program(std::string_view name);
