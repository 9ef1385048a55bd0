/*
 * Writes go to a uniquely named temporary file, which publish renames over the final path. A
 * non-empty temporary_path_ marks a file still pending.
 */
#include "platform/host/replacing_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>

namespace pchost {

namespace {

constexpr int kNameAttempts = 100;

// Shared by all objects in the process, and atomic so that threads draw different numbers.
std::atomic<unsigned> g_next_number{1};

}  // namespace

int ReplacingFile::create(const std::string& path) {
  // A pending file from an earlier create is removed first, so one object holds one at most.
  discard();
  // O_EXCL: a name someone else has, or a link planted there, is never
  // opened; the next number is tried.
  for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
    const std::string temporary =
        path + "." + std::to_string(::getpid()) + "-" + std::to_string(g_next_number++) + ".part";
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) {
      path_ = path;
      temporary_path_ = temporary;
      return fd;
    }
    if (errno != EEXIST) return -1;
  }
  return -1;  // errno: EEXIST
}

bool ReplacingFile::publish() {
  if (temporary_path_.empty()) {
    errno = EBADF;
    return false;
  }
  if (std::rename(temporary_path_.c_str(), path_.c_str()) != 0) {
    // Saved because the caller should see why the rename failed.
    const int error = errno;
    discard();
    errno = error;
    return false;
  }
  temporary_path_.clear();
  return true;
}

void ReplacingFile::discard() {
  if (temporary_path_.empty()) return;
  const int error = errno;
  ::unlink(temporary_path_.c_str());
  errno = error;
  temporary_path_.clear();
}

}  // namespace pchost
