// Files: DOS handles opened by name and bound to the file channel (device
// type 3), one handle for reading and one for writing, each buffered
// (mode letter "I" / "O") or byte by byte (any other letter).
//
//   DOS request   use
//   3Dh AL=0      open for reading (rt_open_file mode 0)
//   3Ch CX=0      create or truncate (mode 1)
//   3Eh           close
//   3Fh           read: 1024 bytes buffered, 1 byte unbuffered
//   40h           write: the full buffer, a flush, or 1 byte unbuffered
//   42h AL=0      position 0 (reset for reading / writing; failure ignored)
//   int 25h/26h   absolute sectors, large-partition form, one per call
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

#include "platform/machine.h"
#include "rtlib/io_internal.h"
#include "rtlib/rt.h"
#include "rtlib/rt_internal.h"

namespace rt_internal {
namespace {

constexpr int32_t kErrorIo = 3;
constexpr uint16_t kBufferBytes = 1024;
constexpr uint32_t kNameBudget = 79;
constexpr uint16_t kSectorBytes = 512;
constexpr uint16_t kDosPathNotFound = 3;

struct FileChannel {
  uint16_t input_handle = 0;
  uint8_t input_mode = 'i';
  std::array<uint8_t, kBufferBytes> input_buffer{};
  uint16_t input_count = kBufferBytes;
  uint16_t input_position = kBufferBytes;
  uint8_t input_at_end = 0;
  uint8_t last_byte = 0;
  uint16_t output_handle = 0;
  uint8_t output_mode = 'i';
  std::array<uint8_t, kBufferBytes> output_buffer{};
  uint16_t output_capacity = kBufferBytes;
  uint16_t output_count = 0;
};

FileChannel files;

void record_error(uint16_t dos_code) {
  rt_register_block()->error_code = dos_code;
}

void fail(uint16_t dos_code) {
  record_error(dos_code);
  rt_raise_error(kErrorIo);
}

pc::Regs dos_request(uint8_t function, uint8_t al) {
  pc::Regs r;
  r.ax = static_cast<uint16_t>((function << 8) | al);
  r.ds = kDataSegment;
  return r;
}

void copy_to_data_area(uint16_t offset, const uint8_t* bytes, uint32_t length) {
  const uint32_t address = linear(kDataSegment, offset);
  if (uint8_t* span = memory().span(address, length)) {
    std::memcpy(span, bytes, length);
    return;
  }
  for (uint32_t i = 0; i < length; ++i) memory().write8(address + i, bytes[i]);
}

void copy_from_data_area(uint16_t offset, uint8_t* bytes, uint32_t length) {
  const uint32_t address = linear(kDataSegment, offset);
  if (const uint8_t* span = memory().span(address, length)) {
    std::memcpy(bytes, span, length);
    return;
  }
  for (uint32_t i = 0; i < length; ++i) bytes[i] = memory().read8(address + i);
}

// One DOS read into the data area at offset. Returns the byte count, or
// -1 after a DOS error (recorded).
int32_t dos_read(uint16_t handle, uint16_t offset, uint16_t count) {
  pc::Regs r = dos_request(0x3F, 0);
  r.bx = handle;
  r.cx = count;
  r.dx = offset;
  dos_call(r);
  if (r.carry()) {
    record_error(r.ax);
    return -1;
  }
  return std::min<uint16_t>(r.ax, count);
}

// One DOS write from the data area. Returns the byte count stored, or -1
// after a DOS error (both leave the code to the caller in *code).
int32_t dos_write(uint16_t handle, uint16_t offset, uint16_t count, uint16_t* code) {
  pc::Regs r = dos_request(0x40, 0);
  r.bx = handle;
  r.cx = count;
  r.dx = offset;
  dos_call(r);
  *code = r.ax;
  if (r.carry()) return -1;
  return r.ax;
}

void seek_to_start(uint16_t handle) {
  pc::Regs r = dos_request(0x42, 0);
  r.bx = handle;
  r.cx = 0;
  r.dx = 0;
  dos_call(r);  // a failing seek is not reported
}

// End of file: the first read past the end delivers 1Ah, the next fails.
uint8_t end_of_file(uint8_t& marker) {
  if (marker == kEndOfFile) {
    rt_raise_error(kErrorIo);
  } else {
    marker = kEndOfFile;
  }
  return kEndOfFile;
}

uint8_t read_buffered() {
  if (files.input_position < files.input_count) return files.input_buffer[files.input_position++];
  const int32_t n = dos_read(files.input_handle, kInputBufferOffset, kBufferBytes);
  if (n < 0) {
    rt_raise_error(kErrorIo);
    return static_cast<uint8_t>(rt_register_block()->error_code);
  }
  if (n == 0) return end_of_file(files.input_at_end);
  copy_from_data_area(kInputBufferOffset, files.input_buffer.data(), static_cast<uint32_t>(n));
  files.input_count = static_cast<uint16_t>(n);
  files.input_at_end = 0;
  files.input_position = 1;
  return files.input_buffer[0];
}

uint8_t read_unbuffered() {
  const int32_t n = dos_read(files.input_handle, kScratchOffset, 1);
  if (n < 0) {
    rt_raise_error(kErrorIo);
    return static_cast<uint8_t>(rt_register_block()->error_code);
  }
  if (n == 0) return end_of_file(files.last_byte);
  files.last_byte = memory().read8(linear(kDataSegment, kScratchOffset));
  return files.last_byte;
}

// A write that fails or stores less than it was given (disk full) raises
// error 3: the bytes not stored would otherwise be lost unseen.
void write_checked(uint16_t offset, uint16_t count) {
  uint16_t code = 0;
  const int32_t n = dos_write(files.output_handle, offset, count, &code);
  if (n < count) fail(n < 0 ? code : 0);
}

uint16_t sector_transfer(uint8_t interrupt, int32_t drive, uint32_t sector) {
  // Large-partition parameter block: first sector, count, buffer far pointer.
  const uint32_t block = linear(kDataSegment, kScratchOffset);
  const uint16_t buffer_offset = kScratchOffset + 16;
  memory().write32(block, sector);
  memory().write16(block + 4, 1);
  memory().write16(block + 6, buffer_offset);
  memory().write16(block + 8, kDataSegment);
  pc::Regs r;
  r.ax = static_cast<uint8_t>(drive);
  r.cx = 0xFFFF;
  r.bx = kScratchOffset;
  r.ds = kDataSegment;
  real_interrupt(interrupt, r);
  return r.carry() ? static_cast<uint16_t>(r.ax ? r.ax : 1) : 0;
}

void transfer_sectors(bool write, int32_t drive, uint32_t first_sector, int32_t count, Address buffer) {
  const uint32_t sector_data = linear(kDataSegment, kScratchOffset + 16);
  for (int32_t i = 0; i < count; ++i) {
    const uint64_t at = static_cast<uint64_t>(buffer) + static_cast<uint64_t>(i) * kSectorBytes;
    const uint32_t sector = first_sector + static_cast<uint32_t>(i);
    if (write) {
      for (uint32_t k = 0; k < kSectorBytes; ++k)
        memory().write8(sector_data + k,
                        at + k <= 0xFFFFFFFFu ? memory().read8(static_cast<uint32_t>(at + k)) : 0xFF);
    }
    if (const uint16_t code = sector_transfer(write ? 0x26 : 0x25, drive, sector)) {
      fail(code);
      return;
    }
    if (!write) {
      for (uint32_t k = 0; k < kSectorBytes && at + k <= 0xFFFFFFFFu; ++k)
        memory().write8(static_cast<uint32_t>(at + k), memory().read8(sector_data + k));
    }
  }
}

bool ends_name(uint8_t c) {
  return c == 0 || c == 0x0D || c == ',';
}

}  // namespace

bool convert_file_name(RtText name) {
  uint8_t out[kNameBudget + 1];
  uint32_t used = 0, length = 0, i = 0;
  while (i < name.length && name.bytes[i] == ' ') {
    if (used == kNameBudget) return false;
    ++used;
    ++i;
  }
  for (; i < name.length; ++i) {
    const uint8_t c = name.bytes[i];
    if (ends_name(c)) break;
    if (used == kNameBudget) return false;  // a prefix would name another file
    ++used;
    out[length++] = static_cast<uint8_t>(c & 0x7F);
    if (c & 0x80) break;
  }
  out[length++] = 0;
  copy_to_data_area(kFileNameOffset, out, length);
  return true;
}

void file_reset_read() {
  if (files.input_mode == 'I') files.input_position = files.input_count = kBufferBytes;
  seek_to_start(files.input_handle);
}

void file_reset_write() {
  seek_to_start(files.output_handle);
  if (files.output_mode == 'O') files.output_count = 0;
}

uint8_t file_read() {
  return files.input_mode == 'I' ? read_buffered() : read_unbuffered();
}

void file_write(uint8_t byte) {
  if (files.output_mode != 'O') {
    memory().write8(linear(kDataSegment, kScratchOffset), byte);
    write_checked(kScratchOffset, 1);
    return;
  }
  files.output_buffer[files.output_count++] = byte;
  if (files.output_count >= files.output_capacity) {
    // The buffer is empty afterwards even when the write fails, so that a
    // trapped error cannot let it overflow.
    files.output_count = 0;
    copy_to_data_area(kOutputBufferOffset, files.output_buffer.data(), files.output_capacity);
    write_checked(kOutputBufferOffset, files.output_capacity);
  }
}

void file_flush() {
  if (files.output_mode != 'O' || files.output_count == 0) return;
  copy_to_data_area(kOutputBufferOffset, files.output_buffer.data(), files.output_count);
  uint16_t code = 0;
  const int32_t n = dos_write(files.output_handle, kOutputBufferOffset, files.output_count, &code);
  if (n == files.output_count) {
    files.output_count = 0;
    return;
  }
  // Stored in part or not at all (disk full): the rest stays waiting and
  // the code is only recorded, no run-time error.
  if (n > 0) {
    std::memmove(files.output_buffer.data(), files.output_buffer.data() + n,
                 static_cast<size_t>(files.output_count - n));
    files.output_count = static_cast<uint16_t>(files.output_count - n);
  }
  record_error(n < 0 ? code : 0);
}

void reset_files() {
  files = FileChannel{};
}

}  // namespace rt_internal

using namespace rt_internal;

int32_t rt_open_file(RtText name, int32_t mode) {
  if (mode != 0 && mode != 1) return 0xFFFF;
  if (!convert_file_name(name)) {
    fail(kDosPathNotFound);
    return 0xFFFF;
  }
  pc::Regs r = mode == 0 ? dos_request(0x3D, 0x00) : dos_request(0x3C, 0x00);
  r.cx = 0;  // normal attributes
  r.dx = kFileNameOffset;
  dos_call(r);
  if (r.carry()) {
    fail(r.ax);
    return 0xFFFF;
  }
  return r.ax;
}

void rt_set_open_mode(int32_t letter, int32_t handle) {
  const auto given = static_cast<uint8_t>(letter);
  if (given == 'I' || given == 'i') {
    files.input_handle = static_cast<uint16_t>(handle);
    files.input_mode = given;
  } else if (given == 'O' || given == 'o') {
    files.output_handle = static_cast<uint16_t>(handle);
    files.output_mode = given;
  }
}

void rt_close_file(int32_t handle) {
  pc::Regs r = dos_request(0x3E, 0);
  r.bx = static_cast<uint16_t>(handle);
  dos_call(r);
  if (r.carry()) fail(r.ax);
}

void rt_read_sectors(int32_t drive, uint32_t first_sector, int32_t count, Address buffer) {
  transfer_sectors(false, drive, first_sector, count, buffer);
}

void rt_write_sectors(int32_t drive, uint32_t first_sector, int32_t count, Address buffer) {
  transfer_sectors(true, drive, first_sector, count, buffer);
}
