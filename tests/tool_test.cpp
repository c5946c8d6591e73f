#include "tests/tool_test.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <csignal>
#include <cstdlib>
#include <sstream>

namespace korvath::testing {
namespace {

#ifdef __SANITIZE_ADDRESS__
constexpr bool SANITIZED = true;
#else
constexpr bool SANITIZED = false;
#endif

constexpr unsigned SECONDS_PER_RUN = 60;

void set_limit(int resource, uint64_t value) {
  const rlimit limit = {value, value};
  ::setrlimit(resource, &limit);
}

void limit_memory(uint64_t bytes) {
  if (SANITIZED) {
    // AddressSanitizer cannot start in a small address space, but can refuse large blocks.
    const std::string options =
        "allocator_may_return_null=1:max_allocation_size_mb=" + std::to_string(bytes / 2 / MIB);
    ::setenv("ASAN_OPTIONS", options.c_str(), 1);
  } else {
    set_limit(RLIMIT_AS, bytes);
  }
}

[[noreturn]] void become_tool(const std::vector<std::string>& arguments, const Faults& faults) {
  std::vector<std::string> command = {KORVATH_EXECUTABLE};
  command.insert(command.end(), arguments.begin(), arguments.end());
  if (faults.injected != nullptr) {
    // strace knows the file by the name it is opened under, and by its full path once it is open.
    command.insert(command.begin(),
                   {"strace", "--quiet=all", "--output=/dev/null", "-P", faults.injected_file, "-P",
                    std::filesystem::absolute(faults.injected_file),
                    std::string("--inject=") + faults.injected});
    ::setenv("ASAN_OPTIONS", "detect_leaks=0", 1);  // The leak check cannot run under a tracer.
  }
  if (faults.output == Faults::Output::Closed) {
    ::close(STDOUT_FILENO);
  }
  if (faults.file_size_limit) {
    set_limit(RLIMIT_FSIZE, *faults.file_size_limit);
  }

  std::vector<char*> argv(command.size() + 1);
  std::transform(command.begin(), command.end(), argv.begin(), [](auto& s) { return s.data(); });
  if (faults.memory_limit) {
    limit_memory(*faults.memory_limit);
  }
  // Whatever started the tests may ignore these, and the tool would inherit that.
  for (const int number : {SIGHUP, SIGINT, SIGTERM, SIGPIPE, SIGXFSZ}) {
    std::signal(number, SIG_DFL);
  }
  ::alarm(SECONDS_PER_RUN);
  ::execvp(argv[0], argv.data());
  ::_exit(127);
}

Lines read_lines(int descriptor) {
  std::string text;
  std::array<char, 4096> chunk{};
  for (ssize_t count = 0; (count = ::read(descriptor, chunk.data(), chunk.size())) > 0;) {
    text.append(chunk.data(), static_cast<size_t>(count));
  }
  EXPECT_TRUE(text.empty() || text.ends_with('\n')) << text;

  Lines lines;
  std::istringstream stream(text);
  for (std::string line; std::getline(stream, line);) {
    lines.push_back(line);
  }
  return lines;
}

}  // namespace

Lines after(std::string_view start, const Lines& lines) {
  const auto line = std::find_if(lines.rbegin(), lines.rend(),
                                 [&](const std::string& text) { return text.starts_with(start); });
  EXPECT_TRUE(line != lines.rend()) << "no line begins with: " << start;
  return {line.base(), lines.end()};
}

Lines ToolTest::korvath(const std::vector<std::string>& arguments, const Faults& faults) const {
  const ScratchFolder log;
  const std::filesystem::path errors = log.path() / "errors";
  std::array<int, 2> pipe{};
  EXPECT_EQ(::pipe2(pipe.data(), O_CLOEXEC), 0);
  const auto [reading, writing] = pipe;
  const bool broken = faults.output == Faults::Output::Broken;
  if (broken) {
    ::close(reading);
  }

  const pid_t child = ::fork();
  if (child == 0) {
    ::dup2(writing, STDOUT_FILENO);
    ::dup2(::open(errors.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600), STDERR_FILENO);
    std::filesystem::current_path(folder_.path());
    become_tool(arguments, faults);
  }
  ::close(writing);
  Lines lines;
  if (!broken) {
    lines = read_lines(reading);
    ::close(reading);
  }

  int status = -1;
  ::waitpid(child, &status, 0);
  EXPECT_EQ(status, faults.killed_by) << read_file(errors);
  if (!SANITIZED) {  // A sanitizer warns there of each allocation that it refuses.
    EXPECT_EQ(read_file(errors), "");
  }
  return lines;
}

Files ToolTest::outputs() const {
  Files files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder_.path())) {
    const std::string name = entry.path().lexically_relative(folder_.path());
    if (entry.is_regular_file() && !entry.is_symlink() && name != "data.arc" &&
        name != "data_arc_structs") {
      files[name] = read_file(entry.path());
    }
  }
  return files;
}

}  // namespace korvath::testing
