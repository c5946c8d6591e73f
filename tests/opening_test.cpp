// The command line, the headers and the index: all that comes before the work.

#include "tests/tool_test.h"

namespace korvath::testing {
namespace {

using Opening = ToolTest;

ArchiveBuilder one_file() {
  ArchiveBuilder archive;
  archive.add_file("a.bin", "content");
  return archive;
}

// The mode is printed before data.arc is looked for, so these runs need no archive. The second
// line of output names the mode.
TEST_F(Opening, OnlyTheExactKeywordMeansReplace) {
  EXPECT_EQ(korvath({"replace"}), (Lines{"Korvath WIP-6 by Dornik", "Single Replace Mode",
                                         "ERROR: No filename given to replace!"}));
  for (const char* argument : {"Replace", "replace ", "replac", ""}) {
    EXPECT_EQ(korvath({argument, "a.bin"}).at(1), "Single Extract Mode") << argument;
  }
}

TEST_F(Opening, AMissingArchiveOrAFolderInItsPlaceEndsTheRun) {
  const Lines expected = {"Korvath WIP-6 by Dornik", "Single Extract Mode",
                          "No data.arc in current directory!"};
  EXPECT_EQ(korvath({"a.bin"}), expected);
  std::filesystem::create_directory(at("data.arc"));
  EXPECT_EQ(korvath({"a.bin"}), expected);
}

TEST_F(Opening, ADamagedHeaderEndsTheRunWithoutDone) {
  struct Case {
    uint64_t position;
    std::string bytes;
    const char* line;
  };
  // Each case overwrites one field of a good archive. The value 4 GiB + 56 has 56 in its low 32
  // bits, so a check cut to 32 bits would miss it. At 0x20 the message changes between the largest
  // positive signed 64-bit number and the next one up.
  const std::vector<Case> cases = {
      {0x08, little_endian(57, 8), "data.arc header 1 incorrect!"},
      {0x08, little_endian(4 * GIB + 56, 8), "data.arc header 1 incorrect!"},
      {0x20, little_endian(0, 8), "data.arc header 1 incorrect!"},
      {0x20, little_endian(4 * GIB, 8), "data.arc header 2 size missing!"},
      {0x20, little_endian(0x7FFFFFFFFFFFFFFF, 8), "data.arc header 2 size missing!"},
      {0x20, little_endian(0x8000000000000000, 8), "data.arc seems to be too small!"},
      {0x20, little_endian(0xFFFFFFFFFFFFFFFF, 8), "data.arc seems to be too small!"},
      {0x100, little_endian(0, 4), "data.arc header 2 size missing!"},
      // Counts whose byte size, or whose sum with a second count, is 0 in 32 bits.
      {0x140, little_endian(0x10000000, 4), "data.arc seems to be too small!"},
      {0x108, little_endian(0xFFFFFFFF, 4), "data.arc seems to be too small!"},
      {0x124, little_endian(0xFFFFFFFF, 4), "data.arc seems to be too small!"},
  };
  for (const auto& [position, bytes, line] : cases) {
    ArchiveBuilder archive = one_file();
    archive.put(position, bytes);
    install(archive);
    // The comparison takes in all output after the matched line, so a "Done!" behind the error
    // would fail it.
    EXPECT_EQ(after("Checking data.arc", korvath({"a.bin"})), Lines{line}) << position;
  }
}

TEST_F(Opening, AFileCutAnywhereBeforeTheEndOfItsTablesIsRefused) {
  const ArchiveBuilder archive = one_file();
  // The cuts leave nothing, two bytes of the header field at 0x20, four bytes of the index at
  // 0x100, and an index that lacks just its last byte.
  const std::map<size_t, std::string> cases = {
      {0, "data.arc header 1 incorrect!"},
      {0x22, "data.arc header 2 size missing!"},
      {0x104, "data.arc seems to be too small!"},
      {0x100 + archive.index_bytes().size() - 1, "data.arc seems to be too small!"},
  };
  for (const auto& [length, line] : cases) {
    write("data.arc", archive.bytes().substr(0, length));
    EXPECT_EQ(after("Checking data.arc", korvath({"a.bin"})), Lines{line}) << length;
  }
}

TEST_F(Opening, TheCountsAlonePlaceTheTablesEvenBeyond4GiB) {
  // The index's first field may hold any of these values without moving the tables; only 0 is
  // refused, as the damaged header cases show. With the index at 4 GiB, an offset kept in 32 bits
  // would read the start of the file instead.
  for (const uint32_t index_size : {1U, 0xFFFFFFFFU}) {
    ArchiveBuilder archive(4 * GIB);
    archive.add_file("a.bin", "content");
    archive.put(4 * GIB, little_endian(index_size, 4));
    install(archive);
    EXPECT_EQ(after("Writing file directly", korvath({"a.bin"})),
              (Lines{"File a.bin written successfully!", "Done!"}));
  }
}

TEST_F(Opening, ATableThatCannotBeHeldOrReadEndsTheRunWithAnError) {
  const auto run_with = [&](uint32_t struct4_count, const Faults& faults) {
    ArchiveBuilder archive = one_file();
    archive.put(0x140, little_endian(struct4_count, 4));
    // Stretches the file past 5 GiB, so that a table of about 4 GiB lies within it and is not
    // refused as running past the end.
    archive.put(5 * GIB, "end");
    install(archive);
    return after("Checking data.arc", korvath({"a.bin"}, faults));
  };
  // A row takes 16 bytes, so 0x10000000 rows are exactly 4 GiB and are refused by size. One row
  // fewer makes 4294967280 bytes, which passes that check and then fails to allocate under the 256
  // MiB limit.
  EXPECT_EQ(run_with(0x10000000, {}),
            Lines{"ERROR: The struct 4 table of data.arc takes 4 GiB or more"});
  EXPECT_EQ(run_with(0x0FFFFFFF, {.memory_limit = 256 * MIB}),
            Lines{"ERROR: Unable to allocate 4294967280 bytes for data.arc: "
                  "Cannot allocate memory"});
  EXPECT_EQ(run_with(0, {.injected = "pread64:error=EIO:when=4"}),
            Lines{"ERROR: Unable to read data.arc: Input/output error"});
}

}  // namespace
}  // namespace korvath::testing
