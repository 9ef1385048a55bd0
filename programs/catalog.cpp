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
    {"torus_texture", "texture", kTexture,
     "the torus wrapped in TEXTURE.BMP, shaded per corner, casting its shadow on a textured wall"},
    {"torus_gouraud", "gouraud", kGouraud,
     "the textured torus without the wall; G switches per-corner and per-face shading"},
    {"torus_material", "material", kMaterial, "the torus in three materials; M cycles them"},
    {"torus_lightbutton", "lightbutton", kLightbutton,
     "the material viewer with flat colours; any mouse button turns the light"},
    {"torus_wire", "wire", kWire, "a 14 x 14 wireframe torus in 16 colours, turning until a key is pressed"},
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
