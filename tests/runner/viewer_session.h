// A program run headless on the runner, as a test sees it: the exit
// code, the mirrored console, the final video mode, screenshots read back
// as indexed pictures, their exact hashes and the text in their left
// columns; and a run on a host that counts beeps.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/host/runner.h"
#include "platform/machine.h"
#include "platform/pc.h"
#include "platform/video_rom.h"
#include "png_read.h"
#include "programs/catalog.h"
#include "tests/support/test_rig.h"

namespace viewer_session {

namespace fs = std::filesystem;

struct Outcome {
  int code = -1;
  std::string console;  // the DOS console as mirrored to stdout
  std::string errors;   // the runner's own lines on stderr
  int final_mode = -1;  // video mode when the program has ended
};

// A fresh directory per test with TEXTURE.BMP in it, made current.
class Session {
 public:
  Session(std::string name, ProgramEntry program) : name_(std::move(name)), program_(program) {
    dir_ = fs::temp_directory_path() / (name_ + "_" + std::to_string(::getpid()) + "_" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    fs::copy_file(fs::path(TORUS_BIN_DIR) / "TEXTURE.BMP", dir_ / "TEXTURE.BMP");
    previous_dir_ = fs::current_path();
    fs::current_path(dir_);
  }
  ~Session() {
    fs::current_path(previous_dir_);
    if (!::testing::Test::HasFailure()) fs::remove_all(dir_);  // a failure keeps its screenshots
  }
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  const fs::path& dir() const { return dir_; }

  Outcome run(const std::string& script, std::optional<uint64_t> frames = std::nullopt,
              const std::string& shots = "", pchost::RunOptions options = {}) {
    options.title = name_;
    options.headless = true;
    options.script = pchost::parse_script(script);
    options.frames = frames;
    if (!shots.empty()) options.shots = *pchost::parse_shot_list(shots);
    options.out_dir = (dir_ / "shots").string();
    Outcome r;
    std::fflush(stdout);
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    r.code = pchost::run_program(
        [&](pc::Machine& m) {
          const int code = program_(m);
          r.final_mode = m.memory().read8(0x449);  // BIOS data area: current video mode
          return code;
        },
        options);
    std::fflush(stdout);
    r.errors = ::testing::internal::GetCapturedStderr();
    r.console = ::testing::internal::GetCapturedStdout();
    return r;
  }

  fs::path shot(uint64_t frame) const {
    char file[32];
    std::snprintf(file, sizeof file, "shot-%05llu.png", static_cast<unsigned long long>(frame));
    return dir_ / "shots" / file;
  }

  std::optional<testpng::Indexed> picture(uint64_t frame) const {
    testpng::Indexed png;
    if (!testpng::read_indexed(shot(frame).string(), png)) return std::nullopt;
    return png;
  }

  // The rig's screen hash of the indexed pixels and the 256 palette colours.
  std::optional<uint64_t> screen_hash(uint64_t frame) const {
    const auto png = picture(frame);
    if (!png) return std::nullopt;
    return test_support::screen_hash(png->pixels, png->palette.data(), png->palette.size());
  }

 private:
  std::string name_;
  ProgramEntry program_;
  fs::path dir_, previous_dir_;
};

// The characters of text row `row`, columns 0..count - 1, read back from a
// 640-wide screenshot: each 8 x 16 cell matched against the 8 x 16 set with
// index 7 as ink on index 0, the printable characters and the arrows first
// (a blank cell is a space). '?' for a cell that is no glyph.
inline std::string text_row(const testpng::Indexed& png, int row, int count) {
  static const std::vector<int> order = [] {
    std::vector<int> codes;
    for (int c = 0x20; c < 0x7F; ++c) codes.push_back(c);
    for (int c = 0x18; c <= 0x1B; ++c) codes.push_back(c);
    for (int c = 0; c < 256; ++c)
      if (c < 0x18 || (c > 0x1B && c < 0x20) || c >= 0x7F) codes.push_back(c);
    return codes;
  }();
  std::string out;
  for (int column = 0; column < count; ++column) {
    char found = '?';
    for (int c : order) {
      if (found != '?') break;
      bool same = true;
      for (int y = 0; y < 16 && same; ++y) {
        const uint8_t bits = pc::kFont8x16[c * 16 + y];
        for (int x = 0; x < 8 && same; ++x) {
          const uint8_t p = png.pixels[static_cast<size_t>((row * 16 + y) * png.width + column * 8 + x)];
          same = p == ((bits & (0x80 >> x)) != 0 ? 7 : 0);
        }
      }
      if (same) found = static_cast<char>(c);
    }
    out.push_back(found);
  }
  return out;
}

// A run on the test rig: a keystroke (scan code, character) after chosen
// presents, beeps counted, the machine switched off after the last present.
struct KeyStroke {
  int after_present;
  uint8_t scan, character;
};

// Beeps while the program runs `presents` frames with the given keystrokes.
inline int beeps_of(ProgramEntry program, std::vector<KeyStroke> keys, int presents) {
  test_support::TestRig rig;
  rig.host.clock_step_us = 1000;
  for (const KeyStroke& k : keys)
    rig.at(pc::FrameKind::Present, k.after_present, [&rig, k] { rig.press(k.scan, k.character); });
  rig.at(pc::FrameKind::Present, presents, [] { throw pc::PowerOff{0}; });
  rig.run_program(program);
  EXPECT_EQ(rig.host.present_frames, presents);
  return rig.host.beeps;
}

}  // namespace viewer_session
