// Runs the three jobs on whatever libFuzzer offers as an archive.

#include <cstdint>
#include <filesystem>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/modes.h"
#include "tests/archive_builder.h"
#include "tests/fuzz_paths.h"
#include "tests/scratch_folder.h"

namespace korvath::testing {
namespace {

namespace fs = std::filesystem;

void require(bool holds, const char* promise) {
  if (!holds) {
    throw std::logic_error(promise);
  }
}

void run_tool(std::vector<const char*> arguments) {
  arguments.insert(arguments.begin(), "korvath");
  run(arguments);
}

void run_jobs(const std::string& archive, const char* path) {
  write_file("data.arc", archive);
  run_tool({});
  require(read_file("data.arc") == archive, "an export leaves the archive as it is");
  run_tool({path});
  require(read_file("data.arc") == archive, "an extract leaves the archive as it is");

  const fs::path name = fs::path(path).filename();
  const std::string content = "new content";
  write_file(name, content);
  run_tool({"replace", path});
  const std::string replaced = read_file("data.arc");
  require(replaced.size() == archive.size(), "a replacement keeps the archive's length");
  if (replaced != archive) {
    fs::remove(name);
    run_tool({path});
    require(read_file(name) == content, "a replaced member extracts as its new content");
  }
}

}  // namespace

// A mutated size asks for up to 4 GiB: refusing it is quick, and tries the tool's answer to that.
// Keeping the shadow of each run's copy buffer mapped doubles the runs per second.
extern "C" const char* __asan_default_options() {  // NOLINT(bugprone-reserved-identifier)
  return "allocator_may_return_null=1:max_allocation_size_mb=64:"
         "clear_shadow_mmap_threshold=1000000000";
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const fs::path start = fs::current_path();
  // The tool gets a folder inside the scratch folder, so that a file written beside it shows.
  const ScratchFolder scratch;
  fs::create_directory(scratch.path() / "tool");
  fs::current_path(scratch.path() / "tool");
  run_jobs({data, data + size}, FUZZ_PATHS[size == 0 ? 0 : data[0] % FUZZ_PATHS.size()]);
  fs::current_path(start);
  require(std::distance(fs::directory_iterator(scratch.path()), {}) == 1,
          "nothing is written outside the tool's folder");
  return 0;
}

}  // namespace korvath::testing
