#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "program_fixture.h"
#include "rtlib/rt.h"
#include "tests/support/counted_reads.h"

namespace rt_test {
namespace {

constexpr Channel kFile = 3;

// Each test runs in a fresh directory, which DOS sees as drive C:'s root.
class FileTest : public ProgramTest {
 protected:
  void put_file(const std::string& name, const std::string& bytes) { dir_.write(name, bytes); }
  std::string file_bytes(const std::string& name) const { return dir_.read(name).value_or(""); }

  test_support::ScratchDirectory dir_{"rtio-files"};
};

TEST_F(FileTest, MissingFileGives65535AndDosCode2) {
  const int code = run([&] {
    rt_set_error_trap(0);
    EXPECT_EQ(rt_open_file("MISSING.BMP"_rt, 0), 65535);
    EXPECT_EQ(rt_take_error(), 3);
    EXPECT_EQ(rt_take_error(), 0);
    EXPECT_EQ(rt_register_block()->error_code, 2);
  });
  EXPECT_EQ(code, 0);  // taken: no report
  EXPECT_EQ(host_.console.find("RUN-TIME ERROR"), std::string::npos);
}

TEST_F(FileTest, OpenFailureIsFatalByDefault) {
  EXPECT_EQ(run_any([&] { rt_open_file("MISSING.BMP"_rt, 0); }), 3);
  EXPECT_NE(host_.console.find("RUN-TIME ERROR 3: I/O"), std::string::npos);
}

TEST_F(FileTest, EndOfFileGives1AhOnceThenError3) {
  put_file("ABC.DAT", "xyz");
  put_file("SUB.DAT", "ab\x1A");
  for (const int32_t letter : {'I', 'i'}) {
    run([&] {
      rt_set_error_trap(0);
      rt_set_open_mode(letter, rt_open_file("abc.dat"_rt, 0));
      rt_reset_input(kFile);
      EXPECT_EQ(rt_read_byte(kFile), 'x');
      EXPECT_EQ(rt_read_byte(kFile), 'y');
      EXPECT_EQ(rt_read_byte(kFile), 'z');
      EXPECT_EQ(rt_take_error(), 0);
      EXPECT_EQ(rt_read_byte(kFile), 0x1A);
      EXPECT_EQ(rt_take_error(), 0) << "the first read past the end succeeds";
      EXPECT_EQ(rt_read_byte(kFile), 0x1A);
      EXPECT_EQ(rt_take_error(), 3) << static_cast<char>(letter);
    });
  }
  // Unbuffered, a file ending in 1Ah fails at the first read past its end.
  run([&] {
    rt_set_error_trap(0);
    rt_set_open_mode('i', rt_open_file("SUB.DAT"_rt, 0));
    rt_reset_input(kFile);
    for (int i = 0; i < 3; ++i) rt_read_byte(kFile);
    EXPECT_EQ(rt_take_error(), 0);
    EXPECT_EQ(rt_read_byte(kFile), 0x1A);
    EXPECT_EQ(rt_take_error(), 3);
  });
}

TEST_F(FileTest, ResetAfterPartialReadStartsAgain) {
  std::string data(3000, '\0');
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>('a' + i % 23);
  put_file("BIG.DAT", data);
  run([&] {
    const int32_t handle = rt_open_file("BIG.DAT"_rt, 0);
    rt_set_open_mode('I', handle);
    rt_reset_input(kFile);
    std::string got;
    for (int i = 0; i < 1500; ++i) got += static_cast<char>(rt_read_byte(kFile));
    EXPECT_EQ(got, data.substr(0, 1500));  // across the 1024-byte refill
    rt_reset_input(kFile);
    EXPECT_EQ(rt_read_byte(kFile), 'a');
    EXPECT_EQ(rt_read_byte(kFile), 'b');
    rt_close_file(handle);
  });
}

// Skipping is reading and dropping: the same bytes and errors follow it,
// inside the buffer, across refills, up to the end and past it, buffered
// and not, with a pushed-back byte pending.
TEST_F(FileTest, SkippingInputIsReadingAndDropping) {
  constexpr int32_t kLength = 3000;
  std::string data(kLength, '\0');
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>('a' + i % 23);
  put_file("BIG.DAT", data);
  struct Case {
    int32_t before;  // bytes read first
    uint32_t count;  // then skipped
    bool push_back = false;
  };
  const Case cases[] = {
      {0, 1},           {10, 1013},      {10, 1014},      {10, 1015},   {0, 2048},
      {0, kLength - 1}, {0, kLength},    {0, kLength + 1}, {0, kLength + 2}, {100, 4000000000u},
      {kLength, 1},     {kLength + 1, 1}, {kLength + 1, 5}, {5, 1, true},  {5, 1500, true},
  };
  // What the program sees after the first bytes and the skip (or as many
  // reads): the errors, the last byte again, the next three bytes.
  const auto trace = [&](int32_t letter, const Case& c, bool skip) {
    std::vector<int32_t> seen;
    run([&] {
      rt_set_error_trap(0);
      const int32_t handle = rt_open_file("BIG.DAT"_rt, 0);
      rt_set_open_mode(letter, handle);
      rt_reset_input(kFile);
      for (int32_t i = 0; i < c.before; ++i) rt_read_byte(kFile);
      if (c.push_back) rt_push_back();
      seen.push_back(rt_take_error());
      if (skip) {
        rt_skip_input(kFile, c.count);
      } else {
        for (uint32_t i = 0; i < c.count && i < kLength + 10; ++i) rt_read_byte(kFile);  // later ones fail alike
      }
      seen.push_back(rt_take_error());
      rt_push_back();
      seen.push_back(rt_read_byte(kFile));
      for (int i = 0; i < 3; ++i) {
        seen.push_back(rt_read_byte(kFile));
        seen.push_back(rt_take_error());
      }
      rt_close_file(handle);
    });
    return seen;
  };
  for (const int32_t letter : {'I', 'i'}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(1, static_cast<char>(letter)) + " after " + std::to_string(c.before) + " skip " +
                   std::to_string(c.count) + (c.push_back ? " pushed back" : ""));
      if (letter == 'i' && c.count > kLength + 10) continue;  // unbuffered, it is reading
      EXPECT_EQ(trace(letter, c, true), trace(letter, c, false));
    }
  }
}

// A buffered file passes over what is skipped with seeks: a skip of most of
// 100 MB reads once, where it lands; the end of the file is found the same
// way, and a fatal error 3 still ends the program past it.
TEST_F(FileTest, SkippingABufferedFileReadsOnlyWhereItLands) {
  constexpr uint32_t kLength = 100u << 20;
  put_file("SPARSE.DAT", "head");
  std::filesystem::resize_file("SPARSE.DAT", kLength);
  {
    std::fstream f("SPARSE.DAT", std::ios::binary | std::ios::in | std::ios::out);
    f.seekp(kLength - 2);
    f << "yz";
  }
  test_support::CountedReads counted;
  size_t reads = 0;
  const int code = run_any([&] {
    rt_set_open_mode('I', rt_open_file("SPARSE.DAT"_rt, 0));
    rt_reset_input(kFile);
    EXPECT_EQ(rt_read_byte(kFile), 'h');
    counted.reset();
    rt_skip_input(kFile, kLength - 2);  // to the y
    reads = counted.count();
    EXPECT_EQ(rt_read_byte(kFile), 'z');
    EXPECT_EQ(rt_read_byte(kFile), 0x1A);
    rt_skip_input(kFile, 4000000000u);
    ADD_FAILURE() << "skipping on past the end did not fail";
  });
  EXPECT_EQ(reads, 1u);
  EXPECT_EQ(code, 3);
  EXPECT_NE(host_.console.find("RUN-TIME ERROR 3: I/O"), std::string::npos) << host_.console;
}

TEST_F(FileTest, NamesStopAtCommaAndSkipLeadingBlanks) {
  put_file("TEXTURE.BMP", "T");
  put_file("A", "1");
  run([&] {
    rt_set_open_mode('i', rt_open_file("  TEXTURE.BMP"_rt, 0));
    EXPECT_EQ(rt_read_byte(kFile), 'T');
    rt_set_open_mode('i', rt_open_file("A,B"_rt, 0));
    EXPECT_EQ(rt_read_byte(kFile), '1');
  });
}

// A program text of these characters, the last one marked.
std::vector<uint8_t> marked(const std::string& text) {
  std::vector<uint8_t> bytes(text.begin(), text.end());
  bytes.back() = static_cast<uint8_t>(bytes.back() | 0x80);
  return bytes;
}

RtText as_text(const std::vector<uint8_t>& bytes) {
  return {bytes.data(), static_cast<uint32_t>(bytes.size())};
}

TEST_F(FileTest, NameLongerThanTheBudgetFailsWithPathNotFound) {
  const std::string prefix(79, 'N');  // the file a truncated name would open
  put_file(prefix, "p");
  const std::vector<uint8_t> longer = marked(prefix + "X"), blanks = marked("  " + prefix),
                             exact = marked(prefix);
  run([&] {
    rt_set_error_trap(0);
    EXPECT_EQ(rt_open_file(as_text(longer), 0), 65535);
    EXPECT_EQ(rt_take_error(), 3);
    EXPECT_EQ(rt_register_block()->error_code, 3);
    // Blanks count against the same budget.
    EXPECT_EQ(rt_open_file(as_text(blanks), 0), 65535);
    EXPECT_EQ(rt_take_error(), 3);
    EXPECT_NE(rt_open_file(as_text(exact), 0), 65535);
    EXPECT_EQ(rt_take_error(), 0);
  });
}

TEST_F(FileTest, BufferedOutputWaitsForTheFullBufferOrAFlush) {
  run([&] {
    const int32_t handle = rt_open_file("OUT.DAT"_rt, 1);
    rt_set_open_mode('O', handle);
    rt_reset_output(kFile);
    for (int i = 0; i < 1023; ++i) rt_write_char('a' + i % 26, kFile);
    EXPECT_EQ(file_bytes("OUT.DAT").size(), 0u);
    rt_write_char('!', kFile);
    EXPECT_EQ(file_bytes("OUT.DAT").size(), 1024u);
    rt_write_text("tail"_rt, kFile);
    EXPECT_EQ(file_bytes("OUT.DAT").size(), 1024u);
    rt_flush(kFile);
    EXPECT_EQ(file_bytes("OUT.DAT").substr(1023), "!tail");
    rt_close_file(handle);
  });
}

TEST_F(FileTest, UnbufferedOutputWritesEachByte) {
  run([&] {
    rt_set_open_mode('o', rt_open_file("OUT.DAT"_rt, 1));
    rt_write_int(-42, kFile);
    EXPECT_EQ(file_bytes("OUT.DAT"), "-42");
  });
}

TEST_F(FileTest, FlushOnlyRecordsItsFailure) {
  run([&] {
    RegisterBlock* regs = rt_register_block();
    regs->error_code = 77;
    rt_flush(kFile);  // unbuffered: nothing to do
    rt_set_open_mode('O', 99);
    rt_flush(kFile);  // nothing waiting
    EXPECT_EQ(regs->error_code, 77);

    rt_write_text("kept"_rt, kFile);
    rt_flush(kFile);  // handle 99 is not open
    EXPECT_EQ(rt_take_error(), 0);
    EXPECT_EQ(regs->error_code, 6);

    rt_set_open_mode('O', rt_open_file("LATE.DAT"_rt, 1));
    rt_flush(kFile);  // the bytes stayed waiting
    EXPECT_EQ(file_bytes("LATE.DAT"), "kept");
  });
}

TEST_F(FileTest, CloseAndWriteFailuresRaiseError3) {
  run([&] {
    rt_set_error_trap(0);
    rt_close_file(55);
    EXPECT_EQ(rt_take_error(), 3);
    EXPECT_EQ(rt_register_block()->error_code, 6);
    rt_set_open_mode('o', 55);
    rt_write_char('x', kFile);
    EXPECT_EQ(rt_take_error(), 3);
    rt_set_open_mode('O', 55);
    for (int i = 0; i < 1024; ++i) rt_write_char('x', kFile);  // the full buffer fails once
    EXPECT_EQ(rt_take_error(), 3);
    rt_write_char('y', kFile);  // and the buffer is empty again
    EXPECT_EQ(rt_take_error(), 0);
  });
}

TEST_F(FileTest, OtherOpenModesOpenNothing) {
  run([&] {
    EXPECT_EQ(rt_open_file("NEW.DAT"_rt, 2), 65535);
    EXPECT_EQ(rt_take_error(), 0);
  });
  EXPECT_FALSE(std::filesystem::exists("NEW.DAT"));
}

TEST_F(FileTest, SectorTransfersAreRefused) {
  run([&] {
    rt_set_error_trap(0);
    rt_register_block()->error_code = 0;
    rt_read_sectors(2, 0, 1, 0x20000);
    EXPECT_EQ(rt_take_error(), 3);
    EXPECT_NE(rt_register_block()->error_code, 0);
    rt_write_sectors(2, 0, 3, 0x20000);
    EXPECT_EQ(rt_take_error(), 3);
  });
}

}  // namespace
}  // namespace rt_test
