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
  // Faulting a block in by small pages costs several times more than reading a file into it.
  const bool huge = size >= HUGE_PAGE_SIZE;
  void* memory = nullptr;
  if (::posix_memalign(&memory, huge ? HUGE_PAGE_SIZE : alignof(std::max_align_t), size) != 0) {
    return std::nullopt;
  }
  if (huge) {
    ::madvise(memory, size, MADV_HUGEPAGE);  // Only advice: the block works without it.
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
