// torus_gouraud, torus_material and torus_lightbutton end to end, headless:
// start-up failures, help text and counters as the screen shows them, the
// keys that are theirs and the ones that only beep, what the picture holds,
// and whole frames checked by an exact hash of the indexed screen and its
// palette.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

#include "viewer_session.h"

namespace {

using viewer_session::beeps_of;
using viewer_session::KeyStroke;
using viewer_session::Outcome;
using viewer_session::Session;
using viewer_session::text_row;

struct Viewer {
  const char* name;
  ProgramEntry entry;
};
void PrintTo(const Viewer& v, std::ostream* os) {
  *os << v.name;
}
const Viewer kGouraud{"torus_gouraud", torus_gouraud};
const Viewer kMaterial{"torus_material", torus_material};
const Viewer kLightButton{"torus_lightbutton", torus_lightbutton};

bool contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// Palette index of picture pixel (x, y): screen column 160 + x.
uint8_t picture_at(const testpng::Indexed& png, int x, int y) {
  return png.pixels[static_cast<size_t>(y * png.width + 160 + x)];
}

class EachViewer : public ::testing::TestWithParam<Viewer> {};

TEST_P(EachViewer, WithoutAMouseItSaysSoAndNeverDrawsAFrame) {
  Session session(GetParam().name, GetParam().entry);
  pchost::RunOptions options;
  options.no_mouse = true;
  const Outcome r = session.run("", 1, "1", options);
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(r.console, "A mouse is required\n");
  EXPECT_EQ(r.final_mode, 3);
  EXPECT_FALSE(std::filesystem::exists(session.shot(1)));
}

TEST_P(EachViewer, EscEndsInTextModeAndEnterRestoresTheStartView) {
  Session session(GetParam().name, GetParam().entry);
  const Outcome r = session.run(
      "@1 key Left\n@1 key -\n"
      "@2 buttons 1\n@2 move 200 100\n"  // light
      "@3 buttons 0\n@3 move 50 40\n"    // turn
      "@4 key M\n@4 key G\n"
      "@6 key Enter\n@7 key Esc\n",
      20, "1,5,7,8");
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(r.final_mode, 3);
  const auto start = session.screen_hash(1), changed = session.screen_hash(5), reset = session.screen_hash(7);
  ASSERT_TRUE(start && changed && reset);
  EXPECT_NE(*start, *changed);
  EXPECT_EQ(*start, *reset);
  EXPECT_FALSE(std::filesystem::exists(session.shot(8)));
}

// Default view, whatever the material or shading: the ring is seen along
// its axis, covering every pixel between its inner and outer outline and
// none beyond; no pixel holds 254 or 255.
TEST_P(EachViewer, TheRingCoversItsAnnulusAndNothingElse) {
  Session session(GetParam().name, GetParam().entry);
  const Outcome r = session.run("@1 key M\n@1 key G\n@2 key M\n", 3, "1,2,3");
  EXPECT_EQ(r.code, 0);
  for (uint64_t frame : {1, 2, 3}) {
    const auto png = session.picture(frame);
    ASSERT_TRUE(png) << frame;
    for (int y = 0; y < 480; ++y) {
      for (int x = 0; x < 480; ++x) {
        const uint8_t p = picture_at(*png, x, y);
        const double r_px = std::hypot(x - 240.0, y - 240.0);
        ASSERT_TRUE(p != 254 && p != 255) << frame << ": " << x << "," << y;
        // 13 sectors: the outline's sides lie 224 cos(pi/13) = 218.6 px out;
        // inside, the faces next to the inner equator are edge-on.
        if (r_px > 62.0 && r_px < 217.0) {
          ASSERT_NE(p, 0) << frame << ": " << x << "," << y;
        }
        if (r_px > 226.0 || r_px < 54.0) {
          ASSERT_EQ(p, 0) << frame << ": " << x << "," << y;
        }
      }
    }
  }
}

// Started plainly, the program's own executable opens its window (SDL's
// dummy driver here) and runs until Ctrl+C ends it normally (sent after 4 s:
// time enough to start on a busy machine; to it alone, not its group as well,
// where a second Ctrl+C would end it at once).
TEST_P(EachViewer, ItsExecutableRunsInAWindowUntilCtrlC) {
  Session session(GetParam().name, GetParam().entry);
  const std::string command =
      "cd '" + session.dir().string() +
      "' && SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy timeout --foreground --preserve-status -s INT 4 '" +
      TORUS_BIN_DIR + "/" + GetParam().name + "' >out.txt 2>err.txt";
  const auto start = std::chrono::steady_clock::now();
  const int status = std::system(command.c_str());
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  ASSERT_TRUE(WIFEXITED(status)) << command;
  EXPECT_EQ(WEXITSTATUS(status), 0) << command;
  EXPECT_GE(seconds, 3.5) << "it ended before Ctrl+C: " << command;
}

INSTANTIATE_TEST_SUITE_P(Variants, EachViewer, ::testing::Values(kGouraud, kMaterial, kLightButton),
                         [](const ::testing::TestParamInfo<Viewer>& info) {
                           return std::string(info.param.name).substr(6);
                         });

TEST(TorusGouraud, MissingTextureShowsTheMessageThenEndsInAnIoErrorWithoutWaiting) {
  Session session("torus_gouraud", torus_gouraud);
  std::filesystem::remove(session.dir() / "TEXTURE.BMP");
  const Outcome r = session.run("", 1, "1");  // no keys: a key prompt would end the script (124)
  EXPECT_EQ(r.code, 3);
  EXPECT_EQ(r.final_mode, 3);
  EXPECT_EQ(r.console.rfind("TEXTURE.BMP not found\n", 0), 0u) << r.console;
  EXPECT_TRUE(contains(r.console, "RUN-TIME ERROR")) << r.console;
  EXPECT_TRUE(contains(r.console, ": I/O")) << r.console;
  EXPECT_FALSE(contains(r.console, "Press any key")) << r.console;
  EXPECT_FALSE(std::filesystem::exists(session.shot(1)));
}

// A FIFO is no file to read a texture from: it is refused without waiting
// for a writer, and the runner's line says what it is.
TEST(TorusGouraud, TextureThatIsAFifoIsNotFoundAndTheRunnerSaysWhatItIs) {
  Session session("torus_gouraud", torus_gouraud);
  const std::filesystem::path texture = session.dir() / "TEXTURE.BMP";
  std::filesystem::remove(texture);
  ASSERT_EQ(::mkfifo(texture.c_str(), 0600), 0);
  const Outcome r = session.run("", 1, "1");
  EXPECT_EQ(r.code, 3);
  EXPECT_EQ(r.console.rfind("TEXTURE.BMP not found\n", 0), 0u) << r.console;
  EXPECT_EQ(r.errors, "TEXTURE.BMP: not a regular file (a FIFO)\n");
  EXPECT_EQ(std::filesystem::status(texture).type(), std::filesystem::file_type::fifo);
}

TEST(TorusMaterial, NeedsNoTextureFile) {
  for (const Viewer& v : {kMaterial, kLightButton}) {
    Session session(v.name, v.entry);
    std::filesystem::remove(session.dir() / "TEXTURE.BMP");
    const Outcome r = session.run("", 2, "2");
    EXPECT_EQ(r.code, 0) << v.name;
    EXPECT_EQ(r.console, "") << v.name;
    EXPECT_TRUE(std::filesystem::exists(session.shot(2))) << v.name;
  }
}

// Text rows 0..19 of the screen's left columns.
std::vector<std::string> left_text(const testpng::Indexed& png, int rows) {
  std::vector<std::string> out;
  for (int row = 0; row < rows; ++row) out.push_back(text_row(png, row, 20));
  return out;
}

TEST(VariantCounters, GouraudShowsItsFlagOnRow13) {
  Session session("torus_gouraud", torus_gouraud);
  ASSERT_EQ(session.run("@1 key G\n@2 key Right\n", 3, "1,2,3").code, 0);
  const auto first = session.picture(1), off = session.picture(2), more = session.picture(3);
  ASSERT_TRUE(first && off && more);
  const std::vector<std::string> rows = left_text(*first, 19);
  EXPECT_EQ(rows[0], "Mouse rotates torus ");
  EXPECT_EQ(rows[5], " 13 Sectors  [\x1B] [\x1A]");
  EXPECT_EQ(rows[7], " 13 Sections [\x19] [\x18]");
  EXPECT_EQ(rows[9], " 39 Ambient  [-] [+]");
  EXPECT_EQ(rows[11], "  0 Frames/second   ");  // the first frame sees a new second
  EXPECT_EQ(rows[13], "  1 Gouraud  [G]    ");
  EXPECT_EQ(rows[15], "    Reset    [Enter]");
  EXPECT_EQ(rows[17], "    Exit     [Esc]  ");
  EXPECT_EQ(rows[18], std::string(20, ' '));
  EXPECT_EQ(text_row(*off, 13, 3), "  0");
  EXPECT_EQ(text_row(*more, 5, 3), " 14");
}

TEST(VariantCounters, MaterialShowsItsMaterialOnRow13) {
  Session session("torus_material", torus_material);
  ASSERT_EQ(session.run("@1 key M\n@2 key M\n@3 key +\n", 4, "1,2,3,4").code, 0);
  std::vector<std::string> shown;
  for (uint64_t f = 1; f <= 4; ++f) {
    const auto png = session.picture(f);
    ASSERT_TRUE(png);
    shown.push_back(text_row(*png, 13, 20));
    if (f == 1) {
      const std::vector<std::string> rows = left_text(*png, 19);
      EXPECT_EQ(rows[3], "Both buttons zoom   ");
      EXPECT_EQ(rows[9], " 13 Ambient  [-] [+]");
      EXPECT_EQ(rows[17], "    Exit     [Esc]  ");
    }
    if (f == 4) {
      EXPECT_EQ(text_row(*png, 9, 3), " 14");
    }
  }
  EXPECT_EQ(shown, (std::vector<std::string>{"  2 Material [M]    ", "  0 Material [M]    ",
                                             "  1 Material [M]    ", "  1 Material [M]    "}));
}

TEST(VariantCounters, LightButtonMovesEveryRowUpByTwo) {
  Session session("torus_lightbutton", torus_lightbutton);
  ASSERT_EQ(session.run("@1 key M\n", 2, "1,2").code, 0);
  const auto first = session.picture(1), next = session.picture(2);
  ASSERT_TRUE(first && next);
  const std::vector<std::string> rows = left_text(*first, 17);
  const std::vector<std::string> expected{
      "Mouse rotates torus ",       "Button rotates light", std::string(20, ' '),
      " 13 Sectors  [\x1B] [\x1A]", std::string(20, ' '),   " 13 Sections [\x19] [\x18]",
      std::string(20, ' '),         " 13 Ambient  [-] [+]", std::string(20, ' '),
      "  0 Frames/second   ",       std::string(20, ' '),   "  2 Material [M]    ",
      std::string(20, ' '),         "    Reset    [Enter]", std::string(20, ' '),
      "    Exit     [Esc]  ",       std::string(20, ' ')};
  EXPECT_EQ(rows, expected);
  EXPECT_EQ(text_row(*next, 11, 3), "  0");
}

// G and M: 22h and 32h, with Shift.
constexpr KeyStroke kG{1, 0x22, 'G'}, kLowerG{1, 0x22, 'g'}, kM{2, 0x32, 'M'}, kLowerM{2, 0x32, 'm'};

TEST(VariantKeys, GAndMBeepWhereTheProgramHasNoSuchSwitch) {
  Session session("keys", torus_texture);  // the current directory, with TEXTURE.BMP
  EXPECT_EQ(beeps_of(torus_texture, {kG, kM}, 4), 2);
  EXPECT_EQ(beeps_of(torus_gouraud, {kG, kLowerG, kM}, 4), 1);
  EXPECT_EQ(beeps_of(torus_material, {kG, kM, kLowerM}, 4), 1);
  EXPECT_EQ(beeps_of(torus_lightbutton, {kLowerG, kM}, 4), 1);
  EXPECT_EQ(beeps_of(torus_material, {{1, 0x2D, 'x'}, {2, 0x48, 0}}, 4), 1);  // x beeps, Up does not
}

TEST(TorusGouraud, GTwiceReturnsToThePicture) {
  Session session("torus_gouraud", torus_gouraud);
  ASSERT_EQ(session.run("@1 move 40 -30\n@2 key G\n@3 key G\n", 4, "2,3,4").code, 0);
  const auto on = session.screen_hash(2), off = session.screen_hash(3), again = session.screen_hash(4);
  ASSERT_TRUE(on && off && again);
  EXPECT_NE(*on, *off);
  EXPECT_EQ(*on, *again);
}

TEST(TorusLightButton, AnyButtonTurnsTheLightAndNothingPansOrZooms) {
  Session session("torus_lightbutton", torus_lightbutton);
  // Each run: the same motion with buttons 1, 2 and 3 held, then released.
  std::vector<uint64_t> hashes;
  for (int buttons : {1, 2, 3}) {
    const std::string script = "@1 buttons " + std::to_string(buttons) + "\n@1 move 300 -200\n@2 buttons 0\n";
    ASSERT_EQ(session.run(script, 3, "3").code, 0);
    const auto h = session.screen_hash(3);
    ASSERT_TRUE(h);
    hashes.push_back(*h);
  }
  EXPECT_EQ(hashes[0], hashes[1]);
  EXPECT_EQ(hashes[0], hashes[2]);
  ASSERT_EQ(session.run("@1 move 300 -200\n", 3, "3").code, 0);  // no button: the torus turns
  EXPECT_NE(*session.screen_hash(3), hashes[0]);
}

TEST(TorusLightButton, ItsStateHasNoVertexNormalArrays) {
  // 1 000 000 bytes of procedure stack hold the light-button viewer's
  // arrays but not the material viewer's, whose state has the two
  // vertex-normal grids besides.
  pchost::RunOptions options;
  options.memory_bytes = 1000000;
  Session material("torus_material", torus_material);
  const Outcome short_of_memory = material.run("", 2, "", options);
  EXPECT_EQ(short_of_memory.code, 2);
  EXPECT_TRUE(contains(short_of_memory.console, ": OUT OF MEMORY")) << short_of_memory.console;
  Session light_button("torus_lightbutton", torus_lightbutton);
  EXPECT_EQ(light_button.run("", 2, "", options).code, 0);
}

TEST(TorusLightButton, TheTorusNeverLeavesItsSquare) {
  Session session("torus_lightbutton", torus_lightbutton);
  std::string script;
  for (int f = 1; f <= 40; ++f) {
    script += '@';
    script += std::to_string(f);
    script += " move 97 61\n";
  }
  ASSERT_EQ(session.run(script, 40, "10-40").code, 0);
  for (uint64_t f = 10; f <= 40; ++f) {
    const auto png = session.picture(f);
    ASSERT_TRUE(png);
    for (int y = 0; y < 480; ++y)
      for (int x = 0; x < 480; ++x)
        if (x < 16 || x > 464 || y < 16 || y > 464) {
          ASSERT_EQ(picture_at(*png, x, y), 0) << f << ": " << x << "," << y;
        }
  }
}

TEST(TorusMaterial, PatternFaceIsOneColourFromAnyDirection) {
  // Material 0: face (3, 5) in index 14 whatever the light; the light turned
  // does not change the pattern picture. Turned over by half a turn, the far
  // half of the tube, where face (3, 5) lies, faces the viewer.
  Session session("torus_material", torus_material);
  ASSERT_EQ(
      session.run("@1 key M\n@1 move 0 1571\n@3 buttons 1\n@3 move 400 300\n@4 buttons 0\n", 5, "3,5").code,
      0);
  EXPECT_EQ(*session.screen_hash(3), *session.screen_hash(5));
  const auto png = session.picture(3);
  ASSERT_TRUE(png);
  int fourteen = 0;
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 480; ++x) {
      const uint8_t p = picture_at(*png, x, y);
      ASSERT_LE(p, 63) << x << "," << y;
      fourteen += p == 14;
    }
  EXPECT_GT(fourteen, 100);
}

struct FrameCase {
  const char* name;
  Viewer viewer;
  std::string script;
  uint64_t frame;
  uint64_t hash;
};

void PrintTo(const FrameCase& c, std::ostream* os) {
  *os << c.name;
}

class VariantFrames : public ::testing::TestWithParam<FrameCase> {};

TEST_P(VariantFrames, MatchTheRecordedPicture) {
  const FrameCase& c = GetParam();
  Session session(c.viewer.name, c.viewer.entry);
  const Outcome r = session.run(c.script, c.frame, std::to_string(c.frame));
  EXPECT_EQ(r.code, 0);
  const auto hash = session.screen_hash(c.frame);
  ASSERT_TRUE(hash.has_value());
  EXPECT_EQ(*hash, c.hash) << std::hex << "0x" << *hash << "ull; picture in " << session.shot(c.frame);
}

// Turned, light steered and zoomed; the coarsest and the finest mesh.
const std::string kTurnedLitZoomed =
    "@1 move 120 -80\n"
    "@2 buttons 1\n@2 move 300 200\n"
    "@3 buttons 3\n@3 move 0 -300\n"
    "@4 buttons 0\n";
const std::string kThreeByThree = "@1 key Left x10\n@12 key Down x10\n@24 move 30 60\n";
const std::string kFinest =
    "@1 key Up x15\n@17 key Up x15\n@33 key Up x15\n@49 key Up x5\n"
    "@55 key Right x15\n@71 key Right x15\n@87 key Right x15\n@103 key Right x5\n"
    "@110 move 60 -150\n";

INSTANTIATE_TEST_SUITE_P(
    Recorded, VariantFrames,
    ::testing::Values(
        FrameCase{"GouraudStartView", kGouraud, "", 1, 0x701603416363d90dull},
        FrameCase{"GouraudTurnedLitZoomed", kGouraud, kTurnedLitZoomed, 6, 0xea35d0c639e49ffdull},
        FrameCase{"GouraudPerFaceTurnedLitZoomed", kGouraud, "@0 key G\n" + kTurnedLitZoomed, 6,
                  0xfae5c19227e44e43ull},
        FrameCase{"GouraudThreeByThree", kGouraud, kThreeByThree, 26, 0xed6cc8a05dc0852eull},
        FrameCase{"GouraudFinestPerFace", kGouraud, "@0 key G\n" + kFinest, 120, 0x2c39cd44217c0cccull},
        FrameCase{"GouraudFinest", kGouraud, kFinest, 120, 0x2d6c834b3a0e07fcull},
        FrameCase{"MaterialStartView", kMaterial, "", 1, 0x954b6cc7753160d1ull},
        FrameCase{"MaterialOneTurnedLitZoomed", kMaterial, "@0 key M\n@0 key M\n" + kTurnedLitZoomed, 6,
                  0x9c820059d23cf3b3ull},
        FrameCase{"MaterialPatternThreeByThree", kMaterial, "@0 key M\n" + kThreeByThree, 26,
                  0x116afcd601cc0d36ull},
        FrameCase{"MaterialFinest", kMaterial, kFinest, 120, 0xa871911927476186ull},
        FrameCase{"MaterialZoomedPanned", kMaterial,
                  "@1 buttons 3\n@1 move 0 -2000\n@2 buttons 2\n@2 move -150 90\n@3 buttons 0\n", 4,
                  0xd3250e1ce3f7dfd8ull},
        FrameCase{"LightButtonStartView", kLightButton, "", 1, 0x4bef5261eeee3d65ull},
        FrameCase{"LightButtonTurnedLit", kLightButton, kTurnedLitZoomed, 6, 0xade32cf98923027full},
        FrameCase{"LightButtonOneThreeByThree", kLightButton, "@0 key M\n@0 key M\n" + kThreeByThree, 26,
                  0xb48ba5f873a642f5ull},
        FrameCase{"LightButtonFinest", kLightButton, kFinest, 120, 0x3cc95390206fa08ull}),
    [](const ::testing::TestParamInfo<FrameCase>& info) { return std::string(info.param.name); });

}  // namespace
