// The polygon filler with polygons the fuzzer makes: ordinary, degenerate
// and absurd ones (corners and offsets up to the ends of the 64-bit range,
// corner counts past the list, texture coordinates anywhere), in every mode,
// drawn one after another into one picture. After every polygon the picture
// must be the product's reference filler's, pixel for pixel; and wherever
// the literal algorithm can draw the polygon, its picture too.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <vector>

#include "tests/fuzz/reference_filler.h"
#include "tests/support/rig.h"
#include "tests/textured/textured_arrays.h"

namespace {

using namespace torus;


// Reads the fuzzer's bytes; zeros once they run out.
struct Reader {
  const uint8_t* data;
  size_t size;
  size_t at = 0;
  bool done() const { return at >= size; }
  uint8_t byte() { return at < size ? data[at++] : 0; }
  uint64_t bits(int n) {
    uint64_t v = 0;
    for (int i = 0; i < n; i += 8) v = v << 8 | byte();
    return v;
  }
  // A coordinate: mostly near the picture, sometimes far out, sometimes at
  // the ends of the type.
  int64_t coordinate() {
    const uint8_t kind = byte();
    switch (kind % 8) {
      case 0: return static_cast<int64_t>(bits(64));                              // anything
      case 1: return static_cast<int16_t>(bits(16));                              // +-32768
      case 2: return kind & 0x80 ? std::numeric_limits<int64_t>::max() : std::numeric_limits<int64_t>::min();
      case 3: return static_cast<int32_t>(bits(32));                              // 32-bit
      default: return static_cast<int64_t>(bits(16) % 1400) - 460;                // about the picture
    }
  }
  int32_t texcoord() {
    const uint8_t kind = byte();
    if (kind % 4 == 0) return static_cast<int32_t>(bits(32));
    return static_cast<int32_t>(bits(16) % 700) - 20;
  }
  int32_t shade() {
    const uint8_t kind = byte();
    if (kind % 8 == 0) return static_cast<int32_t>(bits(32));
    if (kind % 8 == 1) return 255;
    if (kind % 8 == 2) return -1;
    return static_cast<int32_t>(bits(8) % 192);
  }
};

struct FuzzedPolygon {
  int64_t x_offset, y_offset;
  PointList points;
  CornerShades shades;
  TexCoordList texcoords;
  bool with_texcoords;
};

[[noreturn]] void fail(const char* reference, int index, const FuzzedPolygon& p, size_t pixel) {
  std::fprintf(stderr, "fuzz_filler: polygon %d differs from the %s first at pixel (%zu, %zu)\n", index, reference,
               pixel % kPictureSize, pixel / kPictureSize);
  std::fprintf(stderr, "  offsets %lld %lld, corners %lld:", static_cast<long long>(p.x_offset),
               static_cast<long long>(p.y_offset), static_cast<long long>(p.points[0]));
  for (int k = 1; k < 2 * kMaxCorners + 1; k += 2)
    std::fprintf(stderr, " (%lld, %lld)", static_cast<long long>(p.points[k]), static_cast<long long>(p.points[k + 1]));
  std::fprintf(stderr, "\n  shades %d %d %d %d, texcoords%s:", p.shades[0], p.shades[1], p.shades[2], p.shades[3],
               p.with_texcoords ? "" : " (not given)");
  for (int k = 1; k < 2 * kMaxCorners + 1; k += 2) std::fprintf(stderr, " (%d, %d)", p.texcoords[k], p.texcoords[k + 1]);
  std::fprintf(stderr, "\n");
  std::abort();
}

FuzzedPolygon polygon_from(Reader& in) {
  FuzzedPolygon p{};
  const uint8_t head = in.byte();
  switch (head % 16) {
    case 0: p.points[0] = static_cast<int64_t>(in.bits(64)); break;  // any corner count
    case 1: p.points[0] = static_cast<int8_t>(in.byte()); break;
    default: p.points[0] = 1 + head % 4; break;                      // 1..4
  }
  p.x_offset = in.coordinate();
  p.y_offset = in.coordinate();
  for (int k = 1; k < 2 * kMaxCorners + 1; ++k) {
    p.points[k] = in.coordinate();
    p.texcoords[k] = in.texcoord();
  }
  // The modes as the viewer uses them (mark, two-level, interpolated), or
  // shades from the bytes.
  switch (in.byte() % 4) {
    case 0: p.shades = {255, 255, 255, 255}; break;
    case 1: p.shades = {in.shade(), in.shade(), -1, in.shade()}; break;
    default:
      for (int32_t& s : p.shades) s = in.shade();
  }
  p.with_texcoords = (head & 0x80) == 0;
  return p;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 4096) return -1;
  // The textured arrays and room for the filler, little more, so that a
  // new machine for every input costs little.
  test_support::Rig pc(test_support::with_extended_memory(4u << 20));
  pc.run(rt_run, torus::testing::textured_program([&] {
           testing::fill_pattern_texture();
           testing::fill_shade_table(testing::pattern_shade);
           // Start over shadow marks, so that the two-level mode finds both.
           testing::clear_picture();
           uint8_t* picture = testing::globals().render_buffer;
           for (int y = 100; y < 300; ++y) std::memset(picture + y * kPictureSize + 50, 255, 300);

           fuzzing::ReferencePicture ref;
           fuzzing::reference_start(ref);
           Reader in{data, size};
           for (int i = 0; i < 32 && !in.done(); ++i) {
             const FuzzedPolygon p = polygon_from(in);
             const TexCoordList* t = p.with_texcoords ? &p.texcoords : nullptr;
             std::vector<uint8_t> reference(picture, picture + kPictureSize * kPictureSize);
             fuzzing::product_fill(p.x_offset, p.y_offset, p.points, p.shades, t);
             fuzzing::product_reference_fill(reference, p.x_offset, p.y_offset, p.points, p.shades, t);
             for (size_t j = 0; j < reference.size(); ++j)
               if (picture[j] != reference[j]) fail("reference filler", i, p, j);
             const bool comparable =
                 fuzzing::reference_can_draw(p.x_offset, p.y_offset, p.points, p.shades, t) &&
                 fuzzing::reference_fill(ref, p.x_offset, p.y_offset, p.points, p.shades, t);
             if (comparable) {
               const size_t n = ref.pixels.size();
               for (size_t j = 0; j < n; ++j)
                 if (picture[j] != ref.pixels[j]) fail("literal algorithm", i, p, j);
             } else {
               ref.pixels.assign(picture,
                                 picture + kPictureSize * kPictureSize);  // go on from the filler's picture
             }
           }
         }));
  return 0;
}
