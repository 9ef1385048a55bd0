#include "platform/host/png_stored.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "png_read.h"

namespace {

// The uncompressed writer's file reads back, through libpng, as exactly the
// screen it was made of: the screen of a text mode and one large enough
// to need several stored blocks.
TEST(StoredPng, DecodesToTheScreen) {
  for (const auto& [width, height] : {std::pair{3, 2}, std::pair{640, 480}}) {
    pc::Screen screen;
    screen.width = width;
    screen.height = height;
    screen.pixels.resize(static_cast<size_t>(width * height));
    for (size_t i = 0; i < screen.pixels.size(); ++i)
      screen.pixels[i] = static_cast<uint8_t>(i * 7 + i / 640);
    for (size_t i = 0; i < 256; ++i)
      screen.palette[i] = {static_cast<uint8_t>(i), static_cast<uint8_t>(255 - i),
                           static_cast<uint8_t>(i * 3)};

    const auto bytes = pchost::stored_indexed_png(screen);
    const auto path = std::filesystem::temp_directory_path() / "torus_stored_png_test.png";
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    testpng::Indexed read;
    ASSERT_TRUE(testpng::read_indexed(path.string(), read)) << width << "x" << height;
    std::filesystem::remove(path);
    EXPECT_EQ(read.width, width);
    EXPECT_EQ(read.height, height);
    EXPECT_EQ(read.bit_depth, 8);
    EXPECT_EQ(read.palette_entries, 256);
    EXPECT_EQ(read.pixels, screen.pixels);
    for (size_t i = 0; i < 256; ++i) {
      EXPECT_EQ(read.palette[i].r, screen.palette[i].r);
      EXPECT_EQ(read.palette[i].g, screen.palette[i].g);
      EXPECT_EQ(read.palette[i].b, screen.palette[i].b);
    }
  }
}

}  // namespace
