#include "platform/bios_data_area.h"

namespace pc::bda {

void install_default_vectors(Memory& memory) {
  memory.write8(linear(kRomSegment, kRomIretOffset), 0xCF);  // IRET
  for (uint32_t n = 0; n < 0x40; ++n) {
    if (n >= 0x1D && n <= 0x1F) continue;  // data pointers belong to the video BIOS
    const FarPointer v = n == 0x33 ? FarPointer{} : FarPointer{kRomSegment, kRomIretOffset};
    set_vector(memory, static_cast<uint8_t>(n), v);
  }
}

}  // namespace pc::bda
