// The host's file reads counted while it lives, for tests that show what a
// service does not read; the calls before come back after.
#pragma once

#include <unistd.h>

#include <cstddef>

#include "platform/host_files.h"

namespace test_support {

class CountedReads {
 public:
  CountedReads() : saved_(pc::host_file_calls()) {
    count_ = 0;
    pc::host_file_calls().read = counted_read;
  }
  ~CountedReads() { pc::host_file_calls() = saved_; }
  CountedReads(const CountedReads&) = delete;
  CountedReads& operator=(const CountedReads&) = delete;

  // Reads since the start, or since the last reset.
  size_t count() const { return count_; }
  void reset() { count_ = 0; }

 private:
  static ssize_t counted_read(int fd, void* buffer, size_t bytes) {
    ++count_;
    return ::read(fd, buffer, bytes);
  }
  static inline size_t count_ = 0;
  pc::HostFileCalls saved_;
};

}  // namespace test_support
