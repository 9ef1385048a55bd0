/*
 * Writes a rendered screen to disk as an indexed PNG, through libpng or, under Emscripten, from a
 * byte vector built in advance. Either writer first checks that the pixels match the stated size,
 * then opens a stream on a ReplacingFile, writes, and hands the stream and a success flag to
 * close_replacing, which alone decides between publishing and discarding. A failure comes back as
 * false with a message made of the path and, when one is known, the reason.
 */
#include "platform/host/screenshot.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/host/replacing_file.h"

#if defined(__EMSCRIPTEN__)
#include "platform/host/png_stored.h"
#else
#include <png.h>
#endif

namespace pchost {

namespace {

// Row pointers are later formed from width and height alone, so this must hold first. The signs
// are tested before the casts because a negative int would become a huge size_t. A 320 x 200
// screen needs exactly 64000 pixels.
bool has_picture(const pc::Screen& screen) {
  return screen.width > 0 && screen.height > 0 &&
         screen.pixels.size() == static_cast<size_t>(screen.width) * static_cast<size_t>(screen.height);
}

// A stream on a new file that takes path's place once published; nullptr
// when it cannot be made.
std::FILE* open_replacing(ReplacingFile& file, const std::string& path) {
  const int fd = file.create(path);
  if (fd < 0) return nullptr;
  std::FILE* stream = ::fdopen(fd, "wb");
  // A failed fdopen leaves the descriptor open and still ours; after a successful one, fclose
  // closes it too.
  if (stream == nullptr) ::close(fd);
  return stream;
}

// Closes the stream and puts the file in place when all of it was written;
// otherwise the file is dropped and whatever was at its name stays.
bool close_replacing(ReplacingFile& file, std::FILE* stream, bool written, std::string& failure) {
  // fclose flushes what stdio still buffers, so a full disk may show up only here. It therefore
  // comes before publish, and its result counts as part of the write.
  if (std::fclose(stream) != 0) written = false;
  if (written && !file.publish()) {
    // Read at once, before discard can change errno. A failed write or fclose sets no reason here
    // and leaves the caller's text as it was.
    failure = std::strerror(errno);
    written = false;
  }
  if (!written) file.discard();
  return written;
}

}  // namespace

#if defined(__EMSCRIPTEN__)

// No libpng in the WebAssembly build: the same picture, uncompressed.
bool write_indexed_png(const std::string& path, const pc::Screen& screen, std::string& error) {
  if (!has_picture(screen)) {
    error = "the screen has no picture";
    return false;
  }
  const std::vector<uint8_t> bytes = stored_indexed_png(screen);
  ReplacingFile file;
  std::FILE* stream = open_replacing(file, path);
  if (stream == nullptr) {
    error = "cannot create " + path;
    return false;
  }
  std::string failure;
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), stream) == bytes.size();
  if (!close_replacing(file, stream, written, failure)) {
    error = "cannot write " + path + (failure.empty() ? std::string() : ": " + failure);
    return false;
  }
  return true;
}

#else

namespace {

// What must outlive a longjmp out of encode. An empty failure means libpng reported no error; a
// message is cut to 159 characters and a NUL.
struct PngWrite {
  png_structp png = nullptr;
  png_infop info = nullptr;
  std::FILE* file = nullptr;
  char failure[160] = {};
};

// libpng does not allow its error handler to return. The message is copied first, then the jump
// lands at the setjmp in encode, which returns false.
void on_png_error(png_structp png, png_const_charp message) {
  auto* state = static_cast<PngWrite*>(png_get_error_ptr(png));
  std::snprintf(state->failure, sizeof state->failure, "%s", message);
  png_longjmp(png, 1);
}

// Without a handler of our own, libpng would print its warnings to stderr.
void on_png_warning(png_structp, png_const_charp) {}

// Every object this function changes after setjmp lives in *state or in
// the caller, so the longjmp of a libpng error leaves nothing undefined.
bool encode(PngWrite* state, const pc::Screen* screen, png_bytep* rows, const png_color* palette) {
  if (setjmp(png_jmpbuf(state->png))) return false;
  png_init_io(state->png, state->file);
  png_set_IHDR(state->png, state->info, static_cast<png_uint_32>(screen->width),
               static_cast<png_uint_32>(screen->height), 8, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_set_PLTE(state->png, state->info, palette, 256);
  // This writes out the header and the palette, so both must be set before it.
  png_write_info(state->png, state->info);
  png_write_image(state->png, rows);
  png_write_end(state->png, nullptr);
  return true;
}

}  // namespace

bool write_indexed_png(const std::string& path, const pc::Screen& screen, std::string& error) {
  if (!has_picture(screen)) {
    error = "the screen has no picture";
    return false;
  }
  std::vector<png_color> palette(256);
  for (size_t i = 0; i < 256; ++i)
    palette[i] = {screen.palette[i].r, screen.palette[i].g, screen.palette[i].b};
  std::vector<png_bytep> rows(static_cast<size_t>(screen.height));
  // With a width of 320, row 2 starts at pixel 640. The pointers lead into screen.pixels itself;
  // the const_cast only suits libpng's signature, as writing reads the rows.
  for (size_t y = 0; y < rows.size(); ++y)
    rows[y] = const_cast<png_bytep>(screen.pixels.data() + y * static_cast<size_t>(screen.width));

  ReplacingFile file;
  PngWrite state;
  state.file = open_replacing(file, path);
  if (state.file == nullptr) {
    error = "cannot create " + path;
    return false;
  }
  state.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &state, on_png_error, on_png_warning);
  if (state.png != nullptr) state.info = png_create_info_struct(state.png);
  const bool encoded =
      state.png != nullptr && state.info != nullptr && encode(&state, &screen, rows.data(), palette.data());
  // Also right after a failed creation: a null png makes this do nothing, and a null info is
  // skipped.
  png_destroy_write_struct(&state.png, &state.info);
  std::string failure = state.failure;
  if (!close_replacing(file, state.file, encoded, failure)) {
    error = "cannot write " + path + (failure.empty() ? std::string() : ": " + failure);
    return false;
  }
  return true;
}

#endif

// Frame 7 in "out" gives out/shot-00007.png, and an empty dir gives the bare name. The longest
// 64-bit number has 20 digits, so a name takes at most 30 bytes with its NUL.
std::string shot_path(const std::string& dir, uint64_t frame) {
  char name[40];
  std::snprintf(name, sizeof name, "shot-%05llu.png", static_cast<unsigned long long>(frame));
  if (dir.empty()) return name;
  return dir.back() == '/' ? dir + name : dir + "/" + name;
}

}  // namespace pchost
