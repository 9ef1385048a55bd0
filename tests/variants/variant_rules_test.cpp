// The rules the three variants add to the core: colours and shades, the
// squared colour distance, the grey ramp, the keys G and M, the help texts
// and start views.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/viewer/host_state.h"
#include "tests/viewer/program_fixture.h"
#include "textured/texture.h"
#include "variants/gouraud.h"
#include "variants/help_texts.h"
#include "variants/lightbutton.h"
#include "variants/material.h"
#include "viewer/view.h"

namespace torus {
namespace {

using testing::HostState;
using testing::ProgramRun;

// A unit normal straight along negative z. Its dot product with the start light (-1/3, -2/3, -2/3)
// is 2/3, so the tests below see a partly lit face, neither at full brightness nor at the bare
// ambient level.
const Vec3 kFacingViewer{0.0, 0.0, -1.0};

// The lines of a program text, its end mark cleared.
std::vector<std::string> lines_of(RtText text) {
  std::string all(reinterpret_cast<const char*>(text.bytes), text.length);
  // The last byte carries the end mark in its top bit. It is checked, then cleared, so that the
  // last line compares as plain text. The text must not be empty, because back() needs a byte to
  // look at.
  EXPECT_TRUE(static_cast<uint8_t>(all.back()) & 0x80);
  all.back() = static_cast<char>(static_cast<uint8_t>(all.back()) & 0x7F);
  std::vector<std::string> lines;
  size_t from = 0;
  // Steps over both bytes of each line break, so two breaks in a row give an empty line and row
  // numbers stay equal to vector indices.
  for (size_t at; (at = all.find("\r\n", from)) != std::string::npos; from = at + 2)
    lines.push_back(all.substr(from, at - from));
  // The rest after the last break is always kept, even when empty; otherwise the last row would be
  // lost, as no break follows it.
  lines.push_back(all.substr(from));
  return lines;
}

// Rows count from 0: the shared list fills rows 0 to 12, so the key line pushed first after it
// lands on row 13.
TEST(HelpTexts, GouraudAndMaterialAddTheirKeyOnRow13) {
  const std::vector<std::string> common{"Mouse rotates torus",
                                        "Left button, light",
                                        "Right button pans",
                                        "Both buttons zoom",
                                        "",
                                        "    Sectors  [\x1B] [ ]",
                                        "",
                                        "    Sections [\x19] [\x18]",
                                        "",
                                        "    Ambient  [-] [+]",
                                        "",
                                        "    Frames/second",
                                        ""};
  for (const auto& [text, key_line] : {std::pair{gouraud_help_text(), "    Gouraud  [G]"},
                                       std::pair{material_help_text(), "    Material [M]"}}) {
    std::vector<std::string> expected = common;
    for (const char* line : {key_line, "", "    Reset    [Enter]", "", "    Exit     [Esc]"})
      expected.push_back(line);
    EXPECT_EQ(lines_of(text), expected);
  }
}

// One button line stands where the other viewers have three, which moves Sectors from row 5 to row
// 3 and the key line from row 13 to row 11.
TEST(HelpTexts, LightButtonHasOneButtonLineAndEveryLaterRowUpByTwo) {
  const std::vector<std::string> expected{"Mouse rotates torus",
                                          "Button rotates light",
                                          "",
                                          "    Sectors  [\x1B] [ ]",
                                          "",
                                          "    Sections [\x19] [\x18]",
                                          "",
                                          "    Ambient  [-] [+]",
                                          "",
                                          "    Frames/second",
                                          "",
                                          "    Material [M]",
                                          "",
                                          "    Reset    [Enter]",
                                          "",
                                          "    Exit     [Esc]"};
  const std::vector<std::string> lines = lines_of(lightbutton_help_text());
  EXPECT_EQ(lines, expected);
  // The counters open the rows that the text leaves blank at their start.
  for (int32_t row : {kLightButtonRows.sectors, kLightButtonRows.sections, kLightButtonRows.ambient,
                      kLightButtonRows.frame_rate, kLightButtonSwitchRow})
    EXPECT_EQ(lines[static_cast<size_t>(row)].substr(0, 4), "    ") << row;
  // A row index that hit an empty separator line would fail here, since substr then gives an empty
  // string instead of four spaces.
  EXPECT_EQ(lines_of(material_help_text())[static_cast<size_t>(kSwitchRow)].substr(0, 4), "    ");
}

TEST(GouraudNearestColour, SquaredDistanceLowestIndexOnATie) {
  // 256 entries of three components, each at the 6-bit maximum of 63.
  std::vector<uint8_t> palette(768, 63);  // every other entry far away (white)
  auto put = [&](int i, uint8_t r, uint8_t g, uint8_t b) {
    palette[3 * i] = r;
    palette[3 * i + 1] = g;
    palette[3 * i + 2] = b;
  };
  // These two entries make the measures disagree about black: one large difference costs more when
  // squared, three small ones cost more when summed.
  put(10, 4, 0, 0);  // squared 16, absolute 4
  put(20, 2, 2, 2);  // squared 12, absolute 6
  EXPECT_EQ(nearest_colour(palette.data(), 0, 0, 0, ColourDistance::kSquared), 20);
  EXPECT_EQ(nearest_colour(palette.data(), 0, 0, 0, ColourDistance::kAbsolute), 10);
  // The same colour as entry 20, which stays in place, so only the index can decide between them.
  put(5, 2, 2, 2);
  EXPECT_EQ(nearest_colour(palette.data(), 0, 0, 0, ColourDistance::kSquared),
            5);  // equal distances: the lower index
  // All entries not set above match white exactly, and entry 0 is the first of them.
  EXPECT_EQ(nearest_colour(palette.data(), 63, 63, 63, ColourDistance::kSquared), 0);
  std::fill(palette.begin(), palette.end(), 0);
  // Every entry is now at the same distance, 11907, so the tie rule alone gives 0.
  EXPECT_EQ(nearest_colour(palette.data(), 63, 63, 63, ColourDistance::kSquared), 0);  // 3 x 63^2 fits easily
}

TEST(GouraudStartView, ShadesAViewerFacingNormal165AndCountsAmbient39) {
  HostState h;
  // Switched off first, so that the -1 read below can only come from reset_view.
  gouraud::set_gouraud(0);
  gouraud::reset_view(h.s);
  EXPECT_EQ(gouraud::gouraud(), -1);
  EXPECT_EQ(shade(h.s, kFacingViewer), 165);
  // The ambient level is held at three times the number counted, because three palette steps make
  // one grey level.
  EXPECT_EQ(rt_real_to_int(h.s.ambient / 3.0), 39);
  EXPECT_EQ(h.s.zoom, 1.4);
  EXPECT_EQ(h.s.offset, (std::array<int32_t, 3>{0, 0, 0}));
  EXPECT_NEAR(h.s.light.x, -1.0 / 3.0, 1e-15);
  EXPECT_NEAR(h.s.light.y, -2.0 / 3.0, 1e-15);
}

TEST(GouraudKey, GInvertsTheFlagAndRebuildsVertexNormalsOnlyWhenTurnedOn) {
  HostState h;
  gouraud::reset_view(h.s);
  // The normal that reset_view built is saved, then overwritten with a vector far from unit length
  // that no rebuild could produce. Whether the cell still holds it shows if a key press rebuilt
  // the normals.
  const Vec3 computed = h.s.vertex_normal.get(4, 7);
  const Vec3 poison{9.0, 9.0, 9.0};
  h.s.vertex_normal.set(4, 7, poison);
  EXPECT_FALSE(gouraud::handle_gouraud_key(h.s, 'h'));
  EXPECT_TRUE(gouraud::handle_gouraud_key(h.s, gouraud::kKeyG));
  // The flag is -1 for on and 0 for off, so inverting all its bits switches between the two.
  EXPECT_EQ(gouraud::gouraud(), 0);
  EXPECT_EQ(h.s.vertex_normal.get(4, 7).x, poison.x);  // off: no vertex normals built
  EXPECT_TRUE(gouraud::handle_gouraud_key(h.s, gouraud::kKeyLowerG));
  EXPECT_EQ(gouraud::gouraud(), -1);
  EXPECT_EQ(h.s.vertex_normal.get(4, 7).x, computed.x);
}

TEST(MaterialColours, LitMaterialsOnAViewerFacingNormal) {
  HostState h;
  // Set to something other than the start value, so the check for 2 proves that reset_view chooses
  // the material.
  h.s.material = 0;
  material::reset_view(h.s);
  EXPECT_EQ(h.s.material, 2);
  EXPECT_EQ(rt_real_to_int(h.s.ambient / 3.0), 13);
  // Adding 64 turns a level into a palette index, as the grey ramp starts there: level 139 becomes
  // entry 203.
  EXPECT_EQ(64 + rt_real_to_int(material::lit_level(1, h.s.ambient, h.s.light, kFacingViewer)), 203);
  EXPECT_EQ(64 + rt_real_to_int(material::lit_level(2, h.s.ambient, h.s.light, kFacingViewer)), 133);
  // Turned away from the light: the ambient level, black with no ambient.
  const Vec3 away{1.0 / 3.0, 2.0 / 3.0, 2.0 / 3.0};
  // This normal is the light negated, so the dot product is -1. The level must stop at the ambient
  // value and not go below it.
  EXPECT_EQ(rt_real_to_int(material::lit_level(1, h.s.ambient, h.s.light, away)), 39);
  EXPECT_EQ(64 + rt_real_to_int(material::lit_level(2, 0.0, h.s.light, away)), 64);
  // Facing the light squarely: the brightest level, palette entry 253.
  EXPECT_EQ(64 + rt_real_to_int(material::lit_level(2, 0.0, h.s.light, h.s.light)), 253);
}

TEST(MaterialColours, PatternIgnoresTheLightAndStaysIn1To63) {
  EXPECT_EQ(material::pattern_colour(3, 5), 14);
  EXPECT_EQ(material::pattern_colour(0, 0), 1);
  // The sum is 186, which leaves 60 after division by 63, so the colour is 61.
  EXPECT_EQ(material::pattern_colour(62, 62), (62 + 124) % 63 + 1);
  for (int32_t i = 0; i < 63; ++i)
    for (int32_t j = 0; j < 63; ++j) {
      // Colours from 1 to 63 stay below entry 64, so the pattern never runs into the grey ramp.
      const int32_t c = material::pattern_colour(i, j);
      ASSERT_TRUE(c >= 1 && c <= 63) << i << "," << j;
    }
  const Vec3 light{-1.0 / 3.0, -2.0 / 3.0, -2.0 / 3.0};
  // Any material other than 1 and 2 falls to the pattern, including values that the M key does not
  // produce.
  for (int32_t m : {0, 3, -1})
    EXPECT_EQ(lightbutton::face_colour(m, 39.0, light, kFacingViewer, 3, 5), 14) << m;
  // The same indices as the lit-level test gives for this normal and light; the face position 3, 5
  // plays no part for lit materials.
  EXPECT_EQ(lightbutton::face_colour(1, 39.0, light, kFacingViewer, 3, 5), 203);
  EXPECT_EQ(lightbutton::face_colour(2, 39.0, light, kFacingViewer, 3, 5), 133);
}

TEST(MaterialKey, MCyclesTwoZeroOneAndOtherKeysPass) {
  HostState h;
  h.s.material = 2;
  std::vector<int32_t> seen;
  // Four presses make one full cycle and one step more, which shows the wrap from 2 to 0. Upper
  // and lower case alternate, so both must advance the same cycle.
  for (int k = 0; k < 4; ++k) {
    EXPECT_TRUE(material::handle_material_key(h.s, k % 2 == 0 ? material::kKeyM : material::kKeyLowerM));
    seen.push_back(h.s.material);
  }
  EXPECT_EQ(seen, (std::vector<int32_t>{0, 1, 2, 0}));
  EXPECT_FALSE(material::handle_material_key(h.s, 'n'));
  EXPECT_EQ(h.s.material, 0);
}

TEST(MaterialPalette, GreyRampInEntries64To253AndTheDefaultsKept) {
  ProgramRun p;
  std::vector<std::array<int32_t, 3>> dac(256);
  auto read_dac = [&] {
    // Writing 0 to the read-index port starts at entry 0. Each read of the data port then gives
    // the next of red, green and blue and moves on by itself, so the 768 reads must run in exactly
    // this order.
    rt_port_out(0, 0x3C7, 0);
    for (auto& entry : dac)
      for (int32_t& c : entry) c = rt_port_in(0, 0x3C9);
  };
  std::vector<std::array<int32_t, 3>> before;
  ASSERT_EQ(p.run([&] {
    // The mode is set before the first read, so that the saved palette is the one the mode starts
    // with and later differences come from set_material_palette alone.
    rt_set_video_mode(0x101);
    read_dac();
    before = dac;
    material::set_material_palette();
    read_dac();
  }),
            0);
  for (int i = 0; i < 64; ++i) EXPECT_EQ(dac[static_cast<size_t>(i)], before[static_cast<size_t>(i)]) << i;
  // Each grey level takes three entries that raise red, then green, then blue, so the components
  // of entry 64 + n add up to n. For n = 139, k is 46 and the entry is 203, holding 47, 46, 46.
  for (int32_t k = 0; k < 63; ++k) {
    const size_t e = static_cast<size_t>(64 + 3 * k);
    EXPECT_EQ(dac[e], (std::array<int32_t, 3>{k, k, k})) << k;
    EXPECT_EQ(dac[e + 1], (std::array<int32_t, 3>{k + 1, k, k})) << k;
    EXPECT_EQ(dac[e + 2], (std::array<int32_t, 3>{k + 1, k + 1, k})) << k;
  }
  EXPECT_EQ(dac[64], (std::array<int32_t, 3>{0, 0, 0}));
  // The loop ends at entry 252 with 63, 63, 62. White closes the ramp alone, since a further step
  // would exceed 63. It is the entry for the highest level, 189.
  EXPECT_EQ(dac[253], (std::array<int32_t, 3>{63, 63, 63}));
}

TEST(LightButton, RoundsTiesToEvenWithoutARangeCheck) {
  EXPECT_EQ(lightbutton::round_to_int(0.5), 0);
  EXPECT_EQ(lightbutton::round_to_int(1.5), 2);
  EXPECT_EQ(lightbutton::round_to_int(-2.5), -2);
  // Truncation would give 138 here, one palette entry too dark.
  EXPECT_EQ(lightbutton::round_to_int(138.9999), 139);
  // Values beyond 32 bits saturate at the nearest limit; a plain cast of them would be undefined
  // in C++.
  EXPECT_EQ(lightbutton::round_to_int(1e300), INT32_MAX);
  EXPECT_EQ(lightbutton::round_to_int(-1e300), INT32_MIN);
}

TEST(LightButton, StartViewHasNoVertexNormals) {
  HostState h;
  const Vec3 poison{9.0, 9.0, 9.0};
  // The mark must survive reset_view, which shows that this viewer builds its torus without
  // touching the vertex normals, unlike the Gouraud start view.
  h.s.vertex_normal.set(0, 0, poison);
  h.s.material = 0;
  lightbutton::reset_view(h.s);
  EXPECT_EQ(h.s.material, 2);
  EXPECT_EQ(h.s.zoom, lightbutton::kViewScale);
  EXPECT_EQ(h.s.vertex_normal.get(0, 0).x, poison.x);
  EXPECT_EQ(h.s.sectors, 13);
  EXPECT_EQ(h.s.ambient, 39.0);
}

}  // namespace
}  // namespace torus
