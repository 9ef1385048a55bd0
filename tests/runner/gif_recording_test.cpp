// Recordings: what giflib reads back is every distinct frame exactly, with
// its own colours, shown for the time until the next one.
#include "platform/host/gif_recording.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "gif_read.h"

namespace fs = std::filesystem;

namespace {

pc::Screen screen(int width, int height, uint8_t seed) {
  pc::Screen s;
  s.width = width;
  s.height = height;
  s.pixels.resize(static_cast<size_t>(width) * static_cast<size_t>(height));
  for (size_t i = 0; i < s.pixels.size(); ++i) s.pixels[i] = static_cast<uint8_t>(i * 7 + seed);
  for (size_t i = 0; i < 256; ++i)
    s.palette[i] = {static_cast<uint8_t>(i), static_cast<uint8_t>(255 - i), static_cast<uint8_t>(i ^ seed)};
  return s;
}

struct GifFile {
  GifFile() : path(fs::temp_directory_path() / ("recording_" + std::to_string(::getpid()) + ".gif")) {}
  ~GifFile() { fs::remove(path); }
  fs::path path;
};

}  // namespace

TEST(GifRecording, EveryDistinctFrameComesBackExactlyWithItsTime) {
  GifFile file;
  pchost::GifRecording recording;
  std::string error;
  ASSERT_TRUE(recording.open(file.path.string(), error)) << error;
  pc::Screen first = screen(64, 40, 0);
  pc::Screen changed = first;
  changed.pixels[10 * 64 + 20] ^= 0xFF;  // one pixel: a small rectangle
  changed.pixels[30 * 64 + 50] ^= 0x0F;
  pc::Screen recoloured = changed;
  recoloured.palette[3] = {1, 2, 3};  // the same pixels in other colours
  pc::Screen smaller = screen(32, 20, 9);

  recording.add(first, 0);
  recording.add(first, 16667);  // the same picture: only lengthens the first
  recording.add(changed, 50000);
  recording.add(recoloured, 66667);
  recording.add(recoloured, 80000);
  recording.add(first, 101000);  // replaced within the same 1/100 s: never seen
  recording.add(smaller, 104000);
  ASSERT_TRUE(recording.finish(150000, error)) << error;

  testgif::Animation gif;
  ASSERT_TRUE(testgif::read_gif(file.path.string(), gif, error)) << error;
  EXPECT_EQ(gif.width, 64);
  EXPECT_EQ(gif.height, 40);
  EXPECT_TRUE(gif.loops);
  ASSERT_EQ(gif.frames.size(), 4u);
  const pc::Screen* expected[] = {&first, &changed, &recoloured};
  const int delays[] = {5, 2, 3, 5};  // from 0, 5, 7, 10 to 15 cs
  for (size_t i = 0; i < 4; ++i) EXPECT_EQ(gif.frames[i].delay_cs, delays[i]) << i;
  for (size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(gif.frames[i].pixels, expected[i]->pixels);
    for (size_t c = 0; c < 256; ++c) {
      EXPECT_EQ(gif.frames[i].palette[c].r, expected[i]->palette[c].r);
      EXPECT_EQ(gif.frames[i].palette[c].b, expected[i]->palette[c].b);
    }
  }
  // The smaller frame at the top left, padded with colour 0.
  EXPECT_EQ(gif.frames[3].pixels[0], smaller.pixels[0]);
  EXPECT_EQ(gif.frames[3].pixels[19 * 64 + 31], smaller.pixels[19 * 32 + 31]);
  EXPECT_EQ(gif.frames[3].pixels[19 * 64 + 32], 0);
  EXPECT_EQ(gif.frames[3].pixels[39 * 64 + 63], 0);
}

// The files in dir other than keep.
std::vector<std::string> other_files(const fs::path& dir, const fs::path& keep) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir))
    if (entry.path() != keep) names.push_back(entry.path().filename().string());
  return names;
}

TEST(GifRecording, AFileThatCannotBeMadeSaysSoAndARunWithoutFramesMakesNone) {
  pchost::GifRecording recording;
  std::string error;
  EXPECT_FALSE(recording.open("/proc/no/such/dir/x.gif", error));
  EXPECT_NE(error.find("cannot create /proc/no/such/dir/x.gif"), std::string::npos) << error;

  // Nothing recorded over a file already there: it stays as it was.
  const fs::path dir = fs::temp_directory_path() / ("recording_empty_" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  const fs::path kept = dir / "kept.gif";
  std::ofstream(kept) << "kept";
  pchost::GifRecording empty;
  ASSERT_TRUE(empty.open(kept.string(), error)) << error;
  EXPECT_TRUE(empty.finish(0, error)) << error;
  EXPECT_EQ(empty.frames_written(), 0u);
  std::ifstream in(kept);
  std::string text;
  in >> text;
  EXPECT_EQ(text, "kept");
  EXPECT_EQ(other_files(dir, kept), std::vector<std::string>{});
  fs::remove_all(dir);
}

// Until it is finished, the recording carries another name in its folder:
// a run killed on the way leaves no GIF cut short under the name asked for.
// Each recording of one object is a file of its own (Ctrl+F7 twice, twice).
TEST(GifRecording, TakesItsNameOnlyWhenFinished) {
  const fs::path dir = fs::temp_directory_path() / ("recording_name_" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  pchost::GifRecording recording;
  for (const char* name : {"one.gif", "two.gif"}) {
    SCOPED_TRACE(name);
    const fs::path path = dir / name;
    std::string error;
    ASSERT_TRUE(recording.open(path.string(), error)) << error;
    recording.add(screen(16, 8, 1), 0);
    recording.add(screen(16, 8, 2), 100000);
    recording.add(screen(16, 8, 3), 200000);  // two frames are in the file by now
    EXPECT_FALSE(fs::exists(path));
    EXPECT_EQ(other_files(dir, path).size(), name == std::string("one.gif") ? 1u : 2u);
    ASSERT_TRUE(recording.finish(300000, error)) << error;
    testgif::Animation gif;
    ASSERT_TRUE(testgif::read_gif(path.string(), gif, error)) << error;
    EXPECT_EQ(gif.frames.size(), 3u);
    EXPECT_EQ(gif.frames[0].pixels, screen(16, 8, 1).pixels);
  }
  EXPECT_EQ(other_files(dir, {}).size(), 2u);  // one.gif, two.gif and nothing else
  fs::remove_all(dir);
}
