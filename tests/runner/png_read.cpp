/*
 * Decodes PNG files through libpng in two ways. read_indexed owns the file and libpng's structs
 * and leaves the calls that may jump out on an error to decode_indexed, which takes nothing but
 * 8-bit palette images, so the indices come back unconverted. read_rgb uses libpng's simplified
 * API, which converts the picture to 8-bit RGB. Both return false on failure, when the output may
 * already be partly filled.
 */
#include "png_read.h"

#include <png.h>

#include <cstdio>
#include <cstring>

namespace testpng {

namespace {

// setjmp lives here; everything changed after it belongs to the caller.
bool decode_indexed(png_structp png, png_infop info, std::FILE* file, Indexed* out) {
  // A libpng error in a call below lands here with a non-zero value, so the function still returns
  // and the caller can free the structs and close the file.
  if (setjmp(png_jmpbuf(png))) return false;
  png_init_io(png, file);
  png_read_info(png, info);
  out->width = static_cast<int>(png_get_image_width(png, info));
  out->height = static_cast<int>(png_get_image_height(png, info));
  out->bit_depth = png_get_bit_depth(png, info);
  out->colour_type = png_get_color_type(png, info);
  if (out->colour_type != PNG_COLOR_TYPE_PALETTE || out->bit_depth != 8) return false;
  png_colorp palette = nullptr;
  int entries = 0;
  if (png_get_PLTE(png, info, &palette, &entries) == 0) return false;
  out->palette_entries = entries;
  for (int i = 0; i < entries && i < 256; ++i)
    out->palette[static_cast<size_t>(i)] = {palette[i].red, palette[i].green, palette[i].blue};
  out->pixels.assign(static_cast<size_t>(out->width) * static_cast<size_t>(out->height), 0);
  for (int y = 0; y < out->height; ++y)
    png_read_row(png, out->pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(out->width), nullptr);
  png_read_end(png, nullptr);
  return true;
}

}  // namespace

bool read_indexed(const std::string& path, Indexed& out) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return false;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
  const bool ok = info != nullptr && decode_indexed(png, info, file, &out);
  // Reached on success and failure alike; libpng accepts null structs here, so a failed create
  // needs no path of its own.
  png_destroy_read_struct(&png, &info, nullptr);
  std::fclose(file);
  return ok;
}

bool read_rgb(const std::string& path, Rgb& out) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (png_image_begin_read_from_file(&image, path.c_str()) == 0) return false;
  image.format = PNG_FORMAT_RGB;
  out.width = static_cast<int>(image.width);
  out.height = static_cast<int>(image.height);
  out.pixels.assign(PNG_IMAGE_SIZE(image), 0);
  if (png_image_finish_read(&image, nullptr, out.pixels.data(), 0, nullptr) == 0) {
    png_image_free(&image);
    return false;
  }
  return true;
}

}  // namespace testpng
