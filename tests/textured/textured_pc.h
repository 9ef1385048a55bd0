// An emulated PC that runs a test body as a program's main block, with the
// textured viewer's globals created first, and a quiet host around it.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/host.h"
#include "platform/machine.h"
#include "platform/pc.h"
#include "rtlib/rt.h"
#include "textured/fill_polygon.h"
#include "textured/fill_rows.h"
#include "textured/texture.h"
#include "textured/wall.h"
#include "viewer/globals.h"

namespace torus::testing {

class TexturedHost : public pc::Host {
 public:
  pc::PC* pc = nullptr;
  int keys_to_give = 1;  // keystrokes handed out when a program waits
  std::string console;

  uint64_t now_us() override { return now_ += 1000; }
  void advance_us(uint64_t us) override { now_ += us; }
  void frame(pc::Machine&, pc::FrameKind) override {}
  void wait_for_input(pc::Machine&) override {
    if (keys_to_give-- <= 0 || pc == nullptr) throw pc::PowerOff{124};
    pc->push_key(0x1C, 0x0D);
  }
  void poll_input(pc::Machine&) override {}
  void speaker(double) override {}
  void beep() override {}
  void console_out(uint8_t c) override { console.push_back(static_cast<char>(c)); }

 private:
  uint64_t now_ = 0;
};

class TexturedPc {
 public:
  explicit TexturedPc(const pc::MachineConfig& config = {}) : pc_(config, host_) { host_.pc = &pc_; }

  // The body runs after create_globals(true); returns the exit code. The
  // globals stay readable afterwards, while this object lives.
  int run(const std::function<void()>& body) {
    return rt_run(pc_.machine(), [&] {
      create_globals(true);
      body();
    });
  }

  TexturedHost& host() { return host_; }

 private:
  TexturedHost host_;
  pc::PC pc_;
};

// The fillers and the loader on the globals, as a viewer calls them.
inline Canvas canvas() {
  return globals().canvas();
}
inline void fill_polygon(int64_t x_offset, int64_t y_offset, const PointList& points, const CornerShades& shades,
                         const TexCoordList* texcoords, const TwoLevelTexels* prepared = nullptr) {
  fill_polygon_prepared(canvas(), textured_polygon(x_offset, y_offset, points, shades, texcoords), prepared);
}
inline void prepare_two_level_texels(TwoLevelTexels& block, const CornerShades& shades, int32_t u0, int32_t v0,
                                     int32_t width, int32_t height) {
  torus::prepare_two_level_texels(canvas(), block, shades, u0, v0, width, height);
}
// The tiles one fill per tile would draw (at once where they can be).
inline WallTiles wall_tiles(int32_t columns, int32_t rows, int32_t pitch, const PointList& points,
                            const CornerShades& shades, const TexCoordList* texcoords) {
  return WallTiles{columns, rows, pitch, textured_polygon(0, 0, points, shades, texcoords)};
}
inline void fill_tiled(int32_t columns, int32_t rows, int32_t pitch, const PointList& points,
                       const CornerShades& shades, const TexCoordList* texcoords, const TwoLevelTexels* prepared) {
  draw_wall(canvas(), wall_tiles(columns, rows, pitch, points, shades, texcoords), prepared);
}
// Opens and reads TEXTURE.BMP into the globals, whether it was found or not.
inline void load_texture() {
  read_texture(open_texture_file(), globals().texture, globals().palette);
}
inline int32_t nearest_colour(int32_t red, int32_t green, int32_t blue,
                              ColourDistance distance = ColourDistance::kAbsolute) {
  return torus::nearest_colour(globals().palette, red, green, blue, distance);
}
inline void build_shade_table(ColourDistance distance = ColourDistance::kAbsolute) {
  torus::build_shade_table(globals().palette, globals().shade_table, distance);
}

// The textured arrays as host copies, for comparing pictures.
inline std::vector<uint8_t> picture_copy() {
  const Globals& g = globals();
  return {g.render_buffer, g.render_buffer + kPictureSize * kPictureSize};
}

// Test-pattern texture and shade table: every texel and every row differs
// from its neighbours, so a misplaced lookup shows.
inline uint8_t pattern_texel(int32_t u, int32_t v) {
  return static_cast<uint8_t>(u * 37 + v * 101 + ((u * v) >> 3));
}
inline uint8_t pattern_shade(int32_t s, int32_t c) {
  return static_cast<uint8_t>(s * 53 + c * 11 + (s ^ c));
}

inline void fill_pattern_texture() {
  uint8_t* t = globals().texture;
  for (int32_t v = 0; v < kTextureBytes / kTextureWidth; ++v)
    for (int32_t u = 0; u < kTextureWidth; ++u) t[v * kTextureWidth + u] = pattern_texel(u, v);
}

inline void fill_shade_table(const std::function<uint8_t(int32_t row, int32_t colour)>& f) {
  for (int32_t s = 0; s < kShadeRows; ++s)
    for (int32_t c = 0; c < kColours; ++c) globals().shade_table.rows[s][c] = f(s, c);
}

inline void clear_picture(uint8_t value = 0) {
  std::fill(globals().render_buffer, globals().render_buffer + kPictureSize * kPictureSize, value);
}

// A scratch directory that is the current directory while it lives.
class ScratchDirectory {
 public:
  explicit ScratchDirectory(const std::string& name)
      : old_(std::filesystem::current_path()),
        dir_(std::filesystem::temp_directory_path() / (name + "-" + std::to_string(::getpid()))) {
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    std::filesystem::current_path(dir_);
  }
  ~ScratchDirectory() {
    std::filesystem::current_path(old_);
    std::filesystem::remove_all(dir_);
  }
  ScratchDirectory(const ScratchDirectory&) = delete;
  ScratchDirectory& operator=(const ScratchDirectory&) = delete;
  const std::filesystem::path& path() const { return dir_; }

 private:
  std::filesystem::path old_, dir_;
};

}  // namespace torus::testing
