// VGA video memory and the CPU window onto it at A0000h..AFFFFh.
//
//   memory model   what the window shows
//   Unmapped       nothing (text and CGA modes use plain RAM at B0000h/B8000h):
//                  reads FFh, writes dropped
//   Planar         the four 64 KB bit planes through the graphics controller
//   Chain4         mode 13h: the first 64 KB of the linear memory, byte per pixel
//   Banked         VESA modes: 64 KB of the linear memory at bank * 64 KB,
//                  the bank set by VESA function 4F05h; banks past the end of
//                  memory read FFh and drop writes
//
// The linear memory (kLinearBytes) holds every VESA mode's frame buffer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "platform/machine.h"
#include "platform/vga_gfx.h"
#include "platform/zeroed_bytes.h"

namespace pc {

enum class MemoryModel : uint8_t { Unmapped, Planar, Chain4, Banked };

constexpr uint32_t kWindowBase = 0xA0000;
constexpr uint32_t kWindowBytes = 0x10000;
constexpr uint32_t kBankBytes = 0x10000;
constexpr uint32_t kLinearBytes = 32u * kBankBytes;  // 2 MiB

class VgaMemory : public MemoryWindow {
 public:
  explicit VgaMemory(VgaGfx& gfx);

  void set_model(MemoryModel model);
  MemoryModel model() const { return model_; }
  void set_bank(uint16_t bank) { bank_ = bank; }
  uint16_t bank() const { return bank_; }
  void clear_planes();
  void clear_linear();

  Planes& planes() {
    ++writes_;
    return *planes_;
  }
  const Planes& planes() const { return *planes_; }
  uint8_t* linear() {
    linear_touched_ = true;
    ++writes_;
    return linear_.data();
  }
  const uint8_t* linear() const { return linear_.data(); }

  uint8_t read8(uint32_t address) override;
  void write8(uint32_t address, uint8_t value) override;
  uint16_t read16(uint32_t address) override;
  void write16(uint32_t address, uint16_t value) override;
  uint32_t read32(uint32_t address) override;
  void write32(uint32_t address, uint32_t value) override;
  // The linear models hold the window's bytes as memory.
  uint8_t* bytes_at(uint32_t address, uint32_t length) override {
    return length > 0 ? linear_at(address, length) : nullptr;
  }
  void read_block(uint32_t address, uint8_t* out, uint32_t n) override;
  void write_block(uint32_t address, const uint8_t* in, uint32_t n) override;

  // Moves on at every access that could write the planes or the linear
  // memory (as for linear_touched_, some reads count too), so that an
  // unchanged count means unchanged video memory.
  uint64_t writes() const { return writes_; }

 private:
  // Host pointer to `length` bytes of linear memory behind the window at
  // `address`, or nullptr when they are not all there (model, bounds).
  uint8_t* linear_at(uint32_t address, uint32_t length);
  // read8 / write8 in the planar model, for the memory map's byte path.
  static uint8_t read_planar(MemoryWindow& window, uint32_t address);
  static void write_planar(MemoryWindow& window, uint32_t address, uint8_t value);

  VgaGfx& gfx_;
  MemoryModel model_ = MemoryModel::Unmapped;
  uint16_t bank_ = 0;
  std::unique_ptr<Planes> planes_;
  // Zero until first touched; a mode set clears it only if it may have been
  // written since it was last zero (any access that could write counts).
  ZeroedBytes linear_;
  bool linear_touched_ = false;
  uint64_t writes_ = 0;
};

}  // namespace pc
