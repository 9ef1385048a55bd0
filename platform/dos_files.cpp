/*
 * Serves the DOS file calls on handles by translating them to POSIX calls on host files. The
 * constructor sets up the five standard handles and registers one handler for each function; every
 * handler takes its arguments from the registers and finishes through dos_ok or dos_fail. Calls
 * that take a name read it from guest memory, check it for a device name and then resolve it to a
 * host path, while the others look BX up in the handle table. An open fills a table entry that the
 * later calls depend on. Failed opens, failed or short reads and failed or short writes also leave
 * a record in trouble_.
 */
#include "platform/dos_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "platform/dos_paths.h"
#include "platform/host_files.h"

namespace pc {

namespace {

// Entries below this are set up by the constructor; free_handle searches from here on.
constexpr int kFirstFileHandle = 5;
constexpr uint16_t kReadOnly = 0x01;
// Two attribute bits, 08h and 10h: either one makes a create or an attribute change fail.
constexpr uint16_t kVolumeOrDirectory = 0x18;
constexpr uint16_t kDirectory = 0x10;
constexpr uint16_t kArchive = 0x20;

// Anything not listed becomes access denied, for example EACCES, EROFS or EISDIR. Callers that
// must tell EIO apart test for it before coming here.
uint16_t dos_error_from_errno(int e) {
  switch (e) {
    case ENOENT: return kDosFileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP: return kDosPathNotFound;
    case EMFILE:
    case ENFILE: return kDosTooManyFiles;
    default: return kDosAccessDenied;
  }
}

// ASCII only and independent of the host locale, so bytes above 7Fh compare exactly.
char upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// DOS device names stand for the devices in every directory, with any
// extension: they never become host files.
std::optional<DosDevice> device_named(const std::optional<std::string>& name) {
  // A missing or malformed name is not a device; the caller goes on to resolve, which reports the
  // path error.
  if (!name) return std::nullopt;
  const std::optional<std::vector<std::string>> parts = split_dos_path(*name);
  if (!parts || parts->empty()) return std::nullopt;
  // Only the last component up to its first dot counts: "C:\TEMP\con.txt" splits into TEMP and
  // con.txt, and "con" becomes CON. Without a dot, find gives npos and the whole component is
  // taken.
  std::string base = parts->back().substr(0, parts->back().find('.'));
  for (char& c : base) c = upper(c);
  if (base == "CON") return DosDevice::Console;
  if (base == "NUL") return DosDevice::Null;
  if (base == "PRN" || base == "LPT1" || base == "LPT2" || base == "LPT3") return DosDevice::Printer;
  if (base == "AUX" || base == "COM1" || base == "COM2" || base == "COM3" || base == "COM4") return DosDevice::Aux;
  return std::nullopt;
}

// Why a host path that is there is no file DOS can open: a directory, or
// something that would block or never end (a FIFO, a device, a socket).
std::string not_a_file(mode_t mode) {
  if (S_ISDIR(mode)) return std::strerror(EISDIR);
  if (S_ISFIFO(mode)) return "not a regular file (a FIFO)";
  if (S_ISCHR(mode)) return "not a regular file (a character device)";
  if (S_ISBLK(mode)) return "not a regular file (a block device)";
  if (S_ISSOCK(mode)) return "not a regular file (a socket)";
  return "not a regular file";
}

std::string upper_case(std::string text) {
  for (char& c : text) c = upper(c);
  return text;
}

}  // namespace

// The resolved host path of the name, or a DOS error. A served file stands
// in for its name in the root directory.
DosFiles::Resolved DosFiles::resolve(const std::optional<std::string>& name) const {
  if (!name) return {kDosPathNotFound, {}};
  const std::optional<std::vector<std::string>> parts = split_dos_path(*name);
  if (!parts) return {kDosPathNotFound, {}};
  // One component means the name lies in the root, also after ".." has been folded away, as in
  // "A\..\DATA.BIN". The served list is searched before the host directory, so a served name hides
  // a host file of the same name, and the first match wins.
  if (parts->size() == 1) {
    for (const MachineConfig::ServedFile& served : machine_.config().served_files) {
      if (upper_case(parts->front()) != upper_case(served.dos_name)) continue;
      struct stat st;
      HostPath host;
      host.path = served.host_path;
      // A served file missing on the host is not an error here: exists stays false and the caller
      // decides, as for any other name.
      host.exists = ::stat(served.host_path.c_str(), &st) == 0;
      return {0, host};
    }
  }
  HostPath host = resolve_host_path(*parts);
  if (host.error != 0) return {host.error, {}};
  return {0, host};
}

// Replaces the earlier record; the fields not set here keep their defaults.
void DosFiles::note_failure(const std::string& path, int error) {
  FileTrouble trouble;
  trouble.host_path = path;
  trouble.what = std::strerror(error);
  trouble_ = trouble;
}

// Records the kind of object for the host message, while the program itself sees plain access
// denied.
void DosFiles::refuse_non_file(Regs& regs, const std::string& path, mode_t mode) {
  FileTrouble trouble;
  trouble.host_path = path;
  trouble.what = not_a_file(mode);
  trouble_ = trouble;
  dos_fail(regs, kDosAccessDenied);
}

// The registered lambdas keep this pointer, so the object must outlive every call dos makes
// through them.
DosFiles::DosFiles(Machine& machine, Dos& dos, DosConsole& console) : machine_(machine), console_(console) {
  handles_[0] = {Kind::Console, -1, true, true};
  handles_[1] = {Kind::Console, -1, true, true};
  handles_[2] = {Kind::Console, -1, true, true};
  handles_[3] = {Kind::Aux, -1, true, true};
  // The printer is the one standard handle that refuses reads; the auxiliary device accepts them
  // and delivers nothing.
  handles_[4] = {Kind::Printer, -1, false, true};
  dos.define(0x3C, [this](Regs& r) { create(r); });
  dos.define(0x3D, [this](Regs& r) { open(r); });
  dos.define(0x3E, [this](Regs& r) { close(r); });
  dos.define(0x3F, [this](Regs& r) { read(r); });
  dos.define(0x40, [this](Regs& r) { write(r); });
  dos.define(0x41, [this](Regs& r) { remove(r); });
  dos.define(0x42, [this](Regs& r) { seek(r); });
  dos.define(0x43, [this](Regs& r) { attributes(r); });
}

// The table owns the descriptors, so files the program left open are closed here. Device entries
// hold -1 and are skipped.
DosFiles::~DosFiles() {
  for (Handle& h : handles_)
    if (h.kind == Kind::File) ::close(h.fd);
}

// Gives null for a number outside the table or a closed entry, which the callers turn into invalid
// handle.
DosFiles::Handle* DosFiles::handle(uint16_t number) {
  if (number >= handles_.size() || handles_[number].kind == Kind::Closed) return nullptr;
  return &handles_[number];
}

std::optional<std::string> DosFiles::name_at(const Regs& regs) const {
  std::string name;
  for (uint32_t i = 0; i < kDosNameLimit; ++i) {
    // The offset is cut to 16 bits, so a name starting at DS:FFFFh goes on at DS:0000h, as on the
    // real machine.
    const uint8_t c = machine_.memory().read8(linear(regs.ds, static_cast<uint16_t>(regs.dx + i)));
    if (c == 0) return name;
    name.push_back(static_cast<char>(c));
  }
  // No zero within the limit, so the longest usable name has 127 characters. resolve turns the
  // missing name into path not found.
  return std::nullopt;
}

// Returns kDosHandles when the table is full; callers must test for that before using the number
// as an index.
int DosFiles::free_handle() const {
  int number = kFirstFileHandle;
  while (number < kDosHandles && handles_[static_cast<size_t>(number)].kind != Kind::Closed) ++number;
  return number;
}

// Shared by create and open. The order of checks decides which error the program sees: with a full
// table, a missing file opened without O_CREAT still reports file not found, not too many files.
void DosFiles::open_host(Regs& regs, int flags, bool readable, bool writable) {
  const std::optional<std::string> name = name_at(regs);
  const int number = free_handle();
  if (const std::optional<DosDevice> device = device_named(name)) {
    if (number == kDosHandles) return dos_fail(regs, kDosTooManyFiles);
    // Indexed by the value of DosDevice, so the order must follow that enum.
    static constexpr Kind kKinds[] = {Kind::Console, Kind::Null, Kind::Printer, Kind::Aux};
    const Kind kind = kKinds[static_cast<int>(*device)];
    // A printer opened for reading and writing still refuses reads, like standard handle 4.
    handles_[static_cast<size_t>(number)] = {kind, -1, readable && kind != Kind::Printer, writable};
    regs.ax = static_cast<uint16_t>(number);
    return dos_ok(regs);
  }
  const Resolved target = resolve(name);
  if (target.error != 0) {
    // The name never reached a host path, so the record carries the DOS name as typed, or nothing
    // if it had no end.
    note_failure(name.value_or(""), ENOENT);
    return dos_fail(regs, target.error);
  }
  // With O_CREAT a missing last component is fine: the path then holds the name to create.
  if (!target.host.exists && (flags & O_CREAT) == 0) {
    note_failure(target.host.path, ENOENT);
    return dos_fail(regs, kDosFileNotFound);
  }
  if (number == kDosHandles) return dos_fail(regs, kDosTooManyFiles);

  // Only regular files pass: what is not one is refused before it is opened
  // (a device never is), and the open does not wait, so that a FIFO put in
  // place meanwhile cannot hold the machine.
  struct stat st;
  if (target.host.exists && ::stat(target.host.path.c_str(), &st) == 0 && !S_ISREG(st.st_mode))
    return refuse_non_file(regs, target.host.path, st.st_mode);
  // The mode matters only when O_CREAT makes a new file; an existing one keeps its permissions,
  // and the host umask applies as well. A new 0444 file is still writable through this descriptor,
  // so a program can fill the read-only file it has just created.
  const mode_t mode = (regs.cx & kReadOnly) ? 0444 : 0666;
  const int fd = ::open(target.host.path.c_str(), flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, mode);
  if (fd < 0) {
    const int error = errno;
    note_failure(target.host.path, error);
    return dos_fail(regs, dos_error_from_errno(error));
  }
  // Looks at the descriptor itself, because the path may name something else by now than it did at
  // the stat above.
  if (::fstat(fd, &st) != 0) {
    const int error = errno;
    ::close(fd);
    note_failure(target.host.path, error);
    return dos_fail(regs, kDosAccessDenied);
  }
  if (!S_ISREG(st.st_mode)) {
    ::close(fd);
    return refuse_non_file(regs, target.host.path, st.st_mode);
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  // Past this point nothing can fail: the table takes over fd, and the path is kept under the same
  // index for messages from later reads and writes.
  trouble_.reset();
  handles_[static_cast<size_t>(number)] = {Kind::File, fd, readable, writable};
  host_paths_[static_cast<size_t>(number)] = target.host.path;
  regs.ax = static_cast<uint16_t>(number);
  dos_ok(regs);
}

void DosFiles::create(Regs& regs) {
  // Refused before open_host, so that O_TRUNC cannot touch an existing file of that name.
  if (regs.cx & kVolumeOrDirectory) return dos_fail(regs, kDosAccessDenied);
  open_host(regs, O_RDWR | O_CREAT | O_TRUNC, true, true);
}

void DosFiles::open(Regs& regs) {
  // Only the low three bits choose the access; the higher bits of AL are ignored, so 42h opens
  // like 2.
  switch (regs.al() & 7) {
    case 0: return open_host(regs, O_RDONLY, true, false);
    case 1: return open_host(regs, O_WRONLY, false, true);
    case 2: return open_host(regs, O_RDWR, true, true);
    default: return dos_fail(regs, kDosInvalidAccess);
  }
}

void DosFiles::close(Regs& regs) {
  Handle* h = handle(regs.bx);
  if (!h) return dos_fail(regs, kDosInvalidHandle);
  // Only closing a host file clears the trouble record. A closed standard handle is not handed out
  // again, since new handles start at 5.
  if (h->kind == Kind::File) {
    ::close(h->fd);
    trouble_.reset();
  }
  *h = Handle{};
  dos_ok(regs);
}

void DosFiles::read(Regs& regs) {
  Handle* h = handle(regs.bx);
  if (!h) return dos_fail(regs, kDosInvalidHandle);
  if (!h->readable) return dos_fail(regs, kDosAccessDenied);
  const uint32_t address = linear(regs.ds, regs.dx);
  switch (h->kind) {
    case Kind::Console:
      regs.ax = console_.read_stdin(address, regs.cx);
      return dos_ok(regs);
    case Kind::File: break;
    // The null and auxiliary devices are at their end at once: AX = 0 with success.
    default:
      regs.ax = 0;
      return dos_ok(regs);
  }
  // The data goes through a host buffer, so guest memory is untouched if the read fails.
  std::vector<uint8_t> buffer(regs.cx);
  ssize_t n;
  do {
    n = host_file_calls().read(h->fd, buffer.data(), buffer.size());
  } while (n < 0 && errno == EINTR);
  if (n < 0) {
    const int error = errno;  // before note_failure, which may allocate and so change errno
    note_failure(host_paths_[regs.bx], error);
    return dos_fail(regs, error == EIO ? kDosReadFault : kDosAccessDenied);
  }
  // A short read counts as reaching the end. Asking for 512 bytes with 100 left gives AX = 100 and
  // a record with ended set, yet the call succeeds. A request for 0 bytes never gets here.
  if (static_cast<size_t>(n) < buffer.size()) {
    struct stat st;
    FileTrouble trouble;
    trouble.host_path = host_paths_[regs.bx];
    trouble.ended = true;
    trouble.file_bytes = ::fstat(h->fd, &st) == 0 ? static_cast<uint64_t>(st.st_size) : 0;
    trouble_ = trouble;
  }
  machine_.memory().write_block(address, buffer.data(), static_cast<uint32_t>(n));
  regs.ax = static_cast<uint16_t>(n);
  dos_ok(regs);
}

void DosFiles::write(Regs& regs) {
  Handle* h = handle(regs.bx);
  if (!h) return dos_fail(regs, kDosInvalidHandle);
  if (!h->writable) return dos_fail(regs, kDosAccessDenied);
  const uint32_t address = linear(regs.ds, regs.dx);
  const Memory& m = machine_.memory();
  if (h->kind == Kind::Console) {
    for (uint32_t i = 0; i < regs.cx; ++i) console_.write_char(m.read8(address + i));
  }
  // Devices report every byte as written, whether shown on the console just above or discarded.
  if (h->kind != Kind::File) {
    regs.ax = regs.cx;
    return dos_ok(regs);
  }
  // A position beyond the end lengthens the file, one before it cuts the file off.
  if (regs.cx == 0) {  // set the size to the position
    const off_t position = ::lseek(h->fd, 0, SEEK_CUR);
    if (position < 0 || ::ftruncate(h->fd, position) != 0) return dos_fail(regs, kDosAccessDenied);
    regs.ax = 0;
    return dos_ok(regs);
  }
  std::vector<uint8_t> buffer(regs.cx);
  for (uint32_t i = 0; i < regs.cx; ++i) buffer[i] = m.read8(address + i);
  size_t done = 0;
  // The host may take only part of the data, so the rest is offered again until all is stored or
  // an error ends the loop. If 200 of 512 bytes fit on the disk, the next try fails with ENOSPC
  // and the call succeeds with AX = 200.
  while (done < buffer.size()) {
    const ssize_t n = host_file_calls().write(h->fd, buffer.data() + done, buffer.size() - done);
    const int error = n < 0 ? errno : ENOSPC;  // read once: note_failure may allocate and change errno
    if (n < 0 && error == EINTR) continue;
    // Other errors fail the whole call, even when earlier rounds stored something; that count is
    // not reported.
    if (n < 0 && error != ENOSPC && error != EFBIG) {
      note_failure(host_paths_[regs.bx], error);
      return dos_fail(regs, error == EIO ? kDosWriteFault : kDosAccessDenied);
    }
    if (n <= 0) {  // disk full: report what was stored
      note_failure(host_paths_[regs.bx], error);
      break;
    }
    done += static_cast<size_t>(n);
  }
  regs.ax = static_cast<uint16_t>(done);
  dos_ok(regs);
}

void DosFiles::remove(Regs& regs) {
  const std::optional<std::string> name = name_at(regs);
  if (device_named(name)) return dos_fail(regs, kDosAccessDenied);
  const Resolved target = resolve(name);
  if (target.error != 0) return dos_fail(regs, target.error);
  if (!target.host.exists) return dos_fail(regs, kDosFileNotFound);
  struct stat st;
  // lstat does not follow links, so a symbolic link is refused as not regular instead of being
  // deleted.
  if (::lstat(target.host.path.c_str(), &st) != 0) return dos_fail(regs, dos_error_from_errno(errno));
  if (!S_ISREG(st.st_mode)) return dos_fail(regs, kDosAccessDenied);
  if (::unlink(target.host.path.c_str()) != 0) return dos_fail(regs, dos_error_from_errno(errno));
  dos_ok(regs);
}

void DosFiles::seek(Regs& regs) {
  Handle* h = handle(regs.bx);
  if (!h) return dos_fail(regs, kDosInvalidHandle);
  if (regs.al() > 2) return dos_fail(regs, kDosInvalidFunction);
  if (h->kind != Kind::File) {  // devices have no position
    regs.ax = 0;
    regs.dx = 0;
    return dos_ok(regs);
  }
  // CX is the high half. Backward moves work through the wrap: from position 100, offset FFFFFFFFh
  // gives 99.
  const uint32_t offset = (static_cast<uint32_t>(regs.cx) << 16) | regs.dx;
  uint32_t base = 0;
  if (regs.al() == 1) {
    const off_t current = ::lseek(h->fd, 0, SEEK_CUR);
    if (current < 0) return dos_fail(regs, kDosAccessDenied);
    base = static_cast<uint32_t>(current);
  } else if (regs.al() == 2) {
    struct stat st;
    if (::fstat(h->fd, &st) != 0) return dos_fail(regs, kDosAccessDenied);
    base = static_cast<uint32_t>(st.st_size);
  }
  const uint32_t position = base + offset;  // DOS positions are 32-bit and wrap
  // The position is unsigned and widened, so it never reaches lseek as a negative number.
  if (::lseek(h->fd, static_cast<off_t>(position), SEEK_SET) < 0) return dos_fail(regs, kDosAccessDenied);
  regs.ax = static_cast<uint16_t>(position);
  regs.dx = static_cast<uint16_t>(position >> 16);
  dos_ok(regs);
}

void DosFiles::attributes(Regs& regs) {
  if (regs.al() > 1) return dos_fail(regs, kDosInvalidFunction);
  const std::optional<std::string> name = name_at(regs);
  if (device_named(name)) return dos_fail(regs, kDosFileNotFound);
  const Resolved target = resolve(name);
  if (target.error != 0) return dos_fail(regs, target.error);
  if (!target.host.exists) return dos_fail(regs, kDosFileNotFound);
  struct stat st;
  if (::stat(target.host.path.c_str(), &st) != 0) return dos_fail(regs, dos_error_from_errno(errno));
  const bool directory = S_ISDIR(st.st_mode);
  if (regs.al() == 0) {
    // Read-only means that the owner's write bit is off; the group and other bits do not count.
    const bool read_only = (st.st_mode & S_IWUSR) == 0;
    regs.cx = static_cast<uint16_t>((directory ? kDirectory : kArchive) | (read_only ? kReadOnly : 0));
    return dos_ok(regs);
  }
  if (directory || !S_ISREG(st.st_mode) || (regs.cx & kVolumeOrDirectory)) return dos_fail(regs, kDosAccessDenied);
  const mode_t write_bits = S_IWUSR | S_IWGRP | S_IWOTH;
  // Setting read-only takes all three write bits away, clearing it returns only the owner's: 0666
  // becomes 0444 and then 0644.
  const mode_t mode = (regs.cx & kReadOnly) ? (st.st_mode & ~write_bits) : (st.st_mode | S_IWUSR);
  // The mask drops the file type bits that st_mode also carries.
  if (::chmod(target.host.path.c_str(), mode & 07777) != 0) return dos_fail(regs, dos_error_from_errno(errno));
  dos_ok(regs);
}

}  // namespace pc
