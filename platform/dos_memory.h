// Conventional memory blocks handed out by DOS (21h/48h, 49h, 4Ah) and by
// the protected-mode host's DOS-memory service (31h/0100h..0102h).
//
// The arena is segments 2000h..9FFFh; everything below 2000h belongs to the
// running program (its prefix, the run-time library's data area at 1000h).
// Every block is preceded by one paragraph of bookkeeping, as DOS's memory
// control blocks are, so the segment handed out is the block's start + 1.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace pc {

constexpr uint16_t kDosArenaFirst = 0x2000;
constexpr uint16_t kDosArenaEnd = 0xA000;  // one past the last segment

class DosMemory {
 public:
  // The segment of a new block of paragraphs, or nothing.
  std::optional<uint16_t> allocate(uint16_t paragraphs);
  bool free(uint16_t segment);
  // In-place resize; false when the segment is not a block or there is no room.
  bool resize(uint16_t segment, uint16_t paragraphs);
  bool owns(uint16_t segment) const;
  // The largest block that allocate would give now (paragraphs).
  uint16_t largest_free() const;
  // The largest size the block at segment could be resized to.
  uint16_t largest_for(uint16_t segment) const;

 private:
  struct Block {
    uint32_t start;       // its bookkeeping paragraph
    uint32_t paragraphs;  // usable size
  };
  std::vector<Block>::iterator find(uint16_t segment);
  std::vector<Block>::const_iterator find(uint16_t segment) const;
  uint32_t end_of_gap_after(std::vector<Block>::const_iterator block) const;

  std::vector<Block> blocks_;  // in address order
};

}  // namespace pc
