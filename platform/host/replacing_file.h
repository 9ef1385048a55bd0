// A file written beside its final name and put in its place once whole: a
// reader, a crash or a kill never finds part of it under the final name, and
// a link at the final name is replaced, not followed.
//
//   create(path)   a new file PATH.PID-N.part in PATH's folder, open for
//                  writing (mode as any new file: 0666 less the umask)
//   publish()      renamed to PATH, over whatever was there
//   discard()      removed; the destructor discards what was not published
#pragma once

#include <string>

namespace pchost {

class ReplacingFile {
 public:
  ReplacingFile() = default;
  ~ReplacingFile() { discard(); }
  ReplacingFile(const ReplacingFile&) = delete;
  ReplacingFile& operator=(const ReplacingFile&) = delete;

  // The temporary file's descriptor (the caller closes it), or -1 with errno.
  int create(const std::string& path);
  // False with errno set when the rename fails; the temporary file is gone
  // either way.
  bool publish();
  void discard();

  const std::string& temporary_path() const { return temporary_path_; }

 private:
  std::string path_, temporary_path_;
};

}  // namespace pchost
