// Build-time generator of the video ROM's character sets: reads three PSF
// console fonts (gzip-compressed, with Unicode tables) and writes a C++
// source holding 256 glyphs of 8 x 8, 8 x 14 and 8 x 16 in code page 437
// order.
//
//   font_gen OUT.cpp FONT8.psf.gz FONT14.psf.gz FONT16.psf.gz
//
// A code whose character a font lacks takes the glyph of another size,
// scaled by rows, or stays blank; every such case is printed.
#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace {

// Code page 437 -> Unicode; 0 marks a code drawn blank (00h, 20h, FFh).
// Each code lists its preferred character first, then acceptable stand-ins.
std::vector<std::vector<char32_t>> cp437_table() {
  // clang-format off
  static const char32_t low[32] = {
      0,      0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,
      0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,
      0x25B6, 0x25C0, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,
      0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC};
  static const char32_t high[128] = {
      0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,
      0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
      0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
      0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,
      0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,
      0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
      0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,
      0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
      0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
      0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,
      0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,
      0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
      0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,
      0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,
      0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,
      0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0};
  // clang-format on
  std::vector<std::vector<char32_t>> t(256);
  for (int c = 0; c < 32; ++c) t[c] = {low[c]};
  for (int c = 32; c < 127; ++c) t[c] = {static_cast<char32_t>(c)};
  t[0x20] = {0};
  t[0x7F] = {0x2302};
  for (int c = 128; c < 256; ++c) t[c] = {high[c - 128]};
  // Stand-ins that some fonts carry instead of the preferred character.
  t[0x10].push_back(0x25BA);
  t[0x10].push_back(0x25B8);
  t[0x11].push_back(0x25C4);
  t[0x11].push_back(0x25C2);
  t[0xE1].push_back(0x03B2);
  t[0xE6].push_back(0x03BC);
  t[0xEE].push_back(0x2208);
  t[0xF9].push_back(0x2022);
  t[0xFA].push_back(0x2219);
  return t;
}

struct Font {
  std::string path;
  int height = 0;
  std::vector<std::vector<uint8_t>> glyphs;  // height bytes each
  std::map<char32_t, size_t> by_unicode;
};

std::optional<std::vector<uint8_t>> read_gzip(const std::string& path) {
  gzFile f = gzopen(path.c_str(), "rb");
  if (!f) return std::nullopt;
  std::vector<uint8_t> data;
  uint8_t buffer[8192];
  for (;;) {
    const int n = gzread(f, buffer, sizeof buffer);
    if (n < 0) {
      gzclose(f);
      return std::nullopt;
    }
    if (n == 0) break;
    data.insert(data.end(), buffer, buffer + n);
    if (data.size() > (16u << 20)) break;  // no console font is this large
  }
  gzclose(f);
  return data;
}

uint32_t le32(const std::vector<uint8_t>& d, size_t at) {
  return static_cast<uint32_t>(d[at]) | (static_cast<uint32_t>(d[at + 1]) << 8) |
         (static_cast<uint32_t>(d[at + 2]) << 16) | (static_cast<uint32_t>(d[at + 3]) << 24);
}

// Decodes one UTF-8 sequence of a PSF2 table; false at a malformed byte.
bool next_utf8(const std::vector<uint8_t>& d, size_t& at, char32_t& out) {
  const uint8_t b = d[at];
  const int extra = b < 0x80             ? 0
                    : (b & 0xE0) == 0xC0 ? 1
                    : (b & 0xF0) == 0xE0 ? 2
                    : (b & 0xF8) == 0xF0 ? 3
                                         : -1;
  if (extra < 0 || at + static_cast<size_t>(extra) >= d.size()) return false;
  char32_t cp = extra == 0 ? b : extra == 1 ? (b & 0x1F) : extra == 2 ? (b & 0x0F) : (b & 0x07);
  for (int i = 1; i <= extra; ++i) cp = (cp << 6) | (d[at + static_cast<size_t>(i)] & 0x3F);
  at += static_cast<size_t>(extra) + 1;
  out = cp;
  return true;
}

bool parse_psf(const std::vector<uint8_t>& d, Font& font) {
  size_t glyph_count = 0, glyph_bytes = 0, header = 0;
  bool has_table = false, psf2 = false;
  if (d.size() >= 4 && d[0] == 0x36 && d[1] == 0x04) {
    glyph_count = (d[2] & 0x01) ? 512 : 256;
    has_table = (d[2] & 0x06) != 0;
    glyph_bytes = d[3];
    header = 4;
  } else if (d.size() >= 32 && le32(d, 0) == 0x864AB572u) {
    psf2 = true;
    header = le32(d, 8);
    has_table = (le32(d, 12) & 1) != 0;
    glyph_count = le32(d, 16);
    glyph_bytes = le32(d, 20);
    if (le32(d, 28) != 8) return false;  // only 8-pixel-wide glyphs fit the ROM
  } else {
    return false;
  }
  if (glyph_bytes == 0 || glyph_bytes > 32 || glyph_count > 4096) return false;
  const size_t table_at = header + glyph_count * glyph_bytes;
  if (table_at > d.size()) return false;
  font.height = static_cast<int>(glyph_bytes);
  for (size_t g = 0; g < glyph_count; ++g)
    font.glyphs.emplace_back(d.begin() + static_cast<long>(header + g * glyph_bytes),
                             d.begin() + static_cast<long>(header + (g + 1) * glyph_bytes));
  if (!has_table) {
    for (size_t g = 0; g < glyph_count && g < 128; ++g) font.by_unicode.emplace(static_cast<char32_t>(g), g);
    return true;
  }
  size_t at = table_at;
  for (size_t g = 0; g < glyph_count && at < d.size(); ++g) {
    bool in_sequence = false;  // characters after a sequence start are combinations: skipped
    if (!psf2) {
      while (at + 1 < d.size()) {
        const uint16_t u = static_cast<uint16_t>(d[at] | (d[at + 1] << 8));
        at += 2;
        if (u == 0xFFFF) break;
        if (u == 0xFFFE)
          in_sequence = true;
        else if (!in_sequence)
          font.by_unicode.emplace(u, g);
      }
    } else {
      while (at < d.size()) {
        if (d[at] == 0xFF) {
          ++at;
          break;
        }
        if (d[at] == 0xFE) {
          in_sequence = true;
          ++at;
          continue;
        }
        char32_t cp;
        if (!next_utf8(d, at, cp)) return false;
        if (!in_sequence) font.by_unicode.emplace(cp, g);
      }
    }
  }
  return true;
}

const std::vector<uint8_t>* find_glyph(const Font& font, const std::vector<char32_t>& wanted) {
  for (char32_t u : wanted) {
    auto it = font.by_unicode.find(u);
    if (it != font.by_unicode.end()) return &font.glyphs[it->second];
  }
  return nullptr;
}

// Nearest-row scaling of a glyph to another cell height.
std::vector<uint8_t> scale_rows(const std::vector<uint8_t>& glyph, int height) {
  std::vector<uint8_t> out(static_cast<size_t>(height));
  const size_t from = glyph.size();
  const size_t to = out.size();
  for (size_t r = 0; r < to; ++r) out[r] = glyph[std::min(from - 1, (2 * r + 1) * from / (2 * to))];
  return out;
}

void write_array(std::FILE* out, const char* name, const std::vector<uint8_t>& bytes) {
  std::fprintf(out, "extern const uint8_t %s[%zu];\nconst uint8_t %s[%zu] = {", name, bytes.size(), name,
               bytes.size());
  for (size_t i = 0; i < bytes.size(); ++i)
    std::fprintf(out, "%s0x%02X,", i % 16 == 0 ? "\n    " : "", bytes[i]);
  std::fprintf(out, "\n};\n\n");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: font_gen OUT.cpp FONT8.psf.gz FONT14.psf.gz FONT16.psf.gz\n");
    return 2;
  }
  const int heights[3] = {8, 14, 16};
  std::array<Font, 3> fonts;
  for (int i = 0; i < 3; ++i) {
    fonts[static_cast<size_t>(i)].path = argv[2 + i];
    auto data = read_gzip(argv[2 + i]);
    if (!data || !parse_psf(*data, fonts[static_cast<size_t>(i)])) {
      std::fprintf(stderr, "font_gen: cannot read the PSF font %s\n", argv[2 + i]);
      return 1;
    }
    if (fonts[static_cast<size_t>(i)].height != heights[i]) {
      std::fprintf(stderr, "font_gen: %s has %d rows per glyph, expected %d\n", argv[2 + i],
                   fonts[static_cast<size_t>(i)].height, heights[i]);
      return 1;
    }
  }
  const auto table = cp437_table();
  std::array<std::vector<uint8_t>, 3> sets;
  for (int i = 0; i < 3; ++i) {
    const Font& font = fonts[static_cast<size_t>(i)];
    for (int c = 0; c < 256; ++c) {
      std::vector<uint8_t> glyph(static_cast<size_t>(heights[i]), 0);
      const auto& wanted = table[static_cast<size_t>(c)];
      if (wanted[0] != 0) {
        if (const auto* g = find_glyph(font, wanted)) {
          glyph = *g;
        } else {
          bool found = false;
          // Nearest other size first: 8 x 16 halves exactly to 8 x 8.
          static const int kFallback[3][2] = {{2, 1}, {2, 0}, {1, 0}};
          for (int j : kFallback[i]) {
            if (found) break;
            if (const auto* g2 = find_glyph(fonts[static_cast<size_t>(j)], wanted)) {
              glyph = scale_rows(*g2, heights[i]);
              found = true;
              std::printf("font_gen: 8x%d code %02Xh (U+%04X): glyph taken from 8x%d\n", heights[i], c,
                          static_cast<unsigned>(wanted[0]), heights[j]);
            }
          }
          if (!found)
            std::printf("font_gen: 8x%d code %02Xh (U+%04X): no glyph, left blank\n", heights[i], c,
                        static_cast<unsigned>(wanted[0]));
        }
      }
      sets[static_cast<size_t>(i)].insert(sets[static_cast<size_t>(i)].end(), glyph.begin(), glyph.end());
    }
  }
  std::FILE* out = std::fopen(argv[1], "w");
  if (!out) {
    std::fprintf(stderr, "font_gen: cannot write %s\n", argv[1]);
    return 1;
  }
  std::fprintf(out, "// Generated by font_gen from the console fonts at build time. Do not edit.\n");
  std::fprintf(out, "#include <cstdint>\n\nnamespace pc {\n\n");
  write_array(out, "kFont8x8", sets[0]);
  write_array(out, "kFont8x14", sets[1]);
  write_array(out, "kFont8x16", sets[2]);
  std::fprintf(out, "}  // namespace pc\n");
  const bool ok = std::fclose(out) == 0;
  return ok ? 0 : 1;
}
