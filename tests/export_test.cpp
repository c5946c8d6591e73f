/*
 * Runs the tool without a path, which exports the streams, and checks both its lines and the files
 * it leaves. A test builds an archive from whole items, damages rows or bytes where needed, and
 * installs it. Most tests then go through export_afresh(), which clears the output folders, so one
 * test can run many archives in turn. The order of the items matters, because messages give an
 * item's index while videos are numbered by a count of their own.
 */
#include "tests/stream_items.h"
#include "tests/tool_test.h"

namespace korvath::testing {
namespace {

namespace fs = std::filesystem;

class Export : public ToolTest {
 protected:
  // The last item ends where the archive does.
  static ArchiveBuilder archive_of(const std::vector<std::string>& items) {
    ArchiveBuilder archive;
    for (const std::string& item : items) {
      // The items can share one path, since the export goes by the rows of struct4.
      archive.add_stream("stream:/item", item);
    }
    return archive;
  }

  // Exports into empty folders, and gives the lines about the items.
  Lines export_afresh(const ArchiveBuilder& archive) {
    fs::remove_all(at("lopus"));
    fs::remove_all(at("webm"));
    install(archive);
    Lines lines = after("Extracting all", korvath({}));
    // Exactly one closing line must be there; it is taken out so that a test lists just the lines
    // about its items.
    EXPECT_EQ(std::erase(lines, "Done!"), 1U);
    return lines;
  }
};

// The bytes are replaced one for one, so later offsets stay valid as long as the text fits inside
// the item.
std::string overwritten(std::string bytes, size_t offset, std::string_view text) {
  return bytes.replace(offset, text.size(), text);
}

// The label at byte 8 decides before the mark at byte 31: a video relabelled "BANKTOC " vanishes,
// while "BANKTOC!" is no label and stays a video. That one is item 4 but gets number 0001, as the
// second video. The mark is case-sensitive, so "WEBM" makes item 5 unknown. The later container's
// track b replaces the earlier, longer one.
TEST_F(Export, WritesEveryTrackAndVideoAndReportsTheRest) {
  const ArchiveBuilder archive = archive_of({
      video("first"),
      audio_container({{"a", "OPUS a"}, {"b", "OPUS an earlier b"}}),
      bank_toc(),
      overwritten(video(""), 8, "BANKTOC "),
      overwritten(video("second"), 8, "BANKTOC!"),
      overwritten(video(""), 31, "WEBM"),
      audio_container({{"b", "OPUS b"}}, {{"NMOF"}, {"ADOF"}, {"TNNM"}, {"PACK"}}),
      audio_container({}),
  });
  install(archive);

  EXPECT_EQ(korvath({}),
            (Lines{"Korvath WIP-6 by Dornik", "Extracting lopus/webm Files", "Checking data.arc",
                   "Extracting all stream:// files into .lopus/.webm files, this may take a while",
                   "Unkown file type at file 5", "Done!"}));
  EXPECT_EQ(outputs(), (Files{{"lopus/a.lopus", "OPUS a"},
                              {"lopus/b.lopus", "OPUS b"},
                              {"webm/0000.webm", video("first")},
                              {"webm/0001.webm", overwritten(video("second"), 8, "BANKTOC!")}}));
  EXPECT_EQ(read("data.arc"), archive.bytes());
}

// With a recorded size of 0 the video comes out empty, yet the track is whole, because a container
// is read by its own offsets.
TEST_F(Export, AnItemsSizeBoundsOnlyTheCopyOfAVideo) {
  ArchiveBuilder archive = archive_of({video("cut"), audio_container({{"a", "OPUS a"}})});
  archive.struct4[0].size = 0;
  archive.struct4[1].size = 0;

  EXPECT_EQ(export_afresh(archive), Lines{});
  EXPECT_EQ(outputs(), (Files{{"lopus/a.lopus", "OPUS a"}, {"webm/0000.webm", ""}}));
}

TEST_F(Export, RowsAndVideosAreCountedPast16Bits) {
  // More than 65,000 rows of 16 bytes would run from the default index offset into the data, so
  // the index goes behind it.
  ArchiveBuilder archive(/*index_offset=*/MIB);
  archive.add_stream("stream:/v", video(""));
  const ArchiveBuilder::StreamRow whole = archive.struct4[0];
  // Their bytes are those of a video, but the size reaches past the end. They fail as numbers 0000
  // to fffe, which leaves ffff and 10000 for the two whole videos at rows 65535 and 65536.
  archive.struct4.assign(0xFFFF, {0xFFFFFFFF, whole.offset});  // These only use up numbers.
  archive.struct4.insert(archive.struct4.end(), {whole, whole, {0, 0}});

  EXPECT_EQ(export_afresh(archive).back(), "Unkown file type at file 65537");
  EXPECT_EQ(outputs(), (Files{{"webm/ffff.webm", video("")}, {"webm/10000.webm", video("")}}));
}

TEST_F(Export, AnItemCutOffByTheEndIsNeverTakenForAnEarlierOne) {
  // Cut to 34 bytes, the second video lacks the last byte of its mark, which takes up bytes 31 to
  // 34.
  ArchiveBuilder archive = archive_of({video("whole"), video("").substr(0, 34)});
  const uint64_t first = archive.struct4[0].offset;
  archive.put(0, "webm");  // Where the mark would be if an offset wrapped around.
  // Row 2 starts past the end. Row 3 plus 31 would wrap to 0, where the mark was put. Row 4 is a
  // video with too large a size, so it fails and uses up number 0001. Row 5 repeats the first
  // video and becomes 0002.
  archive.struct4.insert(archive.struct4.end(),
                         {{4, MIB}, {4, 0 - uint64_t{31}}, {MIB, first}, archive.struct4[0]});

  EXPECT_EQ(export_afresh(archive),
            (Lines{"Unkown file type at file 1", "Unkown file type at file 2",
                   "Unkown file type at file 3",
                   "ERROR: The end of data.arc cuts off the video at file 4"}));
  EXPECT_EQ(outputs(),
            (Files{{"webm/0000.webm", video("whole")}, {"webm/0002.webm", video("whole")}}));
}

// Sixteen tracks are refused, fifteen are written. The count is read as signed for the message, so
// four bytes of 0xFF show as -1, and that container is refused as well.
TEST_F(Export, FifteenTracksAreTheLimitAndLongerTablesAreSkipped) {
  std::vector<Track> tracks;
  Files files;
  for (char name = 'a'; tracks.size() < 15; ++name) {
    tracks.push_back({{name}, std::string("OPUS ") + name});
    files["lopus/" + tracks.back().name + ".lopus"] = tracks.back().data;
  }
  const std::string fifteen =
      audio_container(tracks, {{"NMOF", 1001}, {"ADOF", 1001}, {"TNNM"}, {"PACK"}});

  EXPECT_EQ(export_afresh(archive_of({audio_container(std::vector(16, Track{"x", "OPUS"})),
                                      overwritten(fifteen, 20, "\xFF\xFF\xFF\xFF"), fifteen})),
            (Lines{"Too many tracks in pack (16)", "Too many tracks in pack (-1)"}));
  EXPECT_EQ(outputs(), files);
}

// Each case breaks the order at a different section. The video behind the container shows that the
// export goes on, and that a refused container takes no video number.
TEST_F(Export, AContainerWithSectionsOutOfOrderIsPassedOver) {
  const std::vector<std::pair<std::vector<Section>, const char*>> cases = {
      {{{"TNID"}, {"TNID"}}, "Expected NMOF, unexpected label TNID"},
      {{{"NMOF"}, {{'A', 'D', '\0', 'F'}}}, "Expected ADOF, unexpected label AD"},
      {{{"NMOF"}, {"ADOF"}, {"JUNK"}}, "Expected TNNM, unexpected label JUNK"},
      {{{"NMOF"}, {"ADOF"}, {"TNNM"}, {"JUNK"}, {"JUNK"}}, "Expected PACK, unexpected label JUNK"},
  };
  for (const auto& [sections, line] : cases) {
    EXPECT_EQ(export_afresh(archive_of({audio_container({{"a", "OPUS"}}, sections), video("")})),
              Lines{line});
    EXPECT_EQ(outputs(), (Files{{"webm/0000.webm", video("")}}));
  }
}

TEST_F(Export, AContainerCutAtAnyByteGetsOneErrorAndNoFile) {
  const std::string whole = audio_container({{"name", "OPUS data"}});
  // Below 16 bytes the label at byte 8 is itself cut, and the item would be unknown instead of a
  // container.
  for (size_t length = 16; length < whole.size(); ++length) {
    const char* what = "name of track 0";
    // The limits follow the order in which the tool reads: the header up to the PACK label, the
    // OPUS label, then the name. A cut inside the data is therefore reported as a missing name,
    // before an output is opened.
    if (length < whole.find("PACK") + 4) {
      what = "audio header";
    } else if (length < whole.find("OPUS") + 4) {
      what = "data of track 0";
    }
    EXPECT_EQ(export_afresh(archive_of({whole.substr(0, length)})),
              Lines{std::string("ERROR: The end of data.arc cuts off the ") + what + " at file 0"})
        << length;
    EXPECT_EQ(outputs(), Files{});
  }
}

// In the first container track c claims too much data and d has the wrong label, yet e is written.
// The other two have one table an entry short, so a is written and b, which is track 1, has no
// entry. Track a of the third container replaces that of the second.
TEST_F(Export, ADamagedTrackCostsOnlyItself) {
  const std::vector<Track> tracks = {{"a", "OPUS a"}, {"b", "OPUS b"}};
  const std::string oversized = audio_container({{"c", "OPUS"}, {"d", "RIFF"}, {"e", "OPUS e"}});

  EXPECT_EQ(export_afresh(archive_of({
                overwritten(oversized, oversized.find("ADOF") + 12, "\xFF\xFF\xFF\xFF"),
                audio_container(tracks, {{"NMOF", -1}, {"ADOF"}, {"TNNM"}, {"PACK"}}),
                audio_container(tracks, {{"NMOF"}, {"ADOF", -1}, {"TNNM"}, {"PACK"}}),
            })),
            (Lines{"ERROR: The end of data.arc cuts off the data of track 0 at file 0",
                   "Expected OPUS, unexpected label RIFF",
                   "ERROR: The audio header at file 1 has no entry for track 1",
                   "ERROR: The audio header at file 2 has no entry for track 1"}));
  EXPECT_EQ(outputs(), (Files{{"lopus/a.lopus", "OPUS a"}, {"lopus/e.lopus", "OPUS e"}}));
}

TEST_F(Export, NamesAreCutToLengthAndCannotLeaveTheFolder) {
  std::vector<Track> tracks;
  for (const char* name : {"../up", "..\\up", "a/../../up", "a\\..", "..", "", "...", "..a"}) {
    tracks.push_back({name, "OPUS"});
  }
  // The limit is on the whole path, 255 characters. "lopus/" takes 6, which leaves 249: 243
  // letters and ".lopus" just fit, 244 lose the last letter of the ending, and 300 lose the ending
  // and 51 letters.
  for (const size_t length : {243U, 244U, 300U}) {
    tracks.push_back({std::string(length, 'n'), "OPUS"});
  }

  EXPECT_EQ(export_afresh(archive_of({audio_container(tracks)})), Lines{});
  EXPECT_EQ(outputs(), (Files{{"lopus/.lopus", "OPUS"},
                              {"lopus/....lopus", "OPUS"},
                              {"lopus/..a.lopus", "OPUS"},
                              {"lopus/" + std::string(243, 'n') + ".lopus", "OPUS"},
                              {"lopus/" + std::string(244, 'n') + ".lopu", "OPUS"},
                              {"lopus/" + std::string(249, 'n'), "OPUS"}}));
}

// Three outputs fail in different ways: the folder's name is taken by a file, a link leads back to
// the archive, and a video passes the size limit. The last video still gets 0002, and the archive
// must be unchanged.
TEST_F(Export, AnOutputThatFailsIsReportedAndTheExportGoesOn) {
  const ArchiveBuilder archive =
      archive_of({audio_container({{"a", "OPUS"}}), video(""), video(noise(1000)), video("last")});
  install(archive);
  write("lopus", "not a folder");
  fs::create_directory(at("webm"));
  fs::create_symlink("../data.arc", at("webm/0000.webm"));

  EXPECT_EQ(after("Extracting all", korvath({}, {.file_size_limit = 500})),
            (Lines{"Failed writing file! Unable to open lopus/a.lopus!",
                   "Failed writing file! Unable to open webm/0000.webm!",
                   "ERROR: Unable to write webm/0001.webm: File too large", "Done!"}));
  EXPECT_EQ(outputs(), (Files{{"lopus", "not a folder"}, {"webm/0002.webm", video("last")}}));
  EXPECT_EQ(read("data.arc"), archive.bytes());
}

}  // namespace
}  // namespace korvath::testing
