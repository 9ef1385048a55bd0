#include "programs/catalog.h"

#include <array>

namespace {

#ifdef TORUS_HAVE_TORUS_TEXTURE
constexpr ProgramEntry kTexture = torus_texture;
#else
constexpr ProgramEntry kTexture = nullptr;
#endif
#ifdef TORUS_HAVE_TORUS_GOURAUD
constexpr ProgramEntry kGouraud = torus_gouraud;
#else
constexpr ProgramEntry kGouraud = nullptr;
#endif
#ifdef TORUS_HAVE_TORUS_MATERIAL
constexpr ProgramEntry kMaterial = torus_material;
#else
constexpr ProgramEntry kMaterial = nullptr;
#endif
#ifdef TORUS_HAVE_TORUS_LIGHTBUTTON
constexpr ProgramEntry kLightbutton = torus_lightbutton;
#else
constexpr ProgramEntry kLightbutton = nullptr;
#endif
#ifdef TORUS_HAVE_TORUS_WIRE
constexpr ProgramEntry kWire = torus_wire;
#else
constexpr ProgramEntry kWire = nullptr;
#endif

constexpr std::array<CatalogEntry, 5> kCatalog = {{
    {"torus_texture", "texture", kTexture},
    {"torus_gouraud", "gouraud", kGouraud},
    {"torus_material", "material", kMaterial},
    {"torus_lightbutton", "lightbutton", kLightbutton},
    {"torus_wire", "wire", kWire},
}};

}  // namespace

std::span<const CatalogEntry> program_catalog() {
  return kCatalog;
}

const CatalogEntry* find_program(std::string_view name) {
  for (const CatalogEntry& entry : kCatalog)
    if (name == entry.name || name == entry.short_name) return &entry;
  return nullptr;
}
