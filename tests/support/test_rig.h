// The rig inside a test: a run must end as the test expects, normally
// unless it says otherwise, so that a fatal error in a main block cannot
// skip the checks after it unseen; and a scratch directory that is the
// current directory while it lives, for the files a program reads.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>

#include "tests/support/rig.h"

namespace test_support {

// The exit code a run must end with; kAnyExit when the test checks the
// code itself.
using ExpectedExit = std::optional<int>;
inline constexpr ExpectedExit kAnyExit = std::nullopt;

class TestRig : public Rig {
 public:
  using Rig::Rig;

  // As Rig's, and a run that ends with another code than expected fails
  // the test at the caller's line, with what the console showed.
  int run_program(const Program& program, ExpectedExit expected = 0, const char* file = __builtin_FILE(),
                  int line = __builtin_LINE()) {
    const size_t console_before = host.console.size();
    const int code = Rig::run_program(program);
    if (expected && code != *expected) {
      ADD_FAILURE_AT(file, line) << "the run ended with exit code " << code << ", not " << *expected
                                 << "; the console showed: " << host.console.substr(console_before);
    }
    return code;
  }
  int run(RunTime rt_run, const std::function<void()>& main_block, ExpectedExit expected = 0,
          const char* file = __builtin_FILE(), int line = __builtin_LINE()) {
    return run_program([&](pc::Machine& m) { return rt_run(m, main_block); }, expected, file, line);
  }
};

// A fresh directory, named for the test, made current while it lives; a
// failed test leaves it behind to look at.
class ScratchDirectory {
 public:
  explicit ScratchDirectory(const std::string& name) : old_(std::filesystem::current_path()) {
    std::string leaf = name + "_" + std::to_string(::getpid());
    if (const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info())
      leaf += std::string("_") + test->name();
    std::replace(leaf.begin(), leaf.end(), '/', '_');  // a parameterised test's name has one
    dir_ = std::filesystem::temp_directory_path() / leaf;
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    std::filesystem::current_path(dir_);
  }
  ~ScratchDirectory() {
    std::filesystem::current_path(old_);
    if (!::testing::Test::HasFailure()) std::filesystem::remove_all(dir_);
  }
  ScratchDirectory(const ScratchDirectory&) = delete;
  ScratchDirectory& operator=(const ScratchDirectory&) = delete;

  const std::filesystem::path& path() const { return dir_; }

  // A copy of a host file under a name of its own.
  void copy_in(const std::filesystem::path& from, const std::string& name) {
    std::filesystem::copy_file(from, dir_ / name, std::filesystem::copy_options::overwrite_existing);
  }
  void write(const std::string& name, const std::string& bytes) {
    std::ofstream(dir_ / name, std::ios::binary) << bytes;
  }
  // The file's bytes; nullopt when there is none.
  std::optional<std::string> read(const std::string& name) const {
    std::ifstream in(dir_ / name, std::ios::binary);
    if (!in) return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

 private:
  std::filesystem::path old_, dir_;
};

}  // namespace test_support
