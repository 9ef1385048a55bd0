// Build-time generator of the programs' menu icons: a square of a
// screenshot, scaled down to an RGB PNG of SIZE x SIZE pixels.
//
//   make_icon SHOT.PNG LEFT SIDE SIZE OUT.PNG
//
// The square is SIDE x SIDE pixels from column LEFT, row 0 (the viewers'
// picture is LEFT 160, SIDE 480 of their 640 x 480 screen). Each icon pixel
// is the mean of the screenshot area it covers, parts of pixels weighted by
// how much of them it covers, so that thin lines fade rather than vanish.
#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

struct Image {
  int width = 0, height = 0;
  std::vector<unsigned char> rgb;
};

bool read_rgb(const char* path, Image& out) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path)) return false;
  image.format = PNG_FORMAT_RGB;
  out.width = static_cast<int>(image.width);
  out.height = static_cast<int>(image.height);
  out.rgb.resize(PNG_IMAGE_SIZE(image));
  return png_image_finish_read(&image, nullptr, out.rgb.data(), 0, nullptr) != 0;
}

bool write_rgb(const char* path, const Image& in) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(in.width);
  image.height = static_cast<png_uint_32>(in.height);
  image.format = PNG_FORMAT_RGB;
  return png_image_write_to_file(&image, path, 0, in.rgb.data(), 0, nullptr) != 0;
}

// For each of `size` cells over `side` source pixels: the weight of each
// source pixel in it (its covered part, in units of one cell).
struct Cover {
  int first;
  std::vector<double> weights;
};

std::vector<Cover> covers(int side, int size) {
  std::vector<Cover> cells(static_cast<size_t>(size));
  const double step = static_cast<double>(side) / size;
  for (int i = 0; i < size; ++i) {
    const double from = i * step, to = (i + 1) * step;
    Cover& cell = cells[static_cast<size_t>(i)];
    cell.first = static_cast<int>(from);
    for (int p = cell.first; p < side && p < to; ++p) {
      const double left = p < from ? from : p, right = p + 1 > to ? to : p + 1;
      cell.weights.push_back((right - left) / step);
    }
  }
  return cells;
}

Image scaled_square(const Image& shot, int left, int side, int size) {
  const std::vector<Cover> cells = covers(side, size);
  Image icon;
  icon.width = icon.height = size;
  icon.rgb.resize(static_cast<size_t>(size) * static_cast<size_t>(size) * 3);
  for (int y = 0; y < size; ++y) {
    const Cover& row = cells[static_cast<size_t>(y)];
    for (int x = 0; x < size; ++x) {
      const Cover& column = cells[static_cast<size_t>(x)];
      double sum[3] = {0, 0, 0};
      for (size_t j = 0; j < row.weights.size(); ++j) {
        for (size_t i = 0; i < column.weights.size(); ++i) {
          const size_t at = (static_cast<size_t>(row.first) + j) * static_cast<size_t>(shot.width) +
                            static_cast<size_t>(left + column.first) + i;
          const double w = row.weights[j] * column.weights[i];
          for (int c = 0; c < 3; ++c) sum[c] += w * shot.rgb[at * 3 + static_cast<size_t>(c)];
        }
      }
      for (int c = 0; c < 3; ++c) {
        const double v = sum[c] + 0.5;
        icon.rgb[(static_cast<size_t>(y) * static_cast<size_t>(size) + static_cast<size_t>(x)) * 3 +
                 static_cast<size_t>(c)] = static_cast<unsigned char>(v > 255 ? 255 : v);
      }
    }
  }
  return icon;
}

bool parse(const char* text, int& value) {
  char* end = nullptr;
  const long v = std::strtol(text, &end, 10);
  if (end == text || *end != '\0' || v < 0 || v > 4096) return false;
  value = static_cast<int>(v);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  int left = 0, side = 0, size = 0;
  if (argc != 6 || !parse(argv[2], left) || !parse(argv[3], side) || !parse(argv[4], size) || side == 0 ||
      size == 0 || size > side) {
    std::fprintf(stderr, "usage: make_icon SHOT.PNG LEFT SIDE SIZE OUT.PNG (SIZE at most SIDE)\n");
    return 64;
  }
  Image shot;
  if (!read_rgb(argv[1], shot)) {
    std::fprintf(stderr, "make_icon: cannot read %s\n", argv[1]);
    return 1;
  }
  if (left + side > shot.width || side > shot.height) {
    std::fprintf(stderr, "make_icon: %s is %d x %d, smaller than the square at %d of side %d\n", argv[1],
                 shot.width, shot.height, left, side);
    return 1;
  }
  if (!write_rgb(argv[5], scaled_square(shot, left, side, size))) {
    std::fprintf(stderr, "make_icon: cannot write %s\n", argv[5]);
    return 1;
  }
  return 0;
}
