// TEXTURE.BMP as the viewer reads it: the fuzzer's bytes are the file, read
// through the DOS file layer and the buffered file channel by load_texture.
// The palette and the texels must be what the file says, and a file shorter
// than its header promises must end in run-time error 3.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "tests/support/rig.h"
#include "tests/textured/textured_arrays.h"
#include "textured/texture.h"

namespace {

constexpr size_t kPaletteAt = 54;
constexpr size_t kPixelsAt = 1078;
constexpr int kIoError = 3;

[[noreturn]] void fail(const char* what) {
  std::fprintf(stderr, "fuzz_texture_file: %s\n", what);
  std::abort();
}

struct Expected {
  uint32_t width = 0, height = 0;
  bool ends_in_error = false;
};

// What the file promises, and whether reading it runs out: the first read
// past the end yields 1Ah, the one after that fails.
Expected expected_of(const uint8_t* data, size_t size) {
  Expected e;
  auto at = [&](size_t i) -> uint32_t { return i < size ? data[i] : 0x1A; };
  e.width = at(18) + 256 * at(19);
  e.height = at(22) + 256 * at(23);
  const uint64_t needed = kPixelsAt + uint64_t{e.width} * e.height;
  e.ends_in_error = size + 1 < needed;
  return e;
}

// The byte the loader reads at offset i of a file that holds size bytes.
uint8_t file_byte(const uint8_t* data, size_t size, uint64_t i) {
  return i < size ? data[i] : 0x1A;
}

void check_loaded(const uint8_t* data, size_t size, const Expected& e) {
  const torus::testing::TexturedArrays& g = torus::testing::globals();
  for (size_t i = 0; i < 256; ++i) {
    const uint8_t* entry = data + kPaletteAt + 4 * i;  // blue, green, red, unused
    if (g.palette[3 * i] != entry[2] >> 2 || g.palette[3 * i + 1] != entry[1] >> 2 ||
        g.palette[3 * i + 2] != entry[0] >> 2)
      fail("palette entry differs from the file");
  }
  // Image row r (0 = top) is file row height - 1 - r; texels the image does
  // not cover are 0.
  for (uint64_t index = 0; index < torus::kTextureBytes; ++index) {
    uint8_t want = 0;
    if (e.width != 0 && index < uint64_t{e.width} * e.height) {
      const uint64_t r = index / e.width, c = index % e.width;
      want = file_byte(data, size, kPixelsAt + (e.height - 1 - r) * e.width + c);
    }
    if (g.texture[index] != want) fail("texel differs from the file");
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // One scratch directory per fuzzing process: workers run side by side.
  char dir[] = "/tmp/fuzz_texture_file.XXXXXX";
  if (::mkdtemp(dir) == nullptr || ::chdir(dir) != 0) fail("no scratch directory");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // A file without the whole palette is the loader's error 3 after at most
  // two reads past its end; the checks need the palette in the input.
  {
    std::ofstream out("TEXTURE.BMP", std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    if (!out) fail("cannot write TEXTURE.BMP");
  }
  const Expected e = expected_of(data, size);
  bool loaded = false;
  // The textured arrays and room for the filler, little more, so that a
  // new machine for every input costs little.
  test_support::Rig pc(test_support::with_extended_memory(4u << 20));
  const int code = pc.run(rt_run, torus::testing::textured_program([&] {
                            torus::read_texture(torus::open_texture_file(), torus::testing::globals().texture,
                                                torus::testing::globals().palette);
                            loaded = true;
                            if (size >= kPixelsAt) check_loaded(data, size, e);
                          }));
  if (e.ends_in_error) {
    if (loaded || code != kIoError) fail("a short file did not end in run-time error 3");
  } else if (!loaded || code != 0) {
    fail("a complete file did not load");
  }
  return 0;
}
