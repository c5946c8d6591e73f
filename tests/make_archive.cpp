// Writes, into the current folder, the archives that scripts/demo, scripts/fuzz and scripts/bench
// work on.

#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "tests/archive_builder.h"
#include "tests/fuzz_paths.h"
#include "tests/stream_items.h"

namespace korvath::testing {
namespace {

namespace fs = std::filesystem;

// Keeps what the tool should produce, for a script to compare with.
std::string expect(const fs::path& name, std::string content) {
  // The file lands in expected/ under its own name, whose folders are made first. The content
  // comes back unchanged, so one call can both record it and hand it on to the archive builder.
  const fs::path path = "expected" / name;
  fs::create_directories(path.parent_path());
  write_file(path, content);
  return content;
}

void make_demo() {
  const std::string theme = "OPUS, the theme";
  const std::string battle = "OPUS, the battle";
  ArchiveBuilder archive;
  archive.add_zstd_file("text/greeting.txt",
                        expect("greeting.txt", "Welcome, traveller, to the sample archive.\n"));
  archive.add_table1_link("text/en/greeting.txt", 0);
  archive.add_stream("stream:/music.audio",
                     audio_container({{"theme", expect("lopus/theme.lopus", theme)},
                                      {"battle", expect("lopus/battle.lopus", battle)}}));
  archive.add_stream("stream:/music.bank", bank_toc());
  archive.add_stream("stream:/intro.webm", expect("webm/0000.webm", video(", the intro")));
  archive.write("data.arc");
}

void make_fuzz_seeds() {
  // The binding names each entry of FUZZ_PATHS, so a path added or taken away there stops this
  // from compiling until a member is added or dropped below. The order matters too: audio is the
  // fifth path and movie the sixth.
  const auto [raw, zstd, link1, link2, audio, movie] = FUZZ_PATHS;
  // Once with the index last, once with the members last: a cut then hits either.
  for (ArchiveBuilder archive : {ArchiveBuilder(0x240, 0), ArchiveBuilder(0x40, 0x380)}) {
    archive.add_file(raw, "a raw member");
    archive.add_zstd_file(zstd, "a zstd member, a zstd member");
    archive.add_table1_link(link1, 1);
    archive.add_table2_member("a member of Table 2", ArchiveBuilder::ZSTD);
    archive.add_table2_link(link2, 0);
    archive.add_stream("stream:/bank", bank_toc());
    archive.add_stream(movie, video("frames"));
    // The second item's name climbs out of the folder, which gives the fuzz target's check for
    // files written beside the tool's folder something to catch.
    archive.add_stream(audio, audio_container({{"a", "OPUS a"}, {"../../b", "OPUS b"}}));
    std::string seed = archive.bytes();
    for (size_t path = 0; path < FUZZ_PATHS.size(); ++path) {
      // The first byte picks the path in the fuzz target, so each layout yields one seed per path.
      // Size and path number in the name keep the seeds apart.
      seed[0] = static_cast<char>(path);
      write_file("seed-" + std::to_string(seed.size()) + "-" + std::to_string(path), seed);
    }
  }
}

// Bytes that compress to about a third.
std::string prose(size_t size) {
  const std::string letters = noise(size_t{1} << 16);
  std::minstd_rand random;
  std::string text;
  while (text.size() < size) {
    // The letters are split into 65536 / 8 = 8192 slots of 8 bytes. A word starts at its slot and
    // takes 4 to 8 bytes, so it stays inside the slot. The same number gives the same word again,
    // and these repeats are what compresses.
    const size_t word = random() % (letters.size() / 8);
    text.append(letters, word * 8, 4 + word % 5).append(" ");
  }
  // The last word and its space may overshoot by up to 8 bytes.
  text.resize(size);
  return text;
}

void make_bench() {
  constexpr size_t FILES = 600'000;
  constexpr unsigned ITEMS = 512;
  ArchiveBuilder archive(/*index_offset=*/0x100, /*data_base_offset=*/64 * MIB);

  // The measured members come last, where a lookup takes longest.
  while (archive.struct9.size() < FILES - 4) {
    archive.add_file("filler/" + std::to_string(archive.struct9.size()), "data");
  }
  archive.add_file("small", expect("small", noise(4096)));
  archive.add_file("raw", expect("raw", noise(512 * MIB)));
  const std::string plain = prose(128 * MIB);
  archive.add_zstd_file("packed", expect("packed", plain));
  write_file("packed.zst", zstd_frame(plain));
  // Noise hardly shrinks, so the stored member keeps about 4 MiB of room. The prose meant to
  // replace it has the same plain size but a far smaller frame, and so fits.
  archive.add_zstd_file("replaced", noise(4 * MIB));
  expect("replaced", prose(4 * MIB));

  for (unsigned number = 0; number < ITEMS / 2; ++number) {
    const std::string name = hex(number, 4);
    // The tag's 4 bytes are taken off the noise to make the track 1 MiB in all; the movie does the
    // same with the size of an empty video. The 256 rounds add two streams each, which gives the
    // 512 items.
    const std::string track = "OPUS" + noise(MIB - 4, number);
    const std::string movie = video(noise(MIB - video("").size(), number));
    expect("items/lopus/" + name + ".lopus", track);
    expect("items/webm/" + name + ".webm", movie);
    archive.add_stream("stream:/audio/" + name, audio_container({{name, track}}));
    archive.add_stream("stream:/video/" + name, movie);
  }
  write_file("index", archive.index_bytes());
  archive.write("data.arc");
}

}  // namespace
}  // namespace korvath::testing

int main(int argc, char** argv) {
  // No argument, or more than one, counts as an unknown kind and ends in the usage line and status
  // 2.
  const std::string_view kind = argc == 2 ? argv[1] : "";
  if (kind == "demo") {
    korvath::testing::make_demo();
  } else if (kind == "fuzz") {
    korvath::testing::make_fuzz_seeds();
  } else if (kind == "bench") {
    korvath::testing::make_bench();
  } else {
    std::fputs("usage: make_archive demo|fuzz|bench\n", stderr);
    return 2;
  }
  return 0;
}
