// An installed layout, as a package unpacked anywhere gives it: ROOT/usr/bin
// holds copies of torus_run and torus_gouraud, ROOT/usr/share/torus the
// texture. Started from a directory without TEXTURE.BMP, a program that
// reads one is served the installed file and says so; a TEXTURE.BMP of the
// current directory (in any case) and a --texture file win over it.
#include "platform/host/installed_texture.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/support/file_text.h"

namespace fs = std::filesystem;

namespace {

using test_support::file_bytes;

void spit(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// The texture with every pixel index inverted: the same file format, a
// different picture.
std::string inverted_texture() {
  std::string bmp = file_bytes(fs::path(TORUS_BIN_DIR) / "TEXTURE.BMP");
  const size_t pixels = static_cast<uint8_t>(bmp[10]) | static_cast<size_t>(static_cast<uint8_t>(bmp[11]))
                                                            << 8;
  for (size_t i = pixels; i < bmp.size(); ++i) bmp[i] = static_cast<char>(~bmp[i]);
  return bmp;
}

struct Result {
  int code = -1;
  std::string out, err, shot;
};

class InstalledTexture : public testing::Test {
 protected:
  void SetUp() override {
    top_ = fs::temp_directory_path() / ("installed_" + std::to_string(::getpid()) + "_" +
                                        testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(top_);
    fs::create_directories(bin());
    fs::create_directories(data());
    fs::create_directories(work());
    fs::copy_file(TORUS_RUN, bin() / "torus_run");
    fs::copy_file(fs::path(TORUS_BIN_DIR) / "TEXTURE.BMP", data() / "TEXTURE.BMP");
    spit(top_ / "inverted.bmp", inverted_texture());
  }
  void TearDown() override {
    if (!HasFailure()) fs::remove_all(top_);
  }

  fs::path bin() const { return top_ / "root/usr/bin"; }
  fs::path data() const { return top_ / "root/usr/share/torus"; }
  fs::path work() const { return top_ / "work"; }

  // One headless frame of PROGRAM from the work directory, by RUNNER.
  Result run(const fs::path& runner, const std::string& args) {
    fs::remove_all(work() / "shots");
    const std::string command = "cd '" + work().string() + "' && '" + runner.string() + "' " + args +
                                " --headless --frames 1 --shots 1 --out shots >../out.txt 2>../err.txt";
    const int status = std::system(command.c_str());
    Result r;
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.out = file_bytes(top_ / "out.txt");
    r.err = file_bytes(top_ / "err.txt");
    r.shot = file_bytes(work() / "shots/shot-00001.png");
    return r;
  }
  // The first picture with FILE served by the build's own runner.
  std::string picture_with(const fs::path& file) {
    const Result r = run(TORUS_RUN, "torus_texture --texture '" + file.string() + "'");
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_FALSE(r.shot.empty());
    return r.shot;
  }

  fs::path top_;
};

}  // namespace

TEST(InstalledTexturePath, IsTheShareFolderBesideTheExecutablesFolder) {
  EXPECT_EQ(pchost::installed_texture_path("/usr/bin/torus_run"), "/usr/share/torus/TEXTURE.BMP");
  EXPECT_EQ(pchost::installed_texture_path("/tmp/root/usr/bin/torus_texture"),
            "/tmp/root/usr/share/torus/TEXTURE.BMP");
  EXPECT_EQ(pchost::installed_texture_path("/opt/torus/bin/torus_run"), "/opt/torus/share/torus/TEXTURE.BMP");
}

TEST_F(InstalledTexture, AnEmptyDirectoryGetsTheInstalledOneAndSaysSo) {
  const std::string installed = picture_with(data() / "TEXTURE.BMP");
  ASSERT_FALSE(installed == picture_with(top_ / "inverted.bmp"));

  for (const char* name : {"torus_texture", "texture"}) {
    SCOPED_TRACE(name);
    const Result r = run(bin() / "torus_run", name);
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.err, "torus_texture: no TEXTURE.BMP in the current directory, using " +
                         (data() / "TEXTURE.BMP").string() + "\n");
    EXPECT_TRUE(r.shot == installed) << "not the installed texture's picture";
  }
}

TEST_F(InstalledTexture, OneInTheCurrentDirectoryOrGivenWithTextureWins) {
  const std::string inverted = picture_with(top_ / "inverted.bmp");
  struct Case {
    const char* in_work;  // the inverted texture under this name in the work directory, or none
    std::string args;
  };
  const Case cases[] = {
      {"TEXTURE.BMP", "torus_texture"},
      {"texture.bmp", "torus_texture"},  // DOS finds it in any case
      {nullptr, "torus_texture --texture ../inverted.bmp"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args + (c.in_work ? std::string(" with ") + c.in_work : std::string()));
    if (c.in_work) fs::copy_file(top_ / "inverted.bmp", work() / c.in_work);
    const Result r = run(bin() / "torus_run", c.args);
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_TRUE(r.shot == inverted) << "not the picture of the texture that should win";
    if (c.in_work) fs::remove(work() / c.in_work);
  }
}

TEST_F(InstalledTexture, ProgramsWithoutTextureAndAMissingInstallationKeepTheirOwnBehaviour) {
  const Result material = run(bin() / "torus_run", "torus_material");
  EXPECT_EQ(material.code, 0) << material.err;
  EXPECT_EQ(material.err, "");

  fs::remove(data() / "TEXTURE.BMP");
  const Result missing = run(bin() / "torus_run", "torus_gouraud");
  EXPECT_EQ(missing.code, 3);
  EXPECT_NE(missing.out.find("TEXTURE.BMP not found"), std::string::npos) << missing.out;
  EXPECT_EQ(missing.err.find("using"), std::string::npos) << missing.err;
}

// The program's own executable, started plainly from the installed layout
// (the window on SDL's dummy driver, ended by Ctrl+C), says the same line;
// with no texture installed either it ends at once with the I/O error.
TEST_F(InstalledTexture, TheProgramsOwnExecutableFallsBackToo) {
  const fs::path gouraud = fs::path(TORUS_BIN_DIR) / "torus_gouraud";
  fs::copy_file(gouraud, bin() / "torus_gouraud");
  const std::string command = "cd '" + work().string() +
                              "' && SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy timeout --foreground "
                              "--preserve-status -s INT 3 '" +
                              (bin() / "torus_gouraud").string() + "' >../out.txt 2>../err.txt";
  int status = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(file_bytes(top_ / "err.txt"), "torus_gouraud: no TEXTURE.BMP in the current directory, using " +
                                         (data() / "TEXTURE.BMP").string() + "\n");

  fs::remove(data() / "TEXTURE.BMP");
  status = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 3);
  EXPECT_EQ(file_bytes(top_ / "err.txt").find("using"), std::string::npos);
}
