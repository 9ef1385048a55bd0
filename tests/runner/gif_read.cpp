/*
 * Loads a whole GIF through giflib and replays its images onto one canvas of colour indices. The
 * canvas carries over from image to image, and a copy of it after each one becomes a frame.
 * Everything is copied out before the giflib handle is closed.
 */
#include "gif_read.h"

#include <gif_lib.h>

#include <cstring>

namespace testgif {

namespace {

// A missing table, or the entries past the end of a short one, stay at the default colour.
std::array<pc::Rgb, 256> colours(const ColorMapObject* map) {
  std::array<pc::Rgb, 256> palette{};
  if (map == nullptr) return palette;
  for (int i = 0; i < map->ColorCount && i < 256; ++i)
    palette[static_cast<size_t>(i)] = {map->Colors[i].Red, map->Colors[i].Green, map->Colors[i].Blue};
  return palette;
}

}  // namespace

bool read_gif(const std::string& path, Animation& out, std::string& error) {
  int code = 0;
  GifFileType* gif = DGifOpenFileName(path.c_str(), &code);
  if (gif == nullptr) {
    error = GifErrorString(code);
    return false;
  }
  if (DGifSlurp(gif) != GIF_OK) {
    error = GifErrorString(gif->Error);
    DGifCloseFile(gif, &code);
    return false;
  }
  // Cleared only once decoding has worked, so a failed read leaves the caller's animation as it
  // was.
  out = {};
  out.width = gif->SWidth;
  out.height = gif->SHeight;
  const std::array<pc::Rgb, 256> global = colours(gif->SColorMap);
  std::vector<uint8_t> canvas(static_cast<size_t>(out.width) * static_cast<size_t>(out.height), 0);
  for (int i = 0; i < gif->ImageCount; ++i) {
    const SavedImage& image = gif->SavedImages[i];
    for (int e = 0; e < image.ExtensionBlockCount; ++e) {
      const ExtensionBlock& block = image.ExtensionBlocks[e];
      // The length is tested first, so the comparison stays inside the block.
      if (block.Function == APPLICATION_EXT_FUNC_CODE && block.ByteCount == 11 &&
          std::memcmp(block.Bytes, "NETSCAPE2.0", 11) == 0)
        out.loops = true;
    }
    const GifImageDesc& d = image.ImageDesc;
    // Parts of an image beyond the right or bottom edge are clipped.
    for (int y = 0; y < d.Height; ++y)
      for (int x = 0; x < d.Width; ++x)
        if (d.Left + x < out.width && d.Top + y < out.height)
          canvas[static_cast<size_t>(d.Top + y) * static_cast<size_t>(out.width) +
                 static_cast<size_t>(d.Left + x)] =
              image
                  .RasterBits[static_cast<size_t>(y) * static_cast<size_t>(d.Width) + static_cast<size_t>(x)];
    Frame frame;
    frame.pixels = canvas;
    // An image's own colour table takes precedence over the global one.
    frame.palette = d.ColorMap != nullptr ? colours(d.ColorMap) : global;
    GraphicsControlBlock control;
    // An image without a control block keeps delay 0.
    if (DGifSavedExtensionToGCB(gif, i, &control) == GIF_OK) frame.delay_cs = control.DelayTime;
    out.frames.push_back(std::move(frame));
  }
  DGifCloseFile(gif, &code);
  return true;
}

}  // namespace testgif
