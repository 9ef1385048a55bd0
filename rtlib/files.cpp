// Files of the 32-bit build: the shared file channel (rtio/files.h) of this
// build's channels, and the rt_ operations over it.
#include <cstdint>

#include "rtio/files.h"
#include "rtlib/io_internal.h"
#include "rtlib/rt.h"
#include "rtlib/rt_internal.h"

namespace rt_internal {

void reset_files() {
  channels().files().reset();
}

}  // namespace rt_internal

using rt_internal::channels;

int32_t rt_open_file(RtText name, int32_t mode) {
  return channels().files().open(name, mode);
}

void rt_set_open_mode(int32_t letter, int32_t handle) {
  channels().files().set_open_mode(letter, handle);
}

void rt_close_file(int32_t handle) {
  channels().files().close(handle);
}

void rt_read_sectors(int32_t drive, uint32_t first_sector, int32_t count, Address buffer) {
  channels().files().transfer_sectors(false, drive, first_sector, count, buffer);
}

void rt_write_sectors(int32_t drive, uint32_t first_sector, int32_t count, Address buffer) {
  channels().files().transfer_sectors(true, drive, first_sector, count, buffer);
}
