/*
 * Runs the tool's replace command on small built archives and compares the outcome byte for byte.
 * A test mostly installs an archive, runs the command, makes the expected edits to its own builder
 * and compares the builder's bytes with data.arc. Runs within a test share one folder, where
 * data_arc_structs, the cache made by the first run, stays for the later ones. It holds the
 * members' first places and sizes, so a test that changes these in the archive must remove it,
 * unless the mismatch is what it tests. Faults such as failing calls, limits and signals show what
 * an interrupted run leaves behind.
 */
#include <csignal>

#include "tests/tool_test.h"

namespace korvath::testing {
namespace {

namespace fs = std::filesystem;

constexpr uint32_t ZSTD = ArchiveBuilder::ZSTD;
constexpr uint32_t TABLE2 = ArchiveBuilder::TABLE2;

constexpr const char* REPLACED = "Replaced file and updated size in header!";

// The message promises that a second run repairs the member;
// TheSameCommandCompletesARunThatDidNotWriteItsTable holds the tool to it.
std::string write_error(const std::string& cause) {
  return "ERROR: Unable to " + cause +
         ". The member may be damaged; running the command again repairs it.";
}

class Replace : public ToolTest {
 protected:
  // The tool reads the new content from a file in the current folder named after the last part of
  // the path: for "dir/file" that is "file", for "stream:/item" it is "item".
  Lines replace(const std::string& path, std::string_view content, const Faults& faults = {}) {
    write(fs::path(path).filename(), content);
    return korvath({"replace", path}, faults);
  }

  // The file that replace() wrote has the same name as the one extracted, so it is removed first;
  // otherwise a failed extract would hand back the replacement's own input and pass.
  std::string extract(const std::string& path) {
    const std::string name = fs::path(path).filename();
    fs::remove(at(name));
    korvath({path});
    return fs::exists(at(name)) ? read(name) : "(not extracted)";
  }

  // For an archive whose places or first sizes differ from those of the run before. With the old
  // cache left in place the tool would refuse the member or go by the old room.
  void install_without_cache(const ArchiveBuilder& archive) {
    install(archive);
    fs::remove(at("data_arc_structs"));
  }

  // Both members hold 10 bytes. The file lies at 0x1040 and the item at 0x104C, since the 10 bytes
  // are padded to 12.
  static ArchiveBuilder file_and_stream() {
    ArchiveBuilder archive;
    archive.add_file("dir/file", "0123456789");
    archive.struct4.push_back({4, 0x1040});  // So that the item's row is not the first.
    archive.add_stream("stream:/item", "0123456789");
    return archive;
  }
};

TEST_F(Replace, TheFirstRunMakesTheCacheAndChangesOnlyTheMemberAndItsSizes) {
  ArchiveBuilder archive = file_and_stream();
  install(archive);
  write("file", "new");

  EXPECT_EQ(korvath({"replace", "dir/file", "ignored"}),
            (Lines{"Korvath WIP-6 by Dornik", "Single Replace Mode", "Checking data.arc",
                   "No structs file, creating one", "Read in structs file", "Looking for dir/file",
                   "Seaching for file CRC32 870d850d", "Non-stream file, looking in upper structs",
                   "Found file at struct 9 entry 00000000!",
                   "Absolute File Offset: 0000000000001040, Max File Size: 0000000a", REPLACED,
                   "Done!"}));
  // Taken before the rows below change: the cache keeps the sizes from before the replacement, and
  // the second run must leave it so.
  const std::string cache = archive.struct4_bytes() + archive.struct10_bytes();
  archive.put(0x1040, "new");
  // The offset counts units of 4 bytes from 0x1000, so 0x10 means 0x1040. Stored and plain size
  // both drop to 3, while the old bytes "3456789" stay behind the new content.
  archive.table1[0] = {0x10, 3, 3, 0};
  EXPECT_EQ(read("data.arc"), archive.bytes());

  const Lines second_run = replace("stream:/item", "newer");
  EXPECT_EQ(after("Checking", second_run).at(0), "Read in structs file");
  EXPECT_EQ(after("Found file", second_run),
            (Lines{"Writing struct 4 entry 00000001",
                   "Absolute File Offset: 000000000000104c, Max File Size: 0000000a", REPLACED,
                   "Done!"}));
  archive.put(0x104C, "newer");
  archive.struct4[1].size = 5;
  EXPECT_EQ(read("data.arc"), archive.bytes());
  EXPECT_EQ(read("data_arc_structs"), cache);
}

TEST_F(Replace, AMemberMayGrowBackToItsFirstSizeAndNoFurther) {
  // Both offsets lie beyond 4 GiB, so one cut to 32 bits would write to or read from the wrong
  // place.
  ArchiveBuilder archive(/*index_offset=*/4 * GIB, /*data_base_offset=*/5 * GIB);
  archive.add_file("file", "0123456789");
  archive.add_stream("stream:/item", "0123456789");
  install(archive);

  for (const char* path : {"file", "stream:/item"}) {
    // After this the archive gives the member's size as 1, yet the next run still reports 0xa
    // bytes of room: the limit comes from the first size. Eleven bytes are refused and leave "1"
    // in place, ten are accepted.
    replace(path, "1");
    EXPECT_EQ(after("Absolute", replace(path, "eleven byte")),
              (Lines{"Unable to replace file, got 0000000b bytes in but only 0000000a bytes are "
                     "available!",
                     "Done!"}));
    EXPECT_EQ(extract(path), "1");
    replace(path, "ten bytes!");
    EXPECT_EQ(extract(path), "ten bytes!");
  }
}

TEST_F(Replace, AZstdMemberIsMeasuredByItsLevel19Frame) {
  // Two letters at random: matches are everywhere, so each level finds other ones.
  std::string text = noise(300'000);
  for (char& letter : text) {
    letter = letter % 2 == 0 ? 'a' : 'b';
  }
  const std::string frame = zstd_frame(text, 19);
  const auto size = static_cast<uint32_t>(frame.size());
  // If levels 18 and 19 gave the same frame, the test could not tell which one the tool uses.
  ASSERT_TRUE(frame != zstd_frame(text, 18));
  ArchiveBuilder archive;
  archive.add_zstd_file("z", noise(text.size()));
  Lines lines = {"File compressed, compressing replacement file",
                 "File compressed to " + hex(size) + " bytes",
                 "Unable to replace file, got " + hex(size) + " bytes in but only " +
                     hex(size - 1) + " bytes are available!",
                 "Done!"};

  // One byte less than the frame needs, so the refusal shows that the compressed size is measured,
  // and to the byte.
  archive.table1[0].stored_size = size - 1;
  install(archive);
  EXPECT_EQ(after("Absolute", replace("z", text)), lines);
  EXPECT_EQ(read("data.arc"), archive.bytes());

  // Now the frame fits exactly. The old member had the same plain size as the new text, so the row
  // starts with a plain size of 1; otherwise a run that forgot to update it would go unnoticed.
  archive.table1[0] = {0x10, size, 1, ZSTD};
  install_without_cache(archive);
  lines[2] = REPLACED;
  EXPECT_EQ(after("Absolute", replace("z", text)), lines);
  archive.put(0x1040, frame);
  archive.table1[0].plain_size = static_cast<uint32_t>(text.size());
  EXPECT_EQ(read("data.arc"), archive.bytes());
  EXPECT_EQ(extract("z"), text);
}

TEST_F(Replace, AReplacementThatCannotBeCompressedIsRefused) {
  ArchiveBuilder archive;
  archive.add_zstd_file("z", "content");
  install(archive);
  const auto run = [&](uint64_t size, uint64_t memory_limit) {
    write("z", "");
    fs::resize_file(at("z"), size);
    return after("File compressed, comp",
                 korvath({"replace", "z"}, {.memory_limit = memory_limit}));
  };
  // The output buffer is the input plus 1/256 of it: 134217728 + 524288 = 134742016 bytes. The
  // input alone fits in 256 MiB, both together do not. In the next case both buffers fit in 128
  // MiB, so it is the compression itself that fails.
  EXPECT_EQ(run(128 * MIB, 256 * MIB),
            (Lines{"Unable to allocate 134742016 bytes, abort", "Done!"}));
  EXPECT_EQ(run(16 * MIB, 128 * MIB), (Lines{"ERROR: Unable to compress file, exit", "Done!"}));
  EXPECT_EQ(read("data.arc"), archive.bytes());
}

// A Table 1 link has a stored size of 0, the target's plain size, and the target's path number as
// its flags. Each "left alone" row breaks one of these, and must keep its bytes.
TEST_F(Replace, Table1LinksFollowTheirTargetWhereverTheyLie) {
  ArchiveBuilder archive;
  archive.add_file("other", "12345678");
  archive.table1.push_back({});  // From here on, a path's number is not its row's.
  archive.add_file("target", "12345678");
  archive.add_table1_link("link", 1);
  // This row's flags are more than a plain path number, so it is updated only because the command
  // goes through it. The next row is its exact copy and is left alone.
  archive.add_row("unusual", {0, 0, 8, 0x10000001});
  archive.add_row("left alone: flags", {0, 0, 8, 0x10000001});
  archive.add_row("left alone: size", {0, 0, 7, 1});
  archive.add_row("left alone: no link", {0, 8, 8, 1});
  archive.add_table1_link("left alone: another target", 0);
  archive.table2 = {{0, 0, 8, 1}};
  // Rows are numbered through both tables. Table 1 has rows 0 to 8 here, so 9 is the first row of
  // Table 2.
  archive.add_path("link in table 2", 9);
  install(archive);

  EXPECT_EQ(
      after("Absolute", replace("unusual", "new")),
      (Lines{"Updated table 1 link s10 entry 00000003", "Updated table 1 link s10 entry 00000004",
             "Updated table 1 link s10 entry 00000009", REPLACED, "Done!"}));
  // The target follows the 8 bytes of "other", at 0x1040 + 8, which is 0x12 units of 4 bytes from
  // 0x1000.
  archive.put(0x1048, "new");
  archive.table1[2] = {0x12, 3, 3, 0};
  archive.table1[3].plain_size = archive.table1[4].plain_size = archive.table2[0].plain_size = 3;
  EXPECT_EQ(read("data.arc"), archive.bytes());
  EXPECT_EQ(extract("unusual"), "new");

  // This run goes by the target's own path and the cache of the first run, while the rows already
  // hold the changed size 3. The links must still be found.
  replace("target", "newer");
  EXPECT_EQ(extract("link"), "newer");
  EXPECT_EQ(extract("link in table 2"), "newer");
}

TEST_F(Replace, Table2LinksFollowTheirTargetWhereverTheyLie) {
  ArchiveBuilder archive;
  archive.add_table2_member(noise(100), ZSTD);
  archive.add_table2_member(noise(100), ZSTD | 0x04000001);
  const uint32_t stored = archive.table2[1].stored_size;
  // A Table 2 link repeats the target's stored and plain size, and its flags hold the target's row
  // within Table 2. Both members have equal sizes, so that row number alone tells links to one
  // from links to the other.
  const uint32_t key = ZSTD | TABLE2 | 1;
  archive.add_table2_link("link", 1);
  // Neither the stored size nor the flags match the key, so this row is updated only when the
  // command goes through it. The second replacement, by the target's path, does not list it.
  archive.add_row("unusual", {0, 1, 100, TABLE2 | 1});
  archive.add_row("left alone: flags", {0, stored, 100, key | 0x04000000});
  archive.add_row("left alone: stored size", {0, 1, 100, key});
  archive.add_row("left alone: plain size", {0, stored, 1, key});
  archive.add_table2_link("left alone: another target", 0);
  // Table 1 has six rows, 0 to 5, so 7 is the second row of Table 2, the target. The row pushed
  // next is number 8, a link that lies in Table 2 itself.
  archive.add_path("target", 7);
  archive.table2.push_back({0, stored, 100, key});
  install(archive);

  EXPECT_EQ(
      after("File compressed to", replace("unusual", "new")),
      (Lines{"Updated table 2 link s10 entry 00000000", "Updated table 2 link s10 entry 00000001",
             "Updated table 2 link s10 entry 00000008", REPLACED, "Done!"}));
  const std::string frame = zstd_frame("new", 19);
  // Table 2 offsets also count units of 4 bytes, but from 0x1040 here, not from 0x1000 as in Table
  // 1.
  archive.put(0x1040 + uint64_t{4} * archive.table2[1].offset_units, frame);
  for (auto* row : {&archive.table1.at(0), &archive.table1.at(1), &archive.table2.at(1),
                    &archive.table2.at(2)}) {
    row->stored_size = static_cast<uint32_t>(frame.size());
    row->plain_size = 3;
  }
  EXPECT_EQ(read("data.arc"), archive.bytes());
  EXPECT_EQ(extract("unusual"), "new");

  // A row that links to itself is the target, and gets no line as a link.
  EXPECT_EQ(after("File compressed to", replace("target", "newer")),
            (Lines{"Updated table 2 link s10 entry 00000000",
                   "Updated table 2 link s10 entry 00000008", REPLACED, "Done!"}));
  EXPECT_EQ(extract("link"), "newer");
}

TEST_F(Replace, LinksToARawTable2MemberFollowItToo) {
  ArchiveBuilder archive;
  archive.add_table2_member("12345678");
  archive.add_table2_link("one", 0);
  archive.add_table2_link("other", 0);
  install(archive);

  replace("one", "new");
  EXPECT_EQ(extract("other"), "new");
}

// No archive is installed, so a tool that looked for data.arc first would report it missing
// instead of the fault in the input.
TEST_F(Replace, AnUnusableInputEndsTheRunBeforeTheArchiveIsOpened) {
  const auto run = [&](const char* path, const Faults& faults = {}) {
    return after("Single Replace Mode", korvath({"replace", path}, faults));
  };
  // Both kinds of slash part the path, so the file looked for is "in".
  EXPECT_EQ(run("a/b\\in"), Lines{"ERROR: Unable to open \"in\" to replace!"});
  fs::create_directory(at("folder"));
  EXPECT_EQ(run("folder"), Lines{"ERROR: Unable to open \"folder\" to replace!"});
  write("in", "");
  EXPECT_EQ(run("in"), Lines{"ERROR: \"in\" appears to be empty, abort"});
  fs::resize_file(at("in"), 1);
  // The file has a size of 1, but the read reports its end at once, as if it had been cut after
  // its size was taken.
  EXPECT_EQ(run("in", {.injected = "pread64:retval=0", .injected_file = "in"}),
            Lines{"ERROR: Unable to read in: Unexpected end of file"});
  // 2 GiB - 1 is the largest size allowed, so this run gets as far as the allocation and fails
  // there. One byte more is refused for its size, without a memory limit.
  fs::resize_file(at("in"), 2 * GIB - 1);
  EXPECT_EQ(run("in", {.memory_limit = 256 * MIB}),
            Lines{"ERROR: unable to allocate 2147483647 bytes!"});
  fs::resize_file(at("in"), 2 * GIB);
  EXPECT_EQ(run("in"), Lines{"ERROR: \"in\" is too large, a replacement must be under 2 GiB"});
}

TEST_F(Replace, AnUnusableCacheEndsTheRunAndStaysAsItIs) {
  const ArchiveBuilder archive = file_and_stream();
  install(archive);
  const auto run = [&](const Faults& faults = {}) {
    return after("Checking data.arc", replace("dir/file", "new", faults));
  };
  const auto on_cache = [](const char* injected) {
    return Faults{.injected = injected, .injected_file = "data_arc_structs"};
  };
  const char* const creating = "No structs file, creating one";
  const char* const wrong_size = "Structs file size unexpected, abort";

  // The right size is 48 bytes: two struct 4 rows and one struct 10 row of 16 bytes each. The
  // limit stops the write one byte short, and the next run refuses the stump instead of making the
  // cache anew.
  EXPECT_EQ(run({.file_size_limit = 47}), (Lines{creating, wrong_size}));
  EXPECT_EQ(run(), Lines{wrong_size});
  EXPECT_EQ(fs::file_size(at("data_arc_structs")), 47U);
  write("data_arc_structs", noise(49));
  EXPECT_EQ(run(), Lines{wrong_size});

  write("data_arc_structs", noise(48));
  // Only the first open is made to fail, so the tool takes the cache for missing and tries to
  // create it. That must fail on the file already there, whose 48 bytes are checked below.
  EXPECT_EQ(run(on_cache("openat:error=EACCES:when=1")),
            (Lines{creating, "Unable to open structs file for writing!"}));
  EXPECT_EQ(run(on_cache("pread64:error=EIO:when=2")),
            Lines{"ERROR: Unable to read data_arc_structs: Input/output error"});
  EXPECT_EQ(read("data_arc_structs"), noise(48));

  fs::remove(at("data_arc_structs"));
  // With the cache gone, the first open finds nothing, the second creates it, and the third, to
  // read it back, is the one that fails.
  EXPECT_EQ(run(on_cache("openat:error=EACCES:when=3")),
            (Lines{creating, "Still no structs file, abort"}));
  EXPECT_EQ(read("data.arc"), archive.bytes());
}

TEST_F(Replace, AnArchiveThatCannotBeWrittenEndsTheRun) {
  install(file_and_stream());
  EXPECT_EQ(after("Read in", replace("dir/file", "new", {.injected = "openat:error=EROFS:when=2"})),
            Lines{"Unable to open data.arc for writing!"});
}

TEST_F(Replace, AMemberThatHasMovedSinceTheCacheWasMadeIsRefused) {
  install(file_and_stream());
  // The path is not in the archive, so this run changes no member and serves only to leave a cache
  // of the unmoved archive.
  replace("no such path", "makes the cache");

  const std::vector<std::pair<const char*, void (*)(ArchiveBuilder&)>> cases = {
      {"dir/file", [](ArchiveBuilder& archive) { archive.table1[0].offset_units += 1; }},
      {"dir/file", [](ArchiveBuilder& archive) { archive.table1[0].flags = ZSTD; }},
      {"stream:/item", [](ArchiveBuilder& archive) { archive.struct4[1].offset += 4 * GIB; }},
  };
  for (const auto& [path, move] : cases) {
    ArchiveBuilder archive = file_and_stream();
    move(archive);
    install(archive);
    EXPECT_EQ(after("ERROR: Read in structs file does not match with data.arc structs, abort",
                    replace(path, "new")),
              Lines{"Done!"});
    EXPECT_EQ(read("data.arc"), archive.bytes());
  }
}

TEST_F(Replace, TheHeaderTheIndexAndTheEndOfTheFileAreOutOfBounds) {
  ArchiveBuilder archive = file_and_stream();
  const uint64_t index_end = 0x100 + archive.index_bytes().size();
  const uint64_t file_end = archive.bytes().size();
  const std::string overlaps =
      "ERROR: The replacement would overwrite the header or index of data.arc, abort";
  const std::string outside = "ERROR: The replacement would run past the end of data.arc, abort";
  // The replacement is 3 bytes long. The header ends at 56 and the index starts at 0x100, so a
  // write at 0x100 - 3 just fits between them and one at 0x100 - 2 touches the index. At file_end
  // - 3 it fills the last bytes, and one byte later it runs out. With the largest offset, adding 3
  // wraps round to 2 in 64 bits, which must not pass for a place inside the file.
  const std::map<uint64_t, std::string> cases = {
      {0, overlaps},           {55, overlaps},
      {56, REPLACED},          {0x100 - 3, REPLACED},
      {0x100 - 2, overlaps},   {index_end - 1, overlaps},
      {index_end, REPLACED},   {file_end - 3, REPLACED},
      {file_end - 2, outside}, {0xFFFFFFFFFFFFFFFF, outside},
  };
  for (const auto& [offset, line] : cases) {
    archive.struct4[1].offset = offset;
    install_without_cache(archive);
    EXPECT_EQ(after("Absolute", replace("stream:/item", "new")), (Lines{line, "Done!"})) << offset;
    EXPECT_EQ(read("data.arc") == archive.bytes(), line != REPLACED) << offset;
  }
}

TEST_F(Replace, AfterAFailedMemberWriteTheTableIsNotWritten) {
  ArchiveBuilder archive = file_and_stream();
  install(archive);

  // The limit allows two of the three bytes from 0x1040 on. The archive must then hold "ne" and
  // the old sizes, because the table is written only after the whole member.
  EXPECT_EQ(after("Absolute", replace("dir/file", "new", {.file_size_limit = 0x1042})),
            (Lines{write_error("write data.arc: File too large"), "Done!"}));
  archive.put(0x1040, "ne");
  EXPECT_EQ(read("data.arc"), archive.bytes());

  EXPECT_EQ(after("Absolute", replace("dir/file", "new", {.injected = "close:error=EIO:when=2"})),
            (Lines{write_error("close data.arc: Input/output error"), "Done!"}));
}

TEST_F(Replace, TheSameCommandCompletesARunThatDidNotWriteItsTable) {
  // Puts the index behind the member, so a limit on the file's size can let the member through and
  // still stop the table.
  ArchiveBuilder archive(/*index_offset=*/0x2000);
  archive.add_file("target", "12345678");
  archive.add_table1_link("link", 0);
  // The link's row is the last 16 bytes of the file, with the target's row in the 16 before it.
  const uint64_t link_row = archive.bytes().size() - 16;

  const Lines failed = {write_error("write data.arc: File too large"), "Done!"};
  const std::vector<std::pair<Faults, Lines>> cases = {
      {{.injected = "pwrite64:error=EIO:signal=KILL:when=2", .killed_by = SIGKILL}, {}},
      {{.file_size_limit = link_row - 16}, failed},  // Nothing of the table is written.
      {{.file_size_limit = link_row}, failed},       // The target's row is, but not the link's.
  };
  for (const auto& [faults, lines] : cases) {
    install_without_cache(archive);
    EXPECT_EQ(after("Updated", replace("link", "new", faults)), lines);
    // Goes by the cache the failed run left. In the last case the target's row already has the new
    // size and the link's row still the old one, and the same command must bring both in line.
    EXPECT_EQ(after("Updated", replace("link", "new")), (Lines{REPLACED, "Done!"}));
    EXPECT_EQ(extract("link"), "new");
    EXPECT_EQ(extract("target"), "new");
  }
}

TEST_F(Replace, ASignalWaitsUntilTheReplacementIsCompleteOrItsFailureIsReported) {
  ArchiveBuilder archive;
  archive.add_file("target", "12345678");
  archive.add_table1_link("link", 0);
  ArchiveBuilder replaced = archive;
  replaced.put(0x1040, "new");
  replaced.table1[0] = {0x10, 3, 3, 0};
  replaced.table1[1].plain_size = 3;

  for (const int number : {SIGHUP, SIGINT, SIGTERM}) {
    // Kept in a variable of its own, because Faults gets only a pointer to the text.
    const std::string injected = "pwrite64:when=1:signal=" + std::to_string(number);
    SCOPED_TRACE(injected);
    install(archive);
    // The signal arrives with the first write, the member's. The table is still written and the
    // success line printed before the signal ends the process, which is why "Done!" is missing.
    EXPECT_EQ(after("Absolute",
                    replace("link", "new", {.injected = injected.c_str(), .killed_by = number})),
              (Lines{"Updated table 1 link s10 entry 00000001", REPLACED}));
    EXPECT_EQ(read("data.arc"), replaced.bytes());
  }

  // Here the signal comes with a write that fails. The error must still be reported before the
  // process ends by the signal.
  const Faults failing = {.injected = "pwrite64:error=EIO:signal=INT:when=2", .killed_by = SIGINT};
  EXPECT_EQ(after("Updated", replace("link", "newer", failing)),
            Lines{write_error("write data.arc: Input/output error")});
}

TEST_F(Replace, ASignalWaitsUntilTheCacheIsWholeAndNoLonger) {
  const ArchiveBuilder archive = file_and_stream();
  install(archive);

  const Faults faults = {.injected = "write:signal=INT:when=1",
                         .injected_file = "data_arc_structs",
                         .killed_by = SIGINT};
  // The signal arrives during the cache's first write. The cache is still completed, but the run
  // ends before it is read back, so the archive stays untouched.
  EXPECT_EQ(after("Checking", replace("dir/file", "new", faults)),
            Lines{"No structs file, creating one"});
  EXPECT_EQ(read("data_arc_structs"), archive.struct4_bytes() + archive.struct10_bytes());
  EXPECT_EQ(read("data.arc"), archive.bytes());
}

TEST_F(Replace, WithStandardOutputClosedNoMessageLandsInTheArchiveOrTheCache) {
  ArchiveBuilder archive = file_and_stream();
  install(archive);

  // With descriptor 1 closed, the next file opened would get that number, and messages would be
  // written into it. The content is as long as the old one, so only the member's ten bytes may
  // differ and no size changes.
  replace("dir/file", "ten bytes!", {.output = Faults::Output::Closed});
  archive.put(0x1040, "ten bytes!");
  EXPECT_EQ(read("data.arc"), archive.bytes());
  EXPECT_EQ(read("data_arc_structs"), archive.struct4_bytes() + archive.struct10_bytes());
}

}  // namespace
}  // namespace korvath::testing
