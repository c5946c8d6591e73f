/*
 * Runs the tool with one path and checks how it finds the member, what it prints and what it
 * writes. A test builds an archive, often changes a row afterwards so that it no longer fits the
 * rest, and installs it. The expected lines show how far the lookup came, and the files show that
 * a failure left nothing behind. Offsets in the expectations follow from the builder's defaults,
 * where the first member lies at 0x1040. Several tests run the tool repeatedly in one folder, so
 * files from an earlier run are still there.
 */
#include <sys/stat.h>

#include <fstream>

#include "tests/tool_test.h"

namespace korvath::testing {
namespace {

namespace fs = std::filesystem;

using Extract = ToolTest;
using FileRow = ArchiveBuilder::FileRow;
constexpr uint32_t ZSTD = ArchiveBuilder::ZSTD;
constexpr uint32_t TABLE2 = ArchiveBuilder::TABLE2;

// A frame made by hand, so that its length is the same with every zstd: 1,000 times the letter z.
constexpr std::string_view FRAME{"\x28\xB5\x2F\xFD\x00\x00\x43\x1F\x00z", 10};

// add_file() stores the frame as it is and records 10 bytes for both sizes, so the plain size and
// the flag are set afterwards. Call it before adding another row, as it changes the last one.
void add_frame(ArchiveBuilder& archive, std::string_view path) {
  archive.add_file(path, FRAME);
  archive.table1.back().plain_size = 1000;
  archive.table1.back().flags = ZSTD;
}

TEST_F(Extract, ARawMemberReplacesALongerFileOfItsName) {
  ArchiveBuilder archive;
  // This member moves the wanted one to entry 1 and to 0x1044, so a lookup that always took the
  // first row would show.
  archive.add_file("other", "1234");
  archive.add_file("ui/menu.txt", "the menu");
  install(archive);
  // The older file is longer than the member, so text would be left at its end if the output were
  // not emptied first.
  write("menu.txt", "an older and longer file");

  EXPECT_EQ(
      korvath({"ui/menu.txt", "ignored"}),
      (Lines{"Korvath WIP-6 by Dornik", "Single Extract Mode", "Checking data.arc",
             "Looking for ui/menu.txt", "Seaching for file CRC32 a67fa472",
             "Non-stream file, looking in upper structs", "Found file at struct 9 entry 00000001!",
             "Absolute File Offset: 0000000000001044, File Size: 00000008", "Writing file directly",
             "File menu.txt written successfully!", "Done!"}));
  EXPECT_EQ(outputs(), (Files{{"menu.txt", "the menu"}}));
  EXPECT_EQ(read("data.arc"), archive.bytes());
}

TEST_F(Extract, AZstdMemberIsDecompressed) {
  ArchiveBuilder archive;
  add_frame(archive, "a/z.bin");
  // Both bits of 0x03000000 are set, which makes it compressed; 0x04000000 and the low 5 must be
  // ignored.
  archive.table1[0].flags = 0x07000005;  // Other bits beside the two do not count.
  install(archive);

  EXPECT_EQ(after("Found file", korvath({"a/z.bin"})),
            (Lines{"File compressed, attempting to decompress",
                   "Absolute File Offset: 0000000000001040, File Size: 0000000a",
                   "Allocating 0000000a for compressed and 000003e8 bytes for decompressed file",
                   "File z.bin decompressed and written successfully!", "Done!"}));
  EXPECT_EQ(outputs(), (Files{{"z.bin", std::string(1000, 'z')}}));
}

TEST_F(Extract, AStreamMemberIsCopiedAsItIs) {
  // struct3 grows to more than 66,000 rows of 4 bytes, which would reach into the data from the
  // default index offset.
  ArchiveBuilder archive(/*index_offset=*/MIB);
  archive.add_stream("stream:/a", "1234");
  archive.add_stream("stream:/b", FRAME);
  // The index needs all three of its bytes. Its row is the last in struct3 and holds 1, so the
  // path of the first stream leads to the data of the second.
  archive.struct2[0].struct3_index = 0x010203;
  archive.struct2[0].file_count = 1;
  archive.struct3.resize(0x010204);
  archive.struct3.back() = 1;
  install(archive);

  EXPECT_EQ(
      after("Seaching", korvath({"stream:/a"})),
      (Lines{"Stream file, looking in lower structs", "Found file at struct 2 entry 00000000!",
             "Num files seems to be 00000001, only writing the first",
             "Writing struct 4 entry 00000001",
             "Absolute File Offset: 0000000000001044, File Size: 0000000a", "Writing file directly",
             "File a written successfully!", "Done!"}));
  // The frame comes out still compressed: a stream row has no flag that could ask for
  // decompression.
  EXPECT_EQ(outputs(), (Files{{"a", std::string(FRAME)}}));
}

// The hashes are right in every case, so what fails is the table or the length. The prefix must
// match in case and have something after it, so "stream:/" and "Stream:/a" are looked up among the
// files, while their rows are among the streams. "stream:/a" is the reverse.
TEST_F(Extract, APathThatIsNotFoundGetsNoLineOfItsOwn) {
  // The length has one byte in the row, so 256 is stored as 0. The hash still matches, and the
  // path would be found if the tool cut its own length to a byte too.
  const std::string too_long(256, 'x');
  ArchiveBuilder archive;
  archive.add_file(too_long, "never found");
  archive.add_file("stream:/a", "in the wrong table");
  archive.add_stream("stream:/", "in the wrong table");
  archive.add_stream("Stream:/a", "in the wrong table");
  install(archive);

  const char* const upper = "Non-stream file, looking in upper structs";
  struct Case {
    std::string path;
    std::string hash;
    const char* table;
  };
  const std::vector<Case> cases = {
      {"", "00000000", upper},
      {"123456789", "cbf43926", upper},
      {"\xFF", "ff000000", upper},
      {"%s%n", "a2e6caa1", upper},
      {too_long, "73ee1a10", upper},
      {"stream:/", "050fc2e0", upper},
      {"Stream:/a", "ca49d15a", upper},
      {"stream:/a", "48b853f9", "Stream file, looking in lower structs"},
  };
  for (const auto& [path, hash, table] : cases) {
    EXPECT_EQ(after("Checking", korvath({path})),
              (Lines{"Looking for " + path, "Seaching for file CRC32 " + hash, table, "Done!"}));
  }
  EXPECT_EQ(outputs(), Files{});
}

TEST_F(Extract, TheFirstRowWithBothHashAndLengthWins) {
  ArchiveBuilder archive;
  archive.add_file("a", "wrong length");
  archive.add_file("a", "first");
  archive.add_file("a", "second");
  // The first row keeps the right hash but the wrong length, so it must be passed over; of the two
  // rows that fit, the earlier one is taken.
  archive.struct9[0].key.length = 2;
  install(archive);

  korvath({"a"});
  EXPECT_EQ(outputs(), (Files{{"a", "first"}}));
}

// Either separator counts, so "x/y\one" gives "one" and leading ".." parts are dropped. A path
// that ends in a separator leaves an empty name, which cannot be opened, for raw and compressed
// members alike.
TEST_F(Extract, TheOutputIsNamedAfterTheLastSeparatorOfEitherKind) {
  ArchiveBuilder archive;
  archive.add_file("x/y\\one", "1");
  archive.add_file("..\\../two", "2");
  archive.add_file("raw/", "3");
  add_frame(archive, "zstd/");
  install(archive);

  korvath({"x/y\\one"});
  korvath({"..\\../two"});
  EXPECT_EQ(after("Writing file", korvath({"raw/"})),
            (Lines{"Failed writing file! Unable to open !", "Done!"}));
  EXPECT_EQ(after("Allocating", korvath({"zstd/"})),
            (Lines{"Failed writing decompressed file! Unable to open !", "Done!"}));
  EXPECT_EQ(outputs(), (Files{{"one", "1"}, {"two", "2"}}));
}

TEST_F(Extract, EachKindOfRowLeadsToTheRightBytes) {
  ArchiveBuilder archive;
  archive.add_file("odd", "odd flags");
  // This is one of the two compression bits. It draws a warning, and the member is copied as it
  // is.
  archive.table1[0].flags = 0x01000000;
  // A link takes its base from the target's group, whatever its own path's is.
  archive.add_table1_link("link1", 0);
  // The link's stored size is 0, and that makes it a Table 1 link even with the Table 2 bit set.
  archive.table1[1].flags |= TABLE2;
  archive.struct9[1].struct6_index = 1;
  // The link's own path now leads through struct6[1] to struct7[0], whose base is 0x40. Using it
  // would read 0x40 bytes too far; the target's group has base 0.
  archive.struct6.push_back(0);
  archive.add_table2_member("unused");
  // The 0x77 in the target's flags is the number shown in the line for link2, although the link
  // itself uses index 1.
  archive.add_table2_member("shared", 0x77);
  archive.add_table2_link("link2", 1);
  archive.table1[2].flags |= ZSTD;  // Only the target row says whether it is compressed.
  install(archive);

  const std::map<std::string, std::string> first_lines = {
      {"odd", "WARNING: Unknown struct 10 flag 01000000"},
      {"link1", "File in table 1 linked to s9 entry 00000000"},
      {"link2", "File in table 2 linked to s9 entry 00000077"},
  };
  for (const auto& [path, line] : first_lines) {
    const Lines lines = after("Found file", korvath({path}));
    // A shorter answer would make lines[0] invalid, so the test stops here in that case.
    ASSERT_EQ(lines.size(), 5U) << path;
    EXPECT_EQ(lines[0], line);
  }
  EXPECT_EQ(outputs(), (Files{{"odd", "odd flags"}, {"link1", "odd flags"}, {"link2", "shared"}}));
}

// The cases follow the order of the checks: a plain size of 0 first, then sizes that differ, then
// a target in the wrong table, then a stored size of 0. The rows with two faults show which one is
// reported.
TEST_F(Extract, RowsThatDisagreeStopTheLookup) {
  const char* const table1 = "File in table 1 linked to s9 entry 00000001";
  const char* const table2 = "File in table 2 linked to s9 entry 00000000";
  struct Case {
    FileRow found;
    FileRow target;
    Lines lines;
  };
  const std::vector<Case> cases = {
      {{0, 0, 0, 1}, {0, 4, 4, 0}, {"No decmp filesize, exit"}},
      {{0, 0, 4, 1}, {0, 4, 5, TABLE2}, {table1, "ERROR: File linked size unexpected, abort"}},
      {{0, 0, 4, 1},
       {0, 4, 4, TABLE2},
       {table1, "ERROR: File linked no longer points into table 1!"}},
      {{0, 0, 4, 1}, {0, 0, 4, 0}, {table1, "ERROR: No cmp filesize, exit"}},
      {{0, 4, 4, TABLE2}, {0, 4, 5, 0}, {table2, "ERROR: File linked size unexpected, abort"}},
      {{0, 4, 4, TABLE2},
       {0, 4, 4, 0},
       {table2, "ERROR: File linked no longer points into table 2!"}},
      {{0, 4, 4, TABLE2}, {0, 0, 4, TABLE2}, {table2, "ERROR: No cmp filesize, exit"}},
  };
  // The case is copied, so that the closing line can be added to it while the list stays const.
  for (auto [found, target, lines] : cases) {
    ArchiveBuilder archive;
    archive.add_row("a", found);
    // One row serves as the target for both kinds of link. It is row 0 of Table 2, and since Table
    // 1 has one row it is also struct10 entry 1, where the path "target" at struct9 entry 1 leads.
    archive.table2 = {target};
    archive.add_path("target", 1);
    install(archive);
    lines.emplace_back("Done!");
    EXPECT_EQ(after("Found file", korvath({"a"})), lines);
  }
  EXPECT_EQ(outputs(), Files{});
}

// Nearly all the bad indices equal the number of rows in their table, the lowest value that is out
// of range, so a check that is off by one would show. Each path goes wrong at a different step,
// and "sound" must still come out at the end.
TEST_F(Extract, AnIndexOutsideItsTableStopsOnlyTheMembersThatUseIt) {
  ArchiveBuilder archive;
  archive.add_file("sound", "content");
  archive.add_table2_member("shared");
  archive.add_path("struct6", 0);
  archive.struct9.back().struct6_index = 3;
  archive.add_path("struct7", 0);
  archive.struct9.back().struct6_index = 1;
  archive.add_table2_link("table2_group", 0);
  archive.struct9.back().struct6_index = 2;
  // Entry 0 still leads to struct7[1], which "sound" needs. Entry 1 points past struct7, and entry
  // 2 to the row added next, whose own Table 2 group is out of range.
  archive.struct6 = {1, 3, 2};
  archive.struct7.push_back({0, 0x01000000});
  // Table 1 ends up with 4 rows and Table 2 has 1, so 5 is the first index past both.
  archive.add_path("struct10", 5);
  archive.add_row("link1", {0, 0, 7, 7});
  // Index 1 in Table 2 lies behind the 4 rows of Table 1, so the error names entry 5 of struct10.
  archive.add_row("link2", {0, 6, 6, TABLE2 | 1});
  archive.add_stream("stream:/struct3", "a");
  archive.add_stream("stream:/struct4", "b");
  archive.struct2[0].struct3_index = 2;
  archive.struct3[1] = 2;
  install(archive);

  const std::map<std::string, std::string> errors = {
      {"struct6", "6 entry 00000003 in data.arc, the table has 00000003"},
      {"struct7", "7 entry 00000003 in data.arc, the table has 00000003"},
      {"table2_group", "7 entry 01000000 in data.arc, the table has 00000003"},
      {"struct10", "10 entry 00000005 in data.arc, the table has 00000005"},
      {"link1", "9 entry 00000007 in data.arc, the table has 00000007"},
      {"link2", "10 entry 00000005 in data.arc, the table has 00000005"},
      {"stream:/struct3", "3 entry 00000002 in data.arc, the table has 00000002"},
      {"stream:/struct4", "4 entry 00000002 in data.arc, the table has 00000002"},
  };
  for (const auto& [path, error] : errors) {
    EXPECT_EQ(after("ERROR: No struct " + error + " entries", korvath({path})), Lines{"Done!"});
  }
  korvath({"sound"});
  EXPECT_EQ(outputs(), (Files{{"sound", "content"}}));
}

TEST_F(Extract, IndicesAndOffsetsKeepTheirFullWidthAndNeverWrap) {
  // The two enlarged tables take up several megabytes, so the index must start behind the small
  // members.
  ArchiveBuilder archive(/*index_offset=*/MIB);
  archive.struct6.resize(0x10001);
  archive.struct6.back() = 0x10000;
  archive.struct7.resize(0x10001);
  archive.struct7.back().base_offset = 4 * GIB;
  // The units alone need more than 32 bits: 0x40000001 times 4 is 0x100000004. With the group's 4
  // GiB and the data base of 0x1000 that makes 0x200001004.
  archive.add_row("far", {0x40000001, 3, 3, 0});
  archive.struct9[0].struct6_index = 0x10000;
  archive.put(8 * GIB + 0x1004, "far");
  archive.add_stream("stream:/round", "12345");
  archive.struct4[0].offset = 4 * GIB;
  archive.put(4 * GIB, "round");
  install(archive);

  EXPECT_EQ(after("Found file", korvath({"far"})).at(0),
            "Absolute File Offset: 0000000200001004, File Size: 00000003");
  korvath({"stream:/round"});
  EXPECT_EQ(outputs(), (Files{{"far", "far"}, {"round", "round"}}));

  // This base is 2^64 less 4 GiB, so adding 0x100000004 passes 64 bits. A sum that wrapped would
  // be 4, which is inside the archive, and the wrong bytes would be written.
  archive.struct7.back().base_offset = 0 - 4 * GIB;
  install(archive);
  EXPECT_EQ(
      after("Found file", korvath({"far"})),
      (Lines{"ERROR: The offset of struct 10 entry 00000000 does not fit in 64 bits", "Done!"}));
}

TEST_F(Extract, AMemberLargerThanTheCopyBufferComesOutWhole) {
  const std::string content = noise(16 * MIB + 1);
  ArchiveBuilder archive;
  archive.add_file("big", content);
  install(archive);

  korvath({"big"});
  // The comparison is made inside EXPECT_TRUE so that a failure does not print 16 MiB of noise.
  EXPECT_TRUE(read("big") == content);
}

TEST_F(Extract, AMemberWithoutAPlaceInTheArchiveLeavesAnOlderFileAlone) {
  const char* const past_the_end = "ERROR: a runs past the end of data.arc";
  // The member has 4 bytes at 0x1040 and ends the archive, so a size of 5 is one byte too many. In
  // the last row offset plus size would wrap around to 2 and look as if it were inside.
  const std::vector<std::pair<ArchiveBuilder::StreamRow, const char*>> cases = {
      {{4, 0}, "No offset or length, exit"},
      {{0, 0x1040}, "No offset or length, exit"},
      {{5, 0x1040}, past_the_end},
      {{4, 0xFFFFFFFFFFFFFFFE}, past_the_end},
  };
  write("a", "older");
  for (const auto& [row, line] : cases) {
    ArchiveBuilder archive;
    archive.add_stream("stream:/a", "1234");
    archive.struct4[0] = row;
    install(archive);
    EXPECT_EQ(after("Absolute", korvath({"stream:/a"})), (Lines{line, "Done!"}));
    EXPECT_EQ(read("a"), "older");
  }
}

TEST_F(Extract, AFailedDecompressionLeavesAnOlderFileAlone) {
  // The offset of 0x10 units leads to the frame at 0x1040. Sizes of 999 and 1001 disagree with the
  // 1,000 bytes it holds, and 9 cuts the frame short. A size of 1 GiB on either side cannot be
  // allocated under the 256 MiB limit.
  const std::vector<std::pair<FileRow, const char*>> cases = {
      {{0x10, 10, 999, ZSTD}, "Failed to decompress buffer!"},
      {{0x10, 10, 1001, ZSTD}, "Failed to decompress buffer!"},
      {{0x10, 9, 1000, ZSTD}, "Failed to decompress buffer!"},
      {{0x10, 10, GIB, ZSTD}, "Failed to allocate decmp buf!"},
      {{0x10, GIB, 1000, ZSTD}, "Failed to allocate cmp buf!"},
  };
  write("a", "older");
  for (const auto& [row, line] : cases) {
    ArchiveBuilder archive;
    add_frame(archive, "a");
    archive.table1[0] = row;
    // This stretches the archive past 2 GiB, so that a stored size of 1 GiB lies inside it and the
    // failure comes from the allocation, not from the range check.
    archive.put(2 * GIB, "end");
    install(archive);
    EXPECT_EQ(after("Allocating", korvath({"a"}, {.memory_limit = 256 * MIB})),
              (Lines{line, "Done!"}));
    EXPECT_EQ(read("a"), "older");
  }
}

TEST_F(Extract, AFailedReadWriteOrCloseIsReportedAndLeavesNoPartialFile) {
  ArchiveBuilder archive;
  archive.add_file("raw", noise(1000));
  add_frame(archive, "zstd");
  install(archive);

  // Both outputs have 1,000 bytes, so the write fails after a part of it has reached the disk.
  const Faults limited = {.file_size_limit = 500};
  EXPECT_EQ(after("Writing file", korvath({"raw"}, limited)),
            (Lines{"ERROR: Unable to write raw: File too large", "Done!"}));
  EXPECT_EQ(outputs(), Files{});
  EXPECT_EQ(after("Allocating", korvath({"zstd"}, limited)),
            (Lines{"ERROR: Unable to write zstd: File too large", "Done!"}));
  // Two headers and six tables that are not empty come first.
  EXPECT_EQ(after("Writing file", korvath({"raw"}, {.injected = "pread64:error=EIO:when=9"})),
            (Lines{"ERROR: Unable to read data.arc: Input/output error", "Done!"}));
  EXPECT_EQ(outputs(), Files{});
  // All bytes are written by then, but a failed close means they may not have been kept, so the
  // file has to go as well.
  const Faults failing_close = {.injected = "close:error=EIO", .injected_file = "raw"};
  EXPECT_EQ(after("Writing file", korvath({"raw"}, failing_close)),
            (Lines{"ERROR: Unable to close raw: Input/output error", "Done!"}));
  EXPECT_EQ(outputs(), Files{});

  // The output is reached through a link to a name that does not exist yet. The partial file
  // appears under that other name and must not stay there either.
  fs::create_symlink("behind", at("raw"));
  korvath({"raw"}, limited);
  EXPECT_EQ(outputs(), Files{});
}

// A failed output is normally removed. A pipe was there before the tool ran and belongs to someone
// else, so it must survive.
TEST_F(Extract, AFailedOutputThatIsNoRegularFileIsNotRemoved) {
  ArchiveBuilder archive;
  archive.add_file("a", "content");
  install(archive);
  ASSERT_EQ(::mkfifo(at("a").c_str(), 0600), 0);
  // Opening the pipe for reading and writing does not wait for a partner on Linux. While it is
  // held, the tool can open the pipe for writing without blocking.
  const std::fstream other_end(at("a"));

  const Faults full = {.injected = "write:error=ENOSPC", .injected_file = "a"};
  EXPECT_EQ(after("Writing file", korvath({"a"}, full)),
            (Lines{"ERROR: Unable to write a: No space left on device", "Done!"}));
  EXPECT_TRUE(fs::is_fifo(at("a")));
}

// The four names reach the two protected files directly, by a hard link and by a symbolic link, so
// comparing names is not enough. Both the raw and the compressed way of writing are tried for
// each.
TEST_F(Extract, TheArchiveAndTheCacheAreNeverTheOutput) {
  const std::vector<std::string> names = {"data.arc", "data_arc_structs", "hard", "soft"};
  ArchiveBuilder archive;
  for (const std::string& name : names) {
    archive.add_file("raw/" + name, "content");
    add_frame(archive, "zstd/" + name);
  }
  install(archive);
  // At this point the cache does not exist, so there is no file to compare with. Its name must be
  // refused even then, or a member could pose as the cache in a later run.
  korvath({"raw/data_arc_structs"});
  EXPECT_FALSE(fs::exists(at("data_arc_structs")));
  write("data_arc_structs", "the cache");
  fs::create_hard_link(at("data.arc"), at("hard"));
  fs::create_symlink("data_arc_structs", at("soft"));

  for (const std::string& name : names) {
    EXPECT_EQ(after("Writing file", korvath({"raw/" + name})),
              (Lines{"Failed writing file! Unable to open " + name + "!", "Done!"}));
    EXPECT_EQ(after("Allocating", korvath({"zstd/" + name})),
              (Lines{"Failed writing decompressed file! Unable to open " + name + "!", "Done!"}));
  }
  EXPECT_EQ(read("data.arc"), archive.bytes());
  EXPECT_EQ(read("data_arc_structs"), "the cache");
}

// Messages that cannot be printed must not keep the member from being written. One run has its
// output closed from the start, the other has it broken.
TEST_F(Extract, AClosedOrBrokenOutputDoesNotStopTheWork) {
  ArchiveBuilder archive;
  archive.add_file("a", "1");
  archive.add_file("b", "2");
  install(archive);

  korvath({"a"}, {.output = Faults::Output::Closed});
  korvath({"b"}, {.output = Faults::Output::Broken});
  EXPECT_EQ(outputs(), (Files{{"a", "1"}, {"b", "2"}}));
}

}  // namespace
}  // namespace korvath::testing
