/*
 * Keeps one file descriptor and passes each batch of text straight to it, with no buffer of its
 * own that a crash could lose.
 */
#include "platform/host/session_script_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/host/script.h"

namespace pchost {

bool SessionScriptFile::open(const std::string& path, std::string& error) {
  close();
  fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOCTTY, 0666);
  if (fd_ < 0) {
    error = "cannot create " + quote_word(path) + ": " + std::strerror(errno);
    return false;
  }
  path_ = path;
  return true;
}

bool SessionScriptFile::write(const std::string& lines, std::string& error) {
  size_t done = 0;
  while (done < lines.size()) {
    // A write may take only part of the text; the next one starts at done.
    const ssize_t n = ::write(fd_, lines.data() + done, lines.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // A write that returns 0 sets no errno, so it is reported as a full disk.
      error = quote_word(path_) + ": " + std::strerror(n < 0 ? errno : ENOSPC);
      return false;
    }
    done += static_cast<size_t>(n);
  }
  return true;
}

void SessionScriptFile::close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

}  // namespace pchost
