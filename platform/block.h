#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <span>

namespace korvath {

// An owned block of memory that may be large. Its bytes start out indeterminate.
class Block {
 public:
  Block() = default;

  // Gives none when the system has no room.
  static std::optional<Block> allocate(size_t size);

  // As `allocate`, but throws a Failure that names what the block was for.
  static Block allocate_for(const char* purpose, size_t size);

  size_t size() const { return memory_ ? size_ : 0; }
  std::span<std::byte> bytes() { return {memory_.get(), size()}; }
  std::span<const std::byte> bytes() const { return {memory_.get(), size()}; }

 private:
  struct Free {
    void operator()(std::byte* memory) const;
  };

  Block(std::byte* memory, size_t size) : memory_(memory), size_(size) {}

  std::unique_ptr<std::byte, Free> memory_;
  size_t size_ = 0;
};

}  // namespace korvath
