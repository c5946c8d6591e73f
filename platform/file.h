#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <utility>

namespace korvath {

// What tells one file from another, by whatever name or link it is reached.
struct FileId {
  uint64_t device = 0;
  uint64_t inode = 0;

  bool operator==(const FileId&) const = default;
};

// An open file, unbuffered: a write that returns has reached the system. An operation that fails
// throws a Failure with the file's path and the system's reason.
class File {
 public:
  enum class Mode {
    Read,       // an existing file
    Update,     // an existing file, to read and write
    Write,      // created if missing; what an existing file holds is left for `truncate`
    CreateNew,  // to write; refused if the name is taken
  };

  static constexpr uint64_t MAX_POSITION = std::numeric_limits<int64_t>::max();

  // No file.
  File() = default;

  // Gives none when the file cannot be opened, or is a folder.
  static std::optional<File> open(const std::string& path, Mode mode);

  const std::string& path() const { return path_; }
  FileId id() const { return id_; }

  // The length that the file had when it was opened.
  uint64_t size() const { return size_; }

  // Whether all `count` bytes at `position` lie inside the file. Any two numbers are safe.
  bool contains(uint64_t position, uint64_t count) const {
    return position <= size_ && count <= size_ - position;
  }

  // Fills `bytes` from `position` as far as the file goes, and says how many were read.
  size_t read_up_to(uint64_t position, std::span<std::byte> bytes) const;

  // Fills all of `bytes` from `position`.
  void read_at(uint64_t position, std::span<std::byte> bytes) const;

  // Writes all of `bytes` after those written before. Pipes and devices take this too.
  void write(std::span<const std::byte> bytes);

  // Writes all of `bytes` at `position`.
  void write_at(uint64_t position, std::span<const std::byte> bytes);

  // Empties a regular file.
  void truncate();

  // Some file systems report a failed write only here, so a writer must not leave it to the
  // destructor.
  void close();

  // Removes the file if it is a regular one, and if it can.
  void discard() const;

 private:
  class Descriptor {
   public:
    Descriptor() : Descriptor(-1) {}
    explicit Descriptor(int number) : number_(number) {}
    Descriptor(Descriptor&& other) noexcept : number_(other.release()) {}
    Descriptor& operator=(Descriptor&& other) noexcept;
    ~Descriptor();

    int get() const { return number_; }
    int release() { return std::exchange(number_, -1); }

   private:
    int number_;
  };

  Descriptor descriptor_;
  std::string path_;
  FileId id_;
  uint64_t size_ = 0;
  bool regular_ = false;
};

// The file that `path` leads to, or none if it leads nowhere.
std::optional<FileId> find_file_id(const char* path);

// Creates a folder if it can. One that is missing shows when a file is opened in it.
void make_folder(const char* path);

}  // namespace korvath
