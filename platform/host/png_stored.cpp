/*
 * Builds a PNG in memory from a screen's palette and pixel indices, storing the image data
 * uncompressed. The pixel rows, each with a filter byte in front, are wrapped in a zlib stream,
 * and every part goes out through put_chunk, which adds the length and checksum. Chunk order
 * matters: the header first, the palette before the image data, the end marker last.
 */
#include "platform/host/png_stored.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace pchost {

namespace {

// Evaluated at compile time; each entry is the CRC of one byte value, so put_chunk needs one
// lookup per byte instead of eight shifts.
constexpr std::array<uint32_t, 256> crc_table() {
  std::array<uint32_t, 256> table{};
  for (uint32_t n = 0; n < 256; ++n) {
    uint32_t c = n;
    for (int k = 0; k < 8; ++k) c = (c & 1u) != 0 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    table[n] = c;
  }
  return table;
}
constexpr auto kCrcTable = crc_table();

void put32(std::vector<uint8_t>& out, uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(v >> shift));
}

void put_chunk(std::vector<uint8_t>& out, std::string_view type, const std::vector<uint8_t>& data) {
  put32(out, static_cast<uint32_t>(data.size()));
  // The checksum covers the type and the data but not the length, so it starts here.
  const size_t start = out.size();
  out.insert(out.end(), type.begin(), type.end());
  out.insert(out.end(), data.begin(), data.end());
  uint32_t crc = 0xFFFFFFFFu;
  for (size_t i = start; i < out.size(); ++i) crc = kCrcTable[(crc ^ out[i]) & 0xFFu] ^ (crc >> 8);
  put32(out, crc ^ 0xFFFFFFFFu);
}

// A zlib stream of stored blocks (at most 65535 bytes each) and its Adler-32.
std::vector<uint8_t> zlib_stored(const std::vector<uint8_t>& raw) {
  std::vector<uint8_t> out = {0x78, 0x01};
  size_t at = 0;
  // The body runs once even for empty input, because the stream needs a final block. A 640x480
  // screen has 480 * 641 = 307680 raw bytes and takes five blocks, the last of 45540 bytes.
  do {
    const size_t n = std::min<size_t>(raw.size() - at, 65535);
    const bool last = at + n == raw.size();
    out.push_back(last ? 1 : 0);
    out.push_back(static_cast<uint8_t>(n));
    out.push_back(static_cast<uint8_t>(n >> 8));
    // The length is repeated with its bits inverted, low byte first like the length itself.
    out.push_back(static_cast<uint8_t>(~n));
    out.push_back(static_cast<uint8_t>(~n >> 8));
    out.insert(out.end(), raw.begin() + static_cast<ptrdiff_t>(at),
               raw.begin() + static_cast<ptrdiff_t>(at + n));
    at += n;
  } while (at < raw.size());
  // The Adler-32 runs over the raw bytes only, without the block headers.
  uint32_t a = 1, b = 0;
  for (const uint8_t byte : raw) {
    a = (a + byte) % 65521u;
    b = (b + a) % 65521u;
  }
  put32(out, (b << 16) | a);
  return out;
}

}  // namespace

std::vector<uint8_t> stored_indexed_png(const pc::Screen& screen) {
  const auto width = static_cast<size_t>(screen.width), height = static_cast<size_t>(screen.height);
  std::vector<uint8_t> out = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};

  std::vector<uint8_t> header;
  put32(header, static_cast<uint32_t>(width));
  put32(header, static_cast<uint32_t>(height));
  header.insert(header.end(), {8, 3, 0, 0, 0});  // 8 bits, palette, deflate, no filter, no interlace
  put_chunk(out, "IHDR", header);

  std::vector<uint8_t> palette;
  for (const pc::Rgb& c : screen.palette) palette.insert(palette.end(), {c.r, c.g, c.b});
  put_chunk(out, "PLTE", palette);

  std::vector<uint8_t> raw;
  raw.reserve(height * (width + 1));
  for (size_t y = 0; y < height; ++y) {
    raw.push_back(0);  // filter type None
    const auto row = screen.pixels.begin() + static_cast<ptrdiff_t>(y * width);
    raw.insert(raw.end(), row, row + static_cast<ptrdiff_t>(width));
  }
  put_chunk(out, "IDAT", zlib_stored(raw));
  put_chunk(out, "IEND", {});
  return out;
}

}  // namespace pchost
