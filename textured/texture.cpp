// TEXTURE.BMP, the hardware palette and the shade table.
//
//   file offset  size   use
//   0            18     skipped (kept only to judge the header)
//   18           2      width (low 16 bits)
//   20           2      skipped
//   22           2      height (low 16 bits)
//   24           30     skipped
//   54           1024   256 x (blue, green, red, unused), 8-bit values
//   1078         w * h  pixels, bottom row first, rows of exactly w bytes
//
//   port 3C8h    DAC write index, set to 0 once
//   port 3C9h    DAC data: red, green, blue of each entry in turn (6-bit)
#include "textured/texture.h"

#include <cstdio>
#include <cstring>

#include "textured/colour_search.h"

namespace torus {
namespace {

constexpr Channel kFileChannel = 3;
constexpr int32_t kDacWriteIndex = 0x3C8;
constexpr int32_t kDacData = 0x3C9;
constexpr int kHeaderBytes = 54;

int32_t next_byte() {
  return rt_read_byte(kFileChannel);
}

uint32_t little_endian(const uint8_t* bytes, int count) {
  uint32_t value = 0;
  for (int i = count - 1; i >= 0; --i) value = (value << 8) | bytes[i];
  return value;
}

// The loader trusts the header; a user with a modern bitmap writer deserves
// to know why the torus looks wrong.
void warn_if_unusual(const uint8_t (&header)[kHeaderBytes]) {
  const bool signature = header[0] == 'B' && header[1] == 'M';
  const uint32_t pixel_offset = little_endian(header + 10, 4);
  const uint32_t info_size = little_endian(header + 14, 4);
  // As the loader reads them: the low 16 bits.
  const uint32_t width = little_endian(header + 18, 2);
  const uint32_t height = little_endian(header + 22, 2);
  const uint32_t bit_count = little_endian(header + 28, 2);
  const uint32_t compression = little_endian(header + 30, 4);
  if (signature && pixel_offset == 1078 && info_size == 40 && width == 640 && height >= 442 &&
      height <= 480 && bit_count == 8 && compression == 0)
    return;
  std::fprintf(stderr,
               "warning: TEXTURE.BMP is not a 640 x 442..480 uncompressed 8-bit bitmap with its pixels at "
               "1078 (width %u, height %u, bits %u, compression %u, offset %u, info %u); read as one\n",
               width, height, bit_count, compression, pixel_offset, info_size);
}

}  // namespace

RtText texture_not_found_text() {
  return "TEXTURE.BMP not found"_rt;
}

TextureFile open_texture_file() {
  rt_set_error_trap(0);
  TextureFile file;
  file.handle = rt_open_file("TEXTURE.BMP"_rt, 0);
  file.found = rt_take_error() == 0;
  return file;
}

void read_texture(const TextureFile& file, uint8_t* texture, uint8_t* palette) {
  rt_set_error_trap(-1);
  rt_set_open_mode('I', file.handle);
  rt_reset_input(kFileChannel);

  uint8_t header[kHeaderBytes];
  for (uint8_t& byte : header) byte = static_cast<uint8_t>(next_byte());
  const uint32_t width = header[18] + 256u * header[19];
  const uint32_t height = header[22] + 256u * header[23];
  warn_if_unusual(header);

  rt_port_out(0, kDacWriteIndex, 0);
  for (int i = 0; i < kColours; ++i) {
    const auto blue = static_cast<uint8_t>(next_byte() >> 2);
    const auto green = static_cast<uint8_t>(next_byte() >> 2);
    const auto red = static_cast<uint8_t>(next_byte() >> 2);
    next_byte();
    rt_port_out(0, kDacData, red);
    rt_port_out(0, kDacData, green);
    rt_port_out(0, kDacData, blue);
    palette[3 * i] = red;
    palette[3 * i + 1] = green;
    palette[3 * i + 2] = blue;
  }

  // Texels past a short or narrow image stay defined; bytes that would land
  // outside the array count as read (so a short file still ends in error 3)
  // but are passed over, all the rows of them at once: a header may claim
  // 4 GB of them (65535 x 65535 fits 32 bits).
  std::memset(texture, 0, kTextureBytes);
  uint32_t dropped = 0;
  for (int64_t r = static_cast<int64_t>(height) - 1; r >= 0; --r) {
    const int64_t row_start = r * width;
    const int64_t room = kTextureBytes - row_start;
    const auto stored = static_cast<uint32_t>(room <= 0 ? 0 : room < width ? room : width);
    if (stored > 0) {
      rt_skip_input(kFileChannel, dropped);
      dropped = 0;
    }
    for (uint32_t c = 0; c < stored; ++c) texture[row_start + c] = static_cast<uint8_t>(next_byte());
    dropped += width - stored;
  }
  rt_skip_input(kFileChannel, dropped);
  rt_close_file(file.handle);
}

int32_t nearest_colour(const uint8_t* palette, int32_t red, int32_t green, int32_t blue,
                       ColourDistance distance) {
  int32_t best = 2147483647;
  int32_t best_index = 0;
  for (int32_t i = 0; i < kColours; ++i) {
    const int32_t dr = palette[3 * i] - red;
    const int32_t dg = palette[3 * i + 1] - green;
    const int32_t db = palette[3 * i + 2] - blue;
    const int32_t d = distance == ColourDistance::kSquared
                          ? dr * dr + dg * dg + db * db
                          : (dr < 0 ? -dr : dr) + (dg < 0 ? -dg : dg) + (db < 0 ? -db : db);
    if (d < best) {
      best = d;
      best_index = i;
    }
  }
  return best_index;
}

void build_shade_table(const uint8_t* palette, const ShadeTable& shade_table, ColourDistance distance) {
  // Each step's target differs from the last in one component: its answer
  // is a close hint for the next.
  const ColourSearch search(palette, distance);
  ColourMemo memo;
  int32_t previous = -1;
  const auto nearest = [&](int32_t r, int32_t g, int32_t b) {
    int32_t found = memo.find(r, g, b);
    if (found < 0) {
      found = search.nearest(r, g, b, previous);
      memo.add(r, g, b, found);
    }
    previous = found;
    return static_cast<uint8_t>(found);
  };
  for (int32_t c = 0; c < kColours; ++c) {
    const int32_t red = palette[3 * c];
    const int32_t green = palette[3 * c + 1];
    const int32_t blue = palette[3 * c + 2];
    int32_t tg = 0;
    int32_t tb = 0;
    for (int32_t l = 0; l < 64; ++l) {
      const int32_t tr = red * l / 64;
      shade_table.rows[static_cast<size_t>(3 * l)][c] = nearest(tr, tg, tb);
      tg = green * l / 64;
      shade_table.rows[static_cast<size_t>(3 * l + 1)][c] = nearest(tr, tg, tb);
      tb = blue * l / 64;
      shade_table.rows[static_cast<size_t>(3 * l + 2)][c] = nearest(tr, tg, tb);
    }
  }
}

}  // namespace torus
