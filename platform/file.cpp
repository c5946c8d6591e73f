/*
 * Wraps POSIX descriptors so that a transfer moves every byte asked for or throws, apart from
 * `read_up_to`, which may stop at the end. Opening records the identity, length and kind of the
 * file once; reads, `truncate` and `discard` go by that record, not by the file's present state.
 * Reads and `write_at` name their position, while `write` uses the descriptor's own, which the
 * others leave alone.
 */
#include "platform/file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "platform/failure.h"

namespace korvath {
namespace {

static_assert(sizeof(off_t) == sizeof(uint64_t), "file positions must be 64 bits wide");

int open_flags(File::Mode mode) {
  switch (mode) {
    case File::Mode::Read:
      break;
    case File::Mode::Update:
      return O_RDWR;
    case File::Mode::Write:
      return O_WRONLY | O_CREAT;
    case File::Mode::CreateNew:
      return O_WRONLY | O_CREAT | O_EXCL;
  }
  return O_RDONLY;
}

FileId id_of(const struct stat& status) {
  return {.device = status.st_dev, .inode = status.st_ino};
}

[[noreturn]] void fail_to(const char* action, const std::string& path, const char* reason) {
  throw Failure("ERROR: Unable to %s %s: %s", action, path.c_str(), reason);
}

// The system may move fewer bytes than asked. Calls `move(done)` until `count` have moved or it
// moves none, and gives the total.
size_t transfer(const char* action, const std::string& path, size_t count, const auto& move) {
  // Suppose 100 bytes are wanted and the first call moves 60, the next is interrupted by a signal
  // and the third moves 40: `move` gets 0, 60 and 60, and the total is 100.
  size_t done = 0;
  while (done < count) {
    const ssize_t moved = move(done);
    if (moved > 0) {
      done += static_cast<size_t>(moved);
    } else if (moved == 0) {
      break;
    } else if (errno != EINTR) {
      fail_to(action, path, std::strerror(errno));
    }
  }
  return done;
}

void write_all(const std::string& path, size_t count, const auto& move) {
  if (transfer("write", path, count, move) < count) {
    fail_to("write", path, "It takes no more bytes");
  }
}

}  // namespace

std::optional<File> File::open(const std::string& path, Mode mode) {
  File file;
  file.path_ = path;
  file.descriptor_ = Descriptor(::open(path.c_str(), open_flags(mode), 0666));
  const int descriptor = file.descriptor_.get();
  struct stat status {};
  // On a refusal `file` goes out of scope, and its Descriptor closes whatever was opened.
  if (descriptor < 0 || ::fstat(descriptor, &status) != 0 || S_ISDIR(status.st_mode)) {
    return std::nullopt;
  }
  file.id_ = id_of(status);
  file.size_ = static_cast<uint64_t>(status.st_size);
  file.regular_ = S_ISREG(status.st_mode);
  return file;
}

size_t File::read_up_to(uint64_t position, std::span<std::byte> bytes) const {
  // Nothing past the end is asked for: file systems differ on which positions they accept there.
  const uint64_t available = position < size_ ? size_ - position : 0;
  // In a 10-byte file, 4 bytes asked for at position 8 become 2. At position 12 they become 0,
  // where an unchecked subtraction would wrap round.
  const size_t count = std::min<uint64_t>(bytes.size(), available);
  return transfer("read", path_, count, [&](size_t done) {
    return ::pread(descriptor_.get(), &bytes[done], count - done,
                   static_cast<off_t>(position + done));
  });
}

void File::read_at(uint64_t position, std::span<std::byte> bytes) const {
  if (read_up_to(position, bytes) < bytes.size()) {
    fail_to("read", path_, "Unexpected end of file");
  }
}

void File::write(std::span<const std::byte> bytes) {
  write_all(path_, bytes.size(), [&](size_t done) {
    return ::write(descriptor_.get(), &bytes[done], bytes.size() - done);
  });
}

void File::write_at(uint64_t position, std::span<const std::byte> bytes) {
  write_all(path_, bytes.size(), [&](size_t done) {
    return ::pwrite(descriptor_.get(), &bytes[done], bytes.size() - done,
                    static_cast<off_t>(position + done));
  });
}

// Belongs before the first `write`: it does not move the descriptor's position, and `size_` is
// still the length at opening, so a file that was empty then is not emptied later.
void File::truncate() {
  // An empty file is left alone: ext4 starts writing a truncated file to disk when it is closed.
  if (regular_ && size_ > 0 && ::ftruncate(descriptor_.get(), 0) != 0) {
    fail_to("empty", path_, std::strerror(errno));
  }
}

void File::close() {
  // Gives up the number before closing, so that the destructor does not close it again when this
  // fails; by then the number may belong to another file.
  if (::close(descriptor_.release()) != 0) {
    fail_to("close", path_, std::strerror(errno));
  }
}

void File::discard() const {
  if (regular_) {
    // Where the path is a symbolic link, the bytes went into the file behind it.
    std::error_code ignored;
    const std::filesystem::path resolved = std::filesystem::canonical(path_, ignored);
    ::unlink(resolved.empty() ? path_.c_str() : resolved.c_str());
  }
}

File::Descriptor& File::Descriptor::operator=(Descriptor&& other) noexcept {
  // `replaced` takes the old number and closes it on return. In a self-move the number is taken
  // out first and then put back, so `replaced` holds -1 and nothing is closed.
  const Descriptor replaced(std::exchange(number_, other.release()));
  return *this;
}

File::Descriptor::~Descriptor() {
  if (number_ >= 0) {
    ::close(number_);
  }
}

std::optional<FileId> find_file_id(const char* path) {
  struct stat status {};
  // `stat` follows symbolic links, so a link and its target give the same id.
  if (::stat(path, &status) != 0) {
    return std::nullopt;
  }
  return id_of(status);
}

void make_folder(const char* path) {
  ::mkdir(path, 0777);
}

}  // namespace korvath
