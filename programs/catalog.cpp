/*
 * Keeps the programs in one constant table, handed out whole as a span or searched by name for a
 * single entry.
 */
#include "programs/catalog.h"

#include <array>

namespace {

// The last field decides whether the launchers call serve_installed_texture before the run.
constexpr std::array<CatalogEntry, 5> kCatalog = {{
    {"torus_texture", "texture", torus_texture,
     "the torus wrapped in TEXTURE.BMP, shaded per corner, casting its shadow on a textured wall", true},
    {"torus_gouraud", "gouraud", torus_gouraud,
     "the textured torus without the wall; G switches per-corner and per-face shading", true},
    {"torus_material", "material", torus_material, "the torus in three materials; M cycles them", false},
    {"torus_lightbutton", "lightbutton", torus_lightbutton,
     "the material viewer with flat colours; any mouse button turns the light", false},
    {"torus_wire", "wire", torus_wire,
     "a 14 x 14 wireframe torus in 16 colours, turning until a key is pressed", false},
}};

}  // namespace

std::span<const CatalogEntry> program_catalog() {
  // The table has static storage, so this span and find_program's pointers never dangle.
  return kCatalog;
}

const CatalogEntry* find_program(std::string_view name) {
  // The match is exact, case included: "wire" and "torus_wire" give the same entry, "Wire" gives
  // nullptr.
  for (const CatalogEntry& entry : kCatalog)
    if (name == entry.name || name == entry.short_name) return &entry;
  return nullptr;
}
