// Files of the 32-bit build: the shared file channel (rtio/file_channel.h) of this
// build's channels, reset at start-up, and the absolute sector transfers
// only this build offers.
#include <cstdint>

#include "rtio/file_channel.h"
#include "rtlib/io_internal.h"
#include "rtlib/rt.h"
#include "rtlib/rt_internal.h"

namespace rt_internal {

void reset_files() {
  channels().files().reset();
}

}  // namespace rt_internal

using rt_internal::channels;

void rt_read_sectors(int32_t drive, uint32_t first_sector, int32_t count, Address buffer) {
  channels().files().transfer_sectors(false, drive, first_sector, count, buffer);
}

void rt_write_sectors(int32_t drive, uint32_t first_sector, int32_t count, Address buffer) {
  channels().files().transfer_sectors(true, drive, first_sector, count, buffer);
}
