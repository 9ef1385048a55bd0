// The help texts of the three variants and where their counters go. The
// gouraud and material viewers add one row to the textured viewer's help;
// the light-button viewer has one button line in place of three, so all its
// later rows move up by two.
//
//   row (gouraud, material)  row (light button)  text
//   0..3                     0..1                mouse and buttons
//   5                        3                   Sectors  [<-] [->]  sectors
//   7                        5                   Sections [dn] [up]  sections
//   9                        7                   Ambient  [-] [+]    round(ambient / 3)
//   11                       9                   Frames/second       frame rate
//   13                       11                  Gouraud [G] or Material [M], and its value
//   15                       13                  Reset    [Enter]
//   17                       15                  Exit     [Esc]
#pragma once

#include <cstdint>

#include "rtlib/rt.h"
#include "viewer/help.h"

namespace torus {

constexpr CounterRows kLightButtonRows{3, 5, 7, 9};
// The row of the switch that each variant adds (gouraud, material).
constexpr int32_t kSwitchRow = 13, kLightButtonSwitchRow = 11;

RtText gouraud_help_text();
RtText material_help_text();
RtText lightbutton_help_text();

}  // namespace torus
