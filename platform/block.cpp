#include "platform/block.h"

#include <sys/mman.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "platform/failure.h"

namespace korvath {

constexpr size_t HUGE_PAGE_SIZE = size_t{2} << 20;

std::optional<Block> Block::allocate(size_t size) {
  // Faulting a block in by small pages costs several times more than reading a file into it, so a
  // large one gets whole huge pages, its tail included.
  const bool huge = size >= HUGE_PAGE_SIZE;
  const size_t alignment = huge ? HUGE_PAGE_SIZE : alignof(std::max_align_t);
  const size_t capacity = huge ? (size + alignment - 1) / alignment * alignment : size;
  void* memory = nullptr;
  if (capacity < size || ::posix_memalign(&memory, alignment, capacity) != 0) {
    return std::nullopt;
  }
  if (huge) {
    ::madvise(memory, capacity, MADV_HUGEPAGE);  // Only advice: the block works without it.
  }
  return Block(static_cast<std::byte*>(memory), size);
}

Block Block::allocate_for(const char* purpose, size_t size) {
  std::optional<Block> block = allocate(size);
  if (!block) {
    throw Failure("ERROR: Unable to allocate %zu bytes for %s: %s", size, purpose,
                  std::strerror(ENOMEM));
  }
  return std::move(*block);
}

void Block::Free::operator()(std::byte* memory) const {
  std::free(memory);
}

}  // namespace korvath
