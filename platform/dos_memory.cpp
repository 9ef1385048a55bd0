/*
 * Hands out paragraphs of the DOS arena, first fit, from a list of blocks sorted by address. Free
 * space is not stored: it is whatever lies between neighbouring blocks, so erasing a block merges
 * its space with the gaps around it. Callers know a block by its start + 1, and find maps that
 * segment back.
 */
#include "platform/dos_memory.h"

#include <algorithm>

namespace pc {

std::vector<DosMemory::Block>::iterator DosMemory::find(uint16_t segment) {
  return std::find_if(blocks_.begin(), blocks_.end(), [&](const Block& b) { return b.start + 1 == segment; });
}

std::vector<DosMemory::Block>::const_iterator DosMemory::find(uint16_t segment) const {
  return std::find_if(blocks_.begin(), blocks_.end(), [&](const Block& b) { return b.start + 1 == segment; });
}

bool DosMemory::owns(uint16_t segment) const { return find(segment) != blocks_.end(); }

uint32_t DosMemory::end_of_gap_after(std::vector<Block>::const_iterator block) const {
  const auto next = block + 1;
  return next == blocks_.end() ? kDosArenaEnd : next->start;
}

std::optional<uint16_t> DosMemory::allocate(uint16_t paragraphs) {
  uint32_t start = kDosArenaFirst;
  auto at = blocks_.begin();
  for (;; ++at) {
    const uint32_t gap_end = at == blocks_.end() ? kDosArenaEnd : at->start;
    // The extra 1 is the bookkeeping paragraph. In an empty arena a request for 16 takes 2000h to
    // 2010h and returns 2001h; the next block starts at 2011h.
    if (gap_end >= start && gap_end - start >= paragraphs + 1u) break;
    if (at == blocks_.end()) return std::nullopt;
    start = at->start + 1 + at->paragraphs;
  }
  // Inserting before the block that ends the gap keeps the list sorted, which every gap
  // calculation needs.
  blocks_.insert(at, Block{start, paragraphs});
  return static_cast<uint16_t>(start + 1);
}

bool DosMemory::free(uint16_t segment) {
  const auto at = find(segment);
  if (at == blocks_.end()) return false;
  blocks_.erase(at);
  return true;
}

uint16_t DosMemory::largest_for(uint16_t segment) const {
  const auto at = find(segment);
  if (at == blocks_.end()) return 0;
  // Counts the block's own size plus the gap behind it: start 2000h with the next block at 2100h
  // gives FFh.
  return static_cast<uint16_t>(end_of_gap_after(at) - at->start - 1);
}

bool DosMemory::resize(uint16_t segment, uint16_t paragraphs) {
  const auto at = find(segment);
  if (at == blocks_.end() || paragraphs > largest_for(segment)) return false;
  at->paragraphs = paragraphs;
  return true;
}

uint16_t DosMemory::largest_free() const {
  uint32_t best = 0;
  uint32_t start = kDosArenaFirst;
  for (auto at = blocks_.begin();; ++at) {
    const uint32_t gap_end = at == blocks_.end() ? kDosArenaEnd : at->start;
    if (gap_end > start) best = std::max(best, gap_end - start - 1);
    if (at == blocks_.end()) break;
    start = at->start + 1 + at->paragraphs;
  }
  return static_cast<uint16_t>(std::min<uint32_t>(best, 0xFFFF));
}

}  // namespace pc
