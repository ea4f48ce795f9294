/*
 * Keeps the chain of memory blocks in the machine's own memory: apart from the first header's
 * segment nothing is held on the side, so every call reads the headers afresh. Walk is the shared
 * loop, to which Allocate, HeaderOf, LargestFree and Intact each pass a visitor, while Free and
 * Resize find their block through HeaderOf. Free only clears the owner; neighbouring free blocks
 * are joined later, when Allocate or Resize comes past them.
 */
#include "machine/dos_memory.h"

#include <algorithm>

#include "machine/memory.h"

namespace pc {

Mcb MemoryChain::Read(uint16_t header) const {
    uint32_t at = Linear(header, 0);
    return {mem_[at], mem_.Word(at + 1), mem_.Word(at + 3)};
}

// Only the first five bytes of the 16-byte header are written; the others keep what they held.
void MemoryChain::Write(uint16_t header, const Mcb& mcb) {
    uint32_t at = Linear(header, 0);
    mem_[at] = mcb.type;
    mem_.SetWord(at + 1, mcb.owner);
    mem_.SetWord(at + 3, mcb.size);
}

template <class Visit>
MemoryChain::WalkEnd MemoryChain::Walk(Visit&& visit) const {
    uint16_t header = first_;
    for (;;) {
        Mcb mcb = Read(header);
        if (mcb.type != 'M' && mcb.type != 'Z') return WalkEnd::kBroken;
        if (visit(header, mcb)) return WalkEnd::kStopped;
        if (mcb.type == 'Z') return WalkEnd::kLastBlock;
        // Worked out after the visit, since a join may have enlarged mcb.size, and in 32 bits, so
        // that a sum above FFFFh ends the walk instead of wrapping to a low segment.
        const uint32_t next = uint32_t(header) + 1 + mcb.size;
        if (next > 0xFFFF) return WalkEnd::kBroken;
        header = uint16_t(next);
    }
}

void MemoryChain::JoinFreeBlocksAfter(uint16_t header, Mcb& mcb) {
    while (mcb.type == 'M' && uint32_t(header) + 1 + mcb.size <= 0xFFFF) {
        Mcb next = Read(uint16_t(header + 1 + mcb.size));
        if (next.owner != 0 || (next.type != 'M' && next.type != 'Z')) break;
        mcb.size = uint16_t(mcb.size + 1 + next.size);
        // Taking over the type matters at the end of the chain: a block that swallows the 'Z'
        // block becomes the last one itself, which also ends this loop.
        mcb.type = next.type;
        Write(header, mcb);
    }
}

bool MemoryChain::Intact() const {
    return Walk([](uint16_t, Mcb&) { return false; }) == WalkEnd::kLastBlock;
}

uint16_t MemoryChain::HeaderOf(uint16_t segment) const {
    uint16_t found = 0;
    Walk([&](uint16_t header, Mcb&) {
        if (uint16_t(header + 1) != segment) return false;
        found = header;
        return true;
    });
    return found;
}

uint16_t MemoryChain::Allocate(uint16_t paragraphs, uint16_t owner, uint16_t* largest_free) {
    uint16_t largest = 0, segment = 0;
    Walk([&](uint16_t header, Mcb& mcb) {
        if (mcb.owner != 0) return false;
        JoinFreeBlocksAfter(header, mcb);
        if (mcb.size < paragraphs) {
            largest = std::max(largest, mcb.size);
            return false;
        }
        // The rest becomes a free block with its own header, which costs one paragraph: 40h out of
        // 100h leaves BFh. It inherits the old type, so a split last block stays last, and the
        // front part must then be 'M'.
        if (mcb.size > paragraphs) {
            Write(uint16_t(header + 1 + paragraphs),
                  {mcb.type, 0, uint16_t(mcb.size - paragraphs - 1)});
            mcb.type = 'M';
        }
        Write(header, {mcb.type, owner, paragraphs});
        segment = uint16_t(header + 1);
        return true;
    });
    if (segment == 0 && largest_free != nullptr) *largest_free = largest;
    return segment;
}

bool MemoryChain::Free(uint16_t segment) {
    const uint16_t header = HeaderOf(segment);
    if (header == 0) return false;
    Mcb mcb = Read(header);
    mcb.owner = 0;
    Write(header, mcb);
    return true;
}

bool MemoryChain::Resize(uint16_t segment, uint16_t paragraphs, uint16_t* largest_possible) {
    const uint16_t header = HeaderOf(segment);
    if (header == 0) {
        if (largest_possible) *largest_possible = 0;
        return false;
    }
    // Take in the free blocks behind it, then cut to the size asked for.
    Mcb mcb = Read(header);
    // The join is written back before the size is tested, so a refused request still leaves the
    // block grown to the size it reports.
    JoinFreeBlocksAfter(header, mcb);
    if (mcb.size < paragraphs) {
        if (largest_possible) *largest_possible = mcb.size;
        return false;
    }
    if (mcb.size > paragraphs) {
        Write(uint16_t(header + 1 + paragraphs),
              {mcb.type, 0, uint16_t(mcb.size - paragraphs - 1)});
        mcb.type = 'M';
    }
    mcb.size = paragraphs;
    Write(header, mcb);
    return true;
}

// The largest run of free blocks, counting the headers between them, which a join frees.
uint16_t MemoryChain::LargestFree() const {
    uint16_t largest = 0, run = 0;
    bool in_run = false;
    Walk([&](uint16_t, Mcb& mcb) {
        if (mcb.owner == 0) {
            // Free neighbours of 10h and 20h paragraphs count as 31h, though nothing is joined in
            // memory here.
            run = in_run ? uint16_t(run + 1 + mcb.size) : mcb.size;
            in_run = true;
            largest = std::max(largest, run);
        } else {
            in_run = false;
        }
        return false;
    });
    return largest;
}

}  // namespace pc
