// The file channel (device type 3), the same in both run-time builds: DOS
// handles opened by name, one for reading and one for writing, each
// buffered (mode letter "I" / "O") or byte by byte (any other letter).
//
//   DOS request   use
//   3Dh AL=0      open for reading (open mode 0)
//   3Ch CX=0      create or truncate (mode 1)
//   3Eh           close
//   3Fh           read: 1024 bytes buffered, 1 byte unbuffered
//   40h           write: the full buffer, a flush, or 1 byte unbuffered
//   42h AL=0      position 0 (reset for reading / writing; failure ignored)
//   42h AL=0,1,2  skipping input: where the file is, past the bytes, its end
//   int 25h/26h   absolute sectors, large-partition form, one per call
//   4Bh AL=0      start a program named as files are
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <optional>

#include "platform/machine.h"
#include "rtio/port.h"
#include "rtio/text.h"

namespace rtio {

template <Port P>
class Files {
 public:
  using Int = typename P::Int;
  static constexpr uint16_t kBufferBytes = 1024;
  static constexpr uint32_t kNameBudget = 79;
  static constexpr uint16_t kSectorBytes = 512;
  static constexpr uint16_t kDosPathNotFound = 3;
  static constexpr uint16_t kNoHandle = 0xFFFF;

  void reset() { state_ = State{}; }

  // The DOS name at kFileNameOffset of the data area. False when the
  // 79-character budget runs out before the name ends.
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
      if (c == 0 || c == 0x0D || c == ',') break;
      if (used == kNameBudget) return false;  // a prefix would name another file
      ++used;
      out[length++] = static_cast<uint8_t>(c & 0x7F);
      if (c & 0x80) break;
    }
    out[length++] = 0;
    copy_to_data_area(P::kData.file_name, out, length);
    return true;
  }

  // The DOS handle, or FFFFh after a failure whose error 3 returned.
  uint16_t open(RtText name, Int mode) {
    if (mode != 0 && mode != 1) return kNoHandle;
    if (!convert_file_name(name)) {
      fail(kDosPathNotFound);
      return kNoHandle;
    }
    pc::Regs r = request(mode == 0 ? 0x3D : 0x3C, 0x00);
    r.cx = 0;  // normal attributes
    r.dx = P::kData.file_name;
    P::dos(r);
    if (r.carry()) {
      fail(r.ax);
      return kNoHandle;
    }
    return r.ax;
  }

  void set_open_mode(Int letter, Int handle) {
    const auto given = static_cast<uint8_t>(letter);
    if (given == 'I' || given == 'i') {
      state_.input_handle = static_cast<uint16_t>(handle);
      state_.input_mode = given;
    } else if (given == 'O' || given == 'o') {
      state_.output_handle = static_cast<uint16_t>(handle);
      state_.output_mode = given;
    }
  }

  void close(Int handle) {
    pc::Regs r = request(0x3E, 0);
    r.bx = static_cast<uint16_t>(handle);
    P::dos(r);
    if (r.carry()) fail(r.ax);
  }

  // Starts the named program (DOS 4Bh 00h) with the caller's environment
  // and the command tail and FCBs of its prefix. 0, or the DOS error code
  // (2 when the name does not fit).
  uint16_t start_program(RtText name, uint16_t prefix_segment) {
    if (!convert_file_name(name)) return 2;
    pc::Memory& mem = P::memory();
    const uint32_t block = pc::linear(P::kData.segment, P::kData.scratch);
    const uint16_t words[7] = {0, 0x0080, prefix_segment, 0x005C, prefix_segment, 0x006C, prefix_segment};
    for (uint32_t i = 0; i < 7; ++i) mem.write16(block + 2 * i, words[i]);
    pc::Regs r = request(0x4B, 0x00);
    r.dx = P::kData.file_name;
    r.es = P::kData.segment;
    r.bx = P::kData.scratch;
    P::dos(r);
    return r.carry() ? r.ax : 0;
  }

  // Sectors from (write: into) memory at the flat address buffer.
  void transfer_sectors(bool write, Int drive, uint32_t first_sector, Int count, uint32_t buffer) {
    pc::Memory& mem = P::memory();
    const uint32_t sector_data = pc::linear(P::kData.segment, P::kData.scratch + 16);
    for (Int i = 0; i < count; ++i) {
      const uint64_t at = static_cast<uint64_t>(buffer) + static_cast<uint64_t>(i) * kSectorBytes;
      const uint32_t sector = first_sector + static_cast<uint32_t>(i);
      if (write) {
        for (uint32_t k = 0; k < kSectorBytes; ++k)
          mem.write8(sector_data + k, at + k <= 0xFFFFFFFFu ? mem.read8(static_cast<uint32_t>(at + k)) : 0xFF);
      }
      if (const uint16_t code = sector_transfer(write ? 0x26 : 0x25, drive, sector)) {
        fail(code);
        return;
      }
      if (!write) {
        for (uint32_t k = 0; k < kSectorBytes && at + k <= 0xFFFFFFFFu; ++k)
          mem.write8(static_cast<uint32_t>(at + k), mem.read8(sector_data + k));
      }
    }
  }

  // --- the device operations of channel type 3 ---

  void reset_read() {
    if (state_.input_mode == 'I') state_.input_position = state_.input_count = kBufferBytes;
    seek_to_start(state_.input_handle);
  }

  void reset_write() {
    seek_to_start(state_.output_handle);
    if (state_.output_mode == 'O') state_.output_count = 0;
  }

  uint8_t read() { return state_.input_mode == 'I' ? read_buffered() : read_unbuffered(); }

  // As count reads (count >= 1), returning the last byte: buffered, the
  // bytes past the buffer are passed over by a seek, not read.
  uint8_t skip(uint32_t count) {
    if (state_.input_mode != 'I') return read_each(count, &Files::read_unbuffered);
    const uint32_t buffered = static_cast<uint32_t>(state_.input_count - state_.input_position);
    if (count <= buffered) {
      state_.input_position = static_cast<uint16_t>(state_.input_position + count);
      return state_.input_buffer[state_.input_position - 1u];
    }
    state_.input_position = state_.input_count;
    return skip_in_file(count - buffered);
  }

  void write(uint8_t byte) {
    if (state_.output_mode != 'O') {
      P::memory().write8(pc::linear(P::kData.segment, P::kData.scratch), byte);
      write_checked(P::kData.scratch, 1);
      return;
    }
    state_.output_buffer[state_.output_count++] = byte;
    if (state_.output_count >= state_.output_capacity) {
      // The buffer is empty afterwards even when the write fails, so that a
      // trapped error cannot let it overflow.
      state_.output_count = 0;
      copy_to_data_area(P::kData.output_buffer, state_.output_buffer.data(), state_.output_capacity);
      write_checked(P::kData.output_buffer, state_.output_capacity);
    }
  }

  void flush() {
    if (state_.output_mode != 'O' || state_.output_count == 0) return;
    copy_to_data_area(P::kData.output_buffer, state_.output_buffer.data(), state_.output_count);
    uint16_t code = 0;
    const int32_t n = dos_write(state_.output_handle, P::kData.output_buffer, state_.output_count, &code);
    if (n == state_.output_count) {
      state_.output_count = 0;
      return;
    }
    // Stored in part or not at all (disk full): the rest stays waiting and
    // the code is only recorded, no run-time error.
    if (n > 0) {
      std::memmove(state_.output_buffer.data(), state_.output_buffer.data() + n,
                   static_cast<size_t>(state_.output_count - n));
      state_.output_count = static_cast<uint16_t>(state_.output_count - n);
    }
    P::record_dos_error(n < 0 ? code : 0);
  }

 private:
  struct State {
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

  static void fail(uint16_t dos_code) {
    P::record_dos_error(dos_code);
    P::raise_error(kErrorIo);
  }

  static pc::Regs request(uint8_t function, uint8_t al) {
    pc::Regs r;
    r.ax = static_cast<uint16_t>((function << 8) | al);
    r.ds = P::kData.segment;
    return r;
  }

  static void copy_to_data_area(uint16_t offset, const uint8_t* bytes, uint32_t length) {
    const uint32_t address = pc::linear(P::kData.segment, offset);
    if (uint8_t* span = P::memory().span(address, length)) {
      std::memcpy(span, bytes, length);
      return;
    }
    for (uint32_t i = 0; i < length; ++i) P::memory().write8(address + i, bytes[i]);
  }

  static void copy_from_data_area(uint16_t offset, uint8_t* bytes, uint32_t length) {
    const uint32_t address = pc::linear(P::kData.segment, offset);
    if (const uint8_t* span = P::memory().span(address, length)) {
      std::memcpy(bytes, span, length);
      return;
    }
    for (uint32_t i = 0; i < length; ++i) bytes[i] = P::memory().read8(address + i);
  }

  // One DOS write from the data area: the byte count stored, or -1 after a
  // DOS error (both leave the code to the caller in *code).
  static int32_t dos_write(uint16_t handle, uint16_t offset, uint16_t count, uint16_t* code) {
    pc::Regs r = request(0x40, 0);
    r.bx = handle;
    r.cx = count;
    r.dx = offset;
    P::dos(r);
    *code = r.ax;
    if (r.carry()) return -1;
    return r.ax;
  }

  static void seek_to_start(uint16_t handle) {
    pc::Regs r = request(0x42, 0);
    r.bx = handle;
    r.cx = 0;
    r.dx = 0;
    P::dos(r);  // a failing seek is not reported
  }

  // End of file: the first read past the end delivers 1Ah, the next fails.
  static uint8_t end_of_file(uint8_t& marker) {
    if (marker == kEndOfFile) {
      P::raise_error(kErrorIo);
    } else {
      marker = kEndOfFile;
    }
    return kEndOfFile;
  }

  // A failed read delivers the low byte of the DOS error code.
  uint8_t read_failed() {
    const uint16_t code = last_read_error_;
    P::raise_error(kErrorIo);
    return static_cast<uint8_t>(code);
  }

  uint8_t read_buffered() {
    if (state_.input_position < state_.input_count) return state_.input_buffer[state_.input_position++];
    const int32_t n = dos_read(state_.input_handle, P::kData.input_buffer, kBufferBytes);
    if (n < 0) return read_failed();
    if (n == 0) return end_of_file(state_.input_at_end);
    return fill_buffer(n);
  }

  // The buffer holds the n > 0 bytes a read left in the data area: the
  // first of them.
  uint8_t fill_buffer(int32_t n) {
    copy_from_data_area(P::kData.input_buffer, state_.input_buffer.data(), static_cast<uint32_t>(n));
    state_.input_count = static_cast<uint16_t>(n);
    state_.input_at_end = 0;
    state_.input_position = 1;
    return state_.input_buffer[0];
  }

  uint8_t read_unbuffered() {
    const int32_t n = dos_read(state_.input_handle, P::kData.scratch, 1);
    if (n < 0) return read_failed();
    if (n == 0) return end_of_file(state_.last_byte);
    state_.last_byte = P::memory().read8(pc::linear(P::kData.segment, P::kData.scratch));
    return state_.last_byte;
  }

  uint8_t read_each(uint32_t count, uint8_t (Files::*read_one)()) {
    uint8_t byte = 0;
    for (; count > 0; --count) byte = (this->*read_one)();
    return byte;
  }

  // The buffer is empty: the next count bytes of the file by a seek to the
  // last of them and a read from there. When the file ends before that
  // byte, the reads from its end on come out as they would have: the first
  // delivers 1Ah, each later one fails (all alike, so two stand for them).
  uint8_t skip_in_file(uint32_t count) {
    const uint16_t handle = state_.input_handle;
    const std::optional<uint32_t> start = dos_seek(handle, 1, 0);
    if (!start || uint64_t{*start} + count - 1 > 0xFFFFFFFFu || !dos_seek(handle, 0, *start + count - 1))
      return read_each(count, &Files::read_buffered);
    const int32_t n = dos_read(handle, P::kData.input_buffer, kBufferBytes);
    if (n < 0) return read_failed();
    if (n > 0) return fill_buffer(n);
    const std::optional<uint32_t> end = dos_seek(handle, 2, 0);
    const uint32_t there = end && *end > *start ? *end - *start : 0;  // < count
    if (there > 0) state_.input_at_end = 0;
    const uint8_t byte = end_of_file(state_.input_at_end);
    return count - there > 1 ? end_of_file(state_.input_at_end) : byte;
  }

  // DOS 42h: the new position, or nothing when the seek failed.
  static std::optional<uint32_t> dos_seek(uint16_t handle, uint8_t origin, uint32_t offset) {
    pc::Regs r = request(0x42, origin);
    r.bx = handle;
    r.cx = static_cast<uint16_t>(offset >> 16);
    r.dx = static_cast<uint16_t>(offset);
    P::dos(r);
    if (r.carry()) return std::nullopt;
    return (static_cast<uint32_t>(r.dx) << 16) | r.ax;
  }

  // One DOS read into the data area at offset: the byte count, or -1 after
  // a DOS error (recorded).
  int32_t dos_read(uint16_t handle, uint16_t offset, uint16_t count) {
    pc::Regs r = request(0x3F, 0);
    r.bx = handle;
    r.cx = count;
    r.dx = offset;
    P::dos(r);
    if (r.carry()) {
      P::record_dos_error(r.ax);
      last_read_error_ = r.ax;
      return -1;
    }
    return std::min<uint16_t>(r.ax, count);
  }

  // A write that fails or stores less than it was given (disk full) raises
  // error 3: the bytes not stored would otherwise be lost unseen.
  void write_checked(uint16_t offset, uint16_t count) {
    uint16_t code = 0;
    const int32_t n = dos_write(state_.output_handle, offset, count, &code);
    if (n < count) fail(n < 0 ? code : 0);
  }

  static uint16_t sector_transfer(uint8_t interrupt, Int drive, uint32_t sector) {
    // Large-partition parameter block: first sector, count, buffer far pointer.
    pc::Memory& mem = P::memory();
    const uint32_t block = pc::linear(P::kData.segment, P::kData.scratch);
    const uint16_t buffer_offset = P::kData.scratch + 16;
    mem.write32(block, sector);
    mem.write16(block + 4, 1);
    mem.write16(block + 6, buffer_offset);
    mem.write16(block + 8, P::kData.segment);
    pc::Regs r;
    r.ax = static_cast<uint8_t>(drive);
    r.cx = 0xFFFF;
    r.bx = P::kData.scratch;
    r.ds = P::kData.segment;
    P::bios(interrupt, r);
    return r.carry() ? static_cast<uint16_t>(r.ax ? r.ax : 1) : 0;
  }

  State state_;
  uint16_t last_read_error_ = 0;
};

}  // namespace rtio
