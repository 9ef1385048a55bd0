/*
 * Runs the DOS file functions of interrupt 21h against real files in a scratch directory. Tests
 * prepare files on the host side, open them through named(), which passes a name at DS:DX, and
 * work on the returned handle through on_handle(). Data passes through one buffer in emulated
 * memory, filled by put_string or a DOS read and looked at with buffer(). Failures are judged by
 * DOS convention, carry set and the error code in AX, while the effects on disk are checked with
 * std::filesystem, whose relative paths name the same directory.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "platform/dos_paths.h"
#include "tests/support/test_rig.h"

using test_support::Rig;

namespace {

constexpr uint16_t kDs = 0x3000;
constexpr uint16_t kNameOffset = 0x0000;
constexpr uint16_t kBufferOffset = 0x0100;
const uint32_t kBuffer = pc::linear(kDs, kBufferOffset);

// Each test runs in a fresh directory that the DOS sees as C:\.
class DosFiles : public ::testing::Test {
 protected:
  void make_file(const std::string& path, const std::string& content) { dir_.write(path, content); }
  std::string file_content(const std::string& path) const { return dir_.read(path).value_or(""); }

  // Puts the name into memory at DS:DX and makes the call. CX matters to the functions that take
  // attributes, 3Ch and 4301h. On success an open or create returns the handle in AX; with carry
  // set, AX is an error code instead.
  pc::Regs named(uint16_t ax, const std::string& name, uint16_t cx = 0) {
    rig.put_string(pc::linear(kDs, kNameOffset), name);
    pc::Regs r;
    r.ax = ax;
    r.cx = cx;
    r.ds = kDs;
    r.dx = kNameOffset;
    return rig.call(0x21, r);
  }
  // CX is the byte count and DX the buffer for reads and writes, but a seek takes CX:DX as its
  // distance. A seek to a chosen place must therefore pass dx, or it moves by the default 0100h.
  pc::Regs on_handle(uint16_t ax, uint16_t handle, uint16_t cx = 0, uint16_t dx = kBufferOffset) {
    pc::Regs r;
    r.ax = ax;
    r.bx = handle;
    r.cx = cx;
    r.ds = kDs;
    r.dx = dx;
    return rig.call(0x21, r);
  }
  // Copies n bytes whatever the last read delivered, so check the count in AX first; beyond it
  // lies older content.
  std::string buffer(size_t n) {
    std::string s;
    for (size_t i = 0; i < n; ++i) s.push_back(static_cast<char>(rig.memory().read8(kBuffer + static_cast<uint32_t>(i))));
    return s;
  }

  Rig rig;
  test_support::ScratchDirectory dir_{"dos_files"};
};

void expect_error(const pc::Regs& r, uint16_t code, const std::string& what) {
  EXPECT_TRUE(r.carry()) << what;
  EXPECT_EQ(r.ax, code) << what;
}

TEST_F(DosFiles, OpenFailuresGiveDosCodes) {
  make_file("data.bin", "x");
  std::filesystem::create_directory("sub");
  // Code 2 is a missing file in a directory that exists. Code 3 is a bad path: no such directory,
  // a file used as one, a step above the root, another drive or a wildcard. Code 5 is a directory
  // opened as a file.
  const std::pair<const char*, uint16_t> cases[] = {
      {"MISSING.BMP", 2}, {"NODIR\\FILE.TXT", 3}, {"DATA.BIN\\X", 3}, {"..\\DATA.BIN", 3},
      {"SUB", 5},         {"C:\\", 5},            {"D:DATA.BIN", 3},  {"*.BIN", 3},
  };
  for (auto [name, code] : cases) expect_error(named(0x3D00, name), code, name);
  expect_error(named(0x3D07, "DATA.BIN"), 12, "access code 7");
  expect_error(named(0x3C00, "SUB"), 5, "create over a directory");
}

// Only regular files open: a FIFO would hold the machine until a writer
// came (or fail to open for writing without a reader), a device never ends.
// Each is refused at once with access denied, and the host message says what
// it is.
TEST_F(DosFiles, FifosAndDevicesAreRefusedWithoutWaitingAndNamed) {
#if defined(__EMSCRIPTEN__)
  GTEST_SKIP() << "node's file system makes no FIFOs";
#endif
  ASSERT_EQ(::mkfifo("pipe.bmp", 0600), 0);
  // The link has to be judged by what it points at, which is why the expected message speaks of a
  // character device.
  std::filesystem::create_symlink("/dev/null", "null.bmp");
  struct Case {
    const char* name;
    const char* host;
    const char* what;
  };
  const Case cases[] = {
      {"PIPE.BMP", "pipe.bmp", "not a regular file (a FIFO)"},
      {"NULL.BMP", "null.bmp", "not a regular file (a character device)"},
  };
  for (const Case& c : cases) {
    // Opening for reading, writing and both, then creating: each would reach the host file in a
    // different way.
    for (const uint16_t ax : {0x3D00, 0x3D01, 0x3D02, 0x3C00}) {
      SCOPED_TRACE(std::string(c.name) + " AX " + std::to_string(ax));
      expect_error(named(ax, c.name), 5, c.name);
      const std::optional<pc::FileTrouble> trouble = rig.pc().file_trouble();
      ASSERT_TRUE(trouble.has_value());
      EXPECT_EQ(trouble->what, c.what);
      EXPECT_NE(trouble->host_path.find(c.host), std::string::npos) << trouble->host_path;
    }
  }
  // The create attempts must not have replaced the FIFO with an ordinary file.
  EXPECT_EQ(std::filesystem::status("pipe.bmp").type(), std::filesystem::file_type::fifo);
}

TEST_F(DosFiles, NamesMatchWithoutRegardToCase) {
  make_file("texture.bmp", "abc");
  std::filesystem::create_directory("Sub");
  make_file("Sub/File.Txt", "inner");
  for (const char* name : {"TEXTURE.BMP", "texture.bmp", "C:TEXTURE.BMP", "c:\\Texture.Bmp", "\\SUB\\FILE.TXT",
                           "sub/./file.txt", "SUB\\..\\TEXTURE.BMP"}) {
    const pc::Regs r = named(0x3D00, name);
    ASSERT_FALSE(r.carry()) << name;
    // Handles 0 to 4 are the standard devices, so files start at 5.
    EXPECT_GE(r.ax, 5) << name;
    EXPECT_FALSE(on_handle(0x3E00, r.ax).carry()) << name;
  }
}

TEST_F(DosFiles, ExactNameWinsOverCaseInsensitiveMatch) {
  // Both contents are five bytes long, so only the text read back tells which file was opened.
  make_file("A.TXT", "upper");
  make_file("a.txt", "lower");
  const pc::Regs r = named(0x3D00, "a.txt");
  ASSERT_FALSE(r.carry());
  EXPECT_EQ(on_handle(0x3F00, r.ax, 16).ax, 5);
  EXPECT_EQ(buffer(5), "lower");
}

TEST_F(DosFiles, ReadingPastTheEndGivesZeroBytes) {
  make_file("three.bin", "xyz");
  const uint16_t h = named(0x3D00, "THREE.BIN").ax;
  pc::Regs r = on_handle(0x3F00, h, 1024);
  EXPECT_FALSE(r.carry());
  EXPECT_EQ(r.ax, 3);
  EXPECT_EQ(buffer(3), "xyz");
  // End of file is no error: carry stays clear and AX is 0, however often the read is repeated.
  for (int i = 0; i < 2; ++i) {
    r = on_handle(0x3F00, h, 1024);
    EXPECT_FALSE(r.carry());
    EXPECT_EQ(r.ax, 0);
  }
}

TEST_F(DosFiles, UnknownHandlesAreInvalid) {
  make_file("f.txt", "data");
  const uint16_t open = named(0x3D02, "F.TXT").ax;
  ASSERT_EQ(open, 5);
  // The table has twenty handles: 6 and 19 are inside it but not open, 20 is the first past its
  // end, and FFFFh would be -1 if taken as signed.
  for (uint16_t h : {uint16_t{6}, uint16_t{19}, uint16_t{20}, uint16_t{0x7FFF}, uint16_t{0xFFFF}}) {
    for (uint16_t ax : {uint16_t{0x3F00}, uint16_t{0x4000}, uint16_t{0x4200}, uint16_t{0x3E00}})
      expect_error(on_handle(ax, h, 4), 6, "handle " + std::to_string(h) + " function " + std::to_string(ax >> 8));
  }
  EXPECT_FALSE(on_handle(0x3E00, open).carry());
  expect_error(on_handle(0x3F00, open, 4), 6, "closed handle");
  expect_error(on_handle(0x3E00, open), 6, "closed twice");
}

TEST_F(DosFiles, SeekFromEachOrigin) {
  make_file("digits.txt", "0123456789");
  const uint16_t h = named(0x3D00, "DIGITS.TXT").ax;
  struct SeekCase {
    uint8_t origin;
    uint32_t offset;
    uint32_t position;
  };
  // The position carries over between cases. Seek to 4 and read, now 5; 2 on is 7, read, now 8; 3
  // back from the end of ten is 7, read, now 8; 1 back is 7. A seek to 20, past the end, succeeds,
  // and the read there gives nothing.
  const SeekCase cases[] = {{0, 4, 4}, {1, 2, 7}, {2, 0xFFFFFFFDu, 7}, {1, 0xFFFFFFFFu, 7}, {0, 20, 20}};
  // After each seek one byte is read (the position moves on by one if there is one).
  const char expected[] = {'4', '7', '7', '7', 0};
  for (size_t i = 0; i < std::size(cases); ++i) {
    const SeekCase& c = cases[i];
    const pc::Regs r = on_handle(static_cast<uint16_t>(0x4200 | c.origin), h, static_cast<uint16_t>(c.offset >> 16),
                                 static_cast<uint16_t>(c.offset));
    ASSERT_FALSE(r.carry()) << i;
    EXPECT_EQ((static_cast<uint32_t>(r.dx) << 16) | r.ax, c.position) << i;
    const pc::Regs read = on_handle(0x3F00, h, 1);
    if (expected[i] == 0) {
      EXPECT_EQ(read.ax, 0) << i;
    } else {
      ASSERT_EQ(read.ax, 1) << i;
      EXPECT_EQ(buffer(1)[0], expected[i]) << i;
    }
  }
  expect_error(on_handle(0x4203, h), 1, "origin 3");
}

TEST_F(DosFiles, CreateWriteReadBackAndTruncate) {
  make_file("OLD.DAT", "old content that is long");
  const uint16_t h = named(0x3C00, "old.dat").ax;  // finds OLD.DAT and truncates it
  rig.put_string(kBuffer, "hello world");
  pc::Regs r = on_handle(0x4000, h, 11);
  EXPECT_FALSE(r.carry());
  EXPECT_EQ(r.ax, 11);
  on_handle(0x4200, h, 0, 5);
  // A write of zero bytes cuts the file at the current position: eleven bytes become the five of
  // "hello".
  EXPECT_EQ(on_handle(0x4000, h, 0).ax, 0);  // size = position
  on_handle(0x4200, h, 0, 0);
  EXPECT_EQ(on_handle(0x3F00, h, 100).ax, 5);
  EXPECT_EQ(buffer(5), "hello");
  on_handle(0x3E00, h);
  EXPECT_EQ(file_content("OLD.DAT"), "hello");
  // Create matched the existing name in the other case, so no second file may appear beside it.
  EXPECT_FALSE(std::filesystem::exists("old.dat"));
  const uint16_t n = named(0x3C00, "NEW.TXT").ax;
  on_handle(0x3E00, n);
  EXPECT_TRUE(std::filesystem::exists("NEW.TXT"));
}

TEST_F(DosFiles, AccessModesAreEnforced) {
  make_file("r.txt", "read me");
  const uint16_t reader = named(0x3D00, "R.TXT").ax;
  expect_error(on_handle(0x4000, reader, 1), 5, "write on a read handle");
  // The same file is opened a second time while the reader is still open; each handle keeps its
  // own access mode.
  const uint16_t writer = named(0x3D01, "R.TXT").ax;
  expect_error(on_handle(0x3F00, writer, 1), 5, "read on a write handle");
  expect_error(on_handle(0x3F00, 4, 1), 5, "read from the printer");
}

TEST_F(DosFiles, TwentyHandlesAtMost) {
  make_file("f.txt", "x");
  // Five standard handles and fifteen files fill the table, so the next open fails with code 4.
  // Closing 9 leaves it as the one free number, and the next open must get it.
  for (uint16_t expected = 5; expected < 20; ++expected) ASSERT_EQ(named(0x3D00, "F.TXT").ax, expected);
  expect_error(named(0x3D00, "F.TXT"), 4, "sixteenth file");
  on_handle(0x3E00, 9);
  EXPECT_EQ(named(0x3D00, "F.TXT").ax, 9);
}

TEST_F(DosFiles, StandardHandlesReachTheConsole) {
  rig.put_string(kBuffer, "hi\r\n");
  const pc::Regs r = on_handle(0x4000, 1, 4);
  EXPECT_FALSE(r.carry());
  EXPECT_EQ(r.ax, 4);
  EXPECT_EQ(on_handle(0x4000, 4, 4).ax, 4);  // printer: discarded
  EXPECT_EQ(rig.host.console, "hi\r\n");
  rig.type_when_waiting({{0x1E, 'a'}, {0x1C, '\r'}});
  // DOS reads the console by lines and ends this one with CR LF, three bytes in all. Two are taken
  // here; the next read returns the line feed left over instead of waiting for more typing.
  EXPECT_EQ(on_handle(0x3F00, 0, 2).ax, 2);
  EXPECT_EQ(buffer(2), "a\r");
  EXPECT_EQ(on_handle(0x3F00, 0, 10).ax, 1);
  EXPECT_EQ(buffer(1), "\n");
}

TEST_F(DosFiles, DeviceNamesOpenDevicesNotFiles) {
  const uint16_t nul = named(0x3C00, "NUL").ax;
  rig.put_string(kBuffer, "gone");
  EXPECT_EQ(on_handle(0x4000, nul, 4).ax, 4);
  EXPECT_EQ(on_handle(0x3F00, nul, 4).ax, 0);
  // A device name counts whatever directory or extension surrounds it; SUB does not even exist.
  // The buffer still holds "gone", because the read from NUL delivered no bytes.
  const uint16_t con = named(0x3D01, "C:\\SUB\\con.txt").ax;
  EXPECT_EQ(on_handle(0x4000, con, 2).ax, 2);
  EXPECT_EQ(rig.host.console, "go");
  named(0x3C00, "prn");
  EXPECT_TRUE(std::filesystem::is_empty("."));
}

TEST_F(DosFiles, DeleteAndAttributes) {
  make_file("gone.txt", "x");
  std::filesystem::create_directory("dir");
  pc::Regs r = named(0x4300, "GONE.TXT");
  EXPECT_FALSE(r.carry());
  // 20h is the archive bit and 10h marks a directory. Setting read-only, 01h, reads back as 21h,
  // since the archive bit is still reported.
  EXPECT_EQ(r.cx, 0x20);
  EXPECT_EQ(named(0x4300, "DIR").cx, 0x10);
  EXPECT_FALSE(named(0x4301, "GONE.TXT", 0x01).carry());
  EXPECT_EQ(named(0x4300, "GONE.TXT").cx, 0x21);
  expect_error(named(0x4100, "DIR"), 5, "delete a directory");
  EXPECT_FALSE(named(0x4100, "GONE.TXT").carry());
  EXPECT_FALSE(std::filesystem::exists("gone.txt"));
  expect_error(named(0x4100, "GONE.TXT"), 2, "delete twice");
}

TEST_F(DosFiles, UnterminatedNameIsRefused) {
  // There is no zero among these 200 letters, so the open must answer 3 and not take them as a
  // name.
  for (uint32_t i = 0; i < 200; ++i) rig.memory().write8(pc::linear(kDs, kNameOffset) + i, 'A');
  pc::Regs r;
  r.ax = 0x3D00;
  r.ds = kDs;
  r.dx = kNameOffset;
  expect_error(rig.call(0x21, r), 3, "no terminator");
}

TEST(DosPaths, SplitsDosNames) {
  using V = std::vector<std::string>;
  // The root is a valid path with no parts, an empty list, which is not the same as nullopt for a
  // refused name. ".." removes the part before it and is refused when there is none; a trailing or
  // doubled backslash is refused too.
  const std::pair<const char*, std::optional<V>> cases[] = {
      {"A.TXT", V{"A.TXT"}},
      {"C:\\X\\Y.Z", V{"X", "Y.Z"}},
      {"\\", V{}},
      {"X\\..\\Y", V{"Y"}},
      {"X\\", std::nullopt},
      {"X\\\\Y", std::nullopt},
      {"..", std::nullopt},
      {"", std::nullopt},
      {"A:X", std::nullopt},
      {"X?.TXT", std::nullopt},
  };
  for (const auto& [name, parts] : cases) EXPECT_EQ(pc::split_dos_path(name), parts) << name;
}

}  // namespace
