#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tests/archive_builder.h"
#include "tests/scratch_folder.h"

namespace korvath::testing {

using Lines = std::vector<std::string>;
using Files = std::map<std::string, std::string>;

// The faults that a run meets.
struct Faults {
  enum class Output { Working, Closed, Broken };

  Output output = Output::Working;
  std::optional<uint64_t> file_size_limit = std::nullopt;
  std::optional<uint64_t> memory_limit = std::nullopt;

  // A system call that fails, in strace's words ("close:error=EIO"), and the file it fails on.
  const char* injected = nullptr;
  const char* injected_file = "data.arc";
  int killed_by = 0;  // the injected signal that must end the run
};

// The lines after the last one that begins with `start`.
Lines after(std::string_view start, const Lines& lines);

// Runs the real executable in a folder of its own.
class ToolTest : public ::testing::Test {
 protected:
  // Gives the lines printed. Expects silence on standard error and, unless killed, exit status 0.
  Lines korvath(const std::vector<std::string>& arguments, const Faults& faults = {}) const;

  std::filesystem::path at(const std::string& name) const { return folder_.path() / name; }
  std::string read(const std::string& name) const { return read_file(at(name)); }
  void write(const std::string& name, std::string_view bytes) const { write_file(at(name), bytes); }
  void install(const ArchiveBuilder& archive) const { archive.write(at("data.arc")); }

  // Every regular file in or below the folder, but for the archive and its cache.
  Files outputs() const;

 private:
  ScratchFolder folder_;
};

}  // namespace korvath::testing
