#include "platform/vga_memory.h"

#include <cstring>

namespace pc {

VgaMemory::VgaMemory(VgaGfx& gfx) : gfx_(gfx), planes_(std::make_unique<Planes>()), linear_(kLinearBytes) {}

void VgaMemory::clear_planes() {
  ++writes_;
  for (auto& plane : *planes_) plane.fill(0);
}

void VgaMemory::clear_linear() {
  if (!linear_touched_) return;
  std::memset(linear_.data(), 0, linear_.size());
  ++writes_;
  linear_touched_ = false;
}

uint8_t* VgaMemory::linear_at(uint32_t address, uint32_t length) {
  if (address < kWindowBase || length > kWindowBytes) return nullptr;
  const uint32_t offset = address - kWindowBase;
  if (offset > kWindowBytes - length) return nullptr;
  uint64_t at = offset;
  if (model_ == MemoryModel::Banked)
    at += static_cast<uint64_t>(bank_) * kBankBytes;
  else if (model_ != MemoryModel::Chain4)
    return nullptr;
  if (at + length > linear_.size()) return nullptr;
  linear_touched_ = true;
  ++writes_;
  return linear_.data() + at;
}

// The planar model's bytes take the shortest path from the memory map:
// every planar line makes a read and a write per byte.
void VgaMemory::set_model(MemoryModel model) {
  model_ = model;
  if (model == MemoryModel::Planar)
    set_byte_paths(read_planar, write_planar);
  else
    reset_byte_paths();
}

// Below the window the offset wraps past its end.
uint8_t VgaMemory::read_planar(MemoryWindow& window, uint32_t address) {
  auto& self = static_cast<VgaMemory&>(window);
  const uint32_t offset = address - kWindowBase;
  return offset < kWindowBytes ? self.gfx_.read(*self.planes_, offset) : 0xFF;
}

void VgaMemory::write_planar(MemoryWindow& window, uint32_t address, uint8_t value) {
  auto& self = static_cast<VgaMemory&>(window);
  const uint32_t offset = address - kWindowBase;
  if (offset >= kWindowBytes) return;
  ++self.writes_;
  self.gfx_.write(*self.planes_, offset, value);
}

uint8_t VgaMemory::read8(uint32_t address) {
  if (model_ == MemoryModel::Planar) return read_planar(*this, address);
  const uint8_t* p = linear_at(address, 1);
  return p ? *p : 0xFF;
}

void VgaMemory::write8(uint32_t address, uint8_t value) {
  if (model_ == MemoryModel::Planar) return write_planar(*this, address, value);
  if (uint8_t* p = linear_at(address, 1)) *p = value;
}

// Wider accesses copy straight from linear memory when they can: the
// viewers move their whole picture through the bank window every frame.
uint16_t VgaMemory::read16(uint32_t address) {
  if (const uint8_t* p = linear_at(address, 2)) {
    uint16_t v;
    std::memcpy(&v, p, 2);
    return v;
  }
  return MemoryWindow::read16(address);
}

void VgaMemory::write16(uint32_t address, uint16_t value) {
  if (uint8_t* p = linear_at(address, 2)) {
    std::memcpy(p, &value, 2);
    return;
  }
  MemoryWindow::write16(address, value);
}

uint32_t VgaMemory::read32(uint32_t address) {
  if (const uint8_t* p = linear_at(address, 4)) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
  }
  return MemoryWindow::read32(address);
}

void VgaMemory::write32(uint32_t address, uint32_t value) {
  if (uint8_t* p = linear_at(address, 4)) {
    std::memcpy(p, &value, 4);
    return;
  }
  MemoryWindow::write32(address, value);
}

// Runs inside the window copy at once in the linear models; planar
// memory goes byte by byte through the graphics controller.
void VgaMemory::read_block(uint32_t address, uint8_t* out, uint32_t n) {
  if (const uint8_t* p = n > 0 ? linear_at(address, n) : nullptr) {
    std::memmove(out, p, n);
    return;
  }
  MemoryWindow::read_block(address, out, n);
}

void VgaMemory::write_block(uint32_t address, const uint8_t* in, uint32_t n) {
  if (uint8_t* p = n > 0 ? linear_at(address, n) : nullptr) {
    std::memmove(p, in, n);
    return;
  }
  MemoryWindow::write_block(address, in, n);
}

}  // namespace pc
