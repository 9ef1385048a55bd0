#include "variants/help_texts.h"

namespace torus {
namespace {

// The rows from the sectors line on, with the variant's own key line
// (and the empty row after it) before Reset.
#define TORUS_HELP_KEYS(mode_line) \
  "\r\n"                           \
  "    Sectors  [\x1B] [ ]\r\n"    \
  "\r\n"                           \
  "    Sections [\x19] [\x18]\r\n" \
  "\r\n"                           \
  "    Ambient  [-] [+]\r\n"       \
  "\r\n"                           \
  "    Frames/second\r\n"          \
  "\r\n" mode_line                 \
  "    Reset    [Enter]\r\n"       \
  "\r\n"                           \
  "    Exit     [Esc]"

}  // namespace

// A text is marked by the _rt of its first piece.
RtText gouraud_help_text() {
  return "Mouse rotates torus\r\n"_rt
         "Left button, light\r\n"
         "Right button pans\r\n"
         "Both buttons zoom\r\n" TORUS_HELP_KEYS("    Gouraud  [G]\r\n\r\n");
}

RtText material_help_text() {
  return "Mouse rotates torus\r\n"_rt
         "Left button, light\r\n"
         "Right button pans\r\n"
         "Both buttons zoom\r\n" TORUS_HELP_KEYS("    Material [M]\r\n\r\n");
}

RtText lightbutton_help_text() {
  return "Mouse rotates torus\r\n"_rt
         "Button rotates light\r\n" TORUS_HELP_KEYS("    Material [M]\r\n\r\n");
}

#undef TORUS_HELP_KEYS

}  // namespace torus
