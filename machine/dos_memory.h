// DOS's memory-control-block chain: from its first header, each block is a 16-byte header
// (type 'M', or 'Z' for the last; the owner's PSP, 0 when free; the size in paragraphs)
// followed by the block itself. Allocations take the first free block that fits, joining
// the free blocks behind it as they are passed, as DOS does.
#pragma once
#include <cstdint>

namespace pc {

class Memory;

struct Mcb {
    uint8_t type;  // 'M', or 'Z' for the last block
    uint16_t owner;
    uint16_t size;
};

class MemoryChain {
  public:
    explicit MemoryChain(Memory& mem) : mem_(mem) {}

    void set_first(uint16_t header) { first_ = header; }
    uint16_t first() const { return first_; }
    Mcb Read(uint16_t header) const;
    void Write(uint16_t header, const Mcb& mcb);

    // Gives a block of paragraphs to owner; returns its segment, or 0 with the largest free
    // size.
    uint16_t Allocate(uint16_t paragraphs, uint16_t owner, uint16_t* largest_free);
    bool Free(uint16_t segment);
    bool Resize(uint16_t segment, uint16_t paragraphs, uint16_t* largest_possible);
    uint16_t LargestFree() const;
    // The chain runs from the first header to a 'Z' block inside the first megabyte.
    bool Intact() const;
    // The header of the block at segment, or 0 when no block starts there.
    uint16_t HeaderOf(uint16_t segment) const;

  private:
    enum class WalkEnd { kStopped, kLastBlock, kBroken };
    // Calls visit(header, mcb) for every block in order until it returns true. A visit may
    // change the block it is given (a join), and the walk goes on past the block as changed.
    // The walk ends at the 'Z' block, or as broken at a header of another type or a block
    // that runs past the first megabyte.
    template <class Visit>
    WalkEnd Walk(Visit&& visit) const;
    // Joins the free blocks that follow the block at header into it.
    void JoinFreeBlocksAfter(uint16_t header, Mcb& mcb);

    Memory& mem_;
    uint16_t first_ = 0;
};

}  // namespace pc
