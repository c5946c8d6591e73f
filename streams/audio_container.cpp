/*
 * Splits an audio container into tracks and exports them to files of their own. `SectionWalk`
 * reads the header front to back and fills a `ContainerHeader` with the track count and two
 * tables; `export_track` then uses the tables to jump to a track's name and data. A section is
 * found by the lengths of those before it, so the calls in `read_container_header` must keep the
 * order of the sections. A bad header ends the whole export, a bad track just that track.
 */
#include "streams/audio_container.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "arc/file_names.h"
#include "arc/little_endian.h"
#include "platform/failure.h"
#include "platform/text.h"

namespace korvath {
namespace {

constexpr uint64_t TRACK_COUNT_OFFSET = 20;
// Must not exceed TABLE_ENTRIES, because `TrackTable::entry` does not check its argument: track
// 14, the last one possible, ends at byte 15 * 8 = 120 of the 128 in the wider table.
constexpr uint32_t MAX_TRACKS = 15;
constexpr size_t TABLE_ENTRIES = 16;
constexpr size_t MAX_NAME_LENGTH = 255;
constexpr size_t MAX_OUTPUT_PATH_LENGTH = 255;

class Label {
 public:
  static constexpr size_t WIDTH = 4;

  Label(const StreamItem& container, const std::string& what, uint64_t offset) {
    container.read(what, offset, std::as_writable_bytes(std::span(text_)));
  }

  bool is(std::string_view label) const { return label == std::string_view(text_.data(), WIDTH); }

  void expect(const char* label) const {
    if (!is(label)) {
      throw Failure("Expected %s, unexpected label %.4s", label, text_.data());
    }
  }

 private:
  std::array<char, WIDTH> text_{};
};

// The first entries of a section's body, one for each track.
template <size_t EntryWidth>
struct TrackTable {
  std::array<std::byte, TABLE_ENTRIES * EntryWidth> bytes{};
  // Counts the whole entries that the section supplied. Compare a track with this before calling
  // `entry`, since what lies beyond was not filled in by the container.
  size_t entry_count = 0;

  std::span<const std::byte, EntryWidth> entry(uint32_t track) const {
    return std::span(bytes).subspan(track * EntryWidth).template first<EntryWidth>();
  }
};

using NameOffsetTable = TrackTable<4>;     // name_offset
using TrackLocationTable = TrackTable<8>;  // track_offset, track_size

// Reads a container's header in order: the track count, then sections, each of them a label, a
// length and a body.
class SectionWalk {
 public:
  explicit SectionWalk(const StreamItem& container) : container_(container) {}

  uint32_t read_number() {
    std::array<std::byte, sizeof(uint32_t)> bytes{};
    container_.read(WHAT, advance(bytes.size()), bytes);
    return load_u32<0, sizeof(uint32_t)>(bytes);
  }

  void expect_label(const char* label) {
    Label(container_, WHAT, advance(Label::WIDTH)).expect(label);
  }

  void skip_section(const char* label) {
    expect_label(label);
    // A label at 24 and a length of 10 put the next section at 24 + 4 + 4 + 10 = 42.
    advance(read_number());
  }

  void skip_optional_section(const char* label) {
    // Reads at `offset_` without moving it, so an absent section leaves the walk at the label that
    // stands there instead.
    if (Label(container_, WHAT, offset_).is(label)) {
      skip_section(label);
    }
  }

  template <size_t EntryWidth>
  void read_section(const char* label, TrackTable<EntryWidth>& table) {
    expect_label(label);
    const uint32_t section_length = read_number();
    // The walk moves by the full length, however little is kept. With 4-byte entries the table
    // holds 64 bytes: a section of 200 gives 16 entries, and one of 10 gives 2, its last 2 bytes
    // not counting.
    const size_t kept = std::min<size_t>(section_length, table.bytes.size());
    container_.read(WHAT, advance(section_length), std::span(table.bytes).first(kept));
    table.entry_count = kept / EntryWidth;
  }

 private:
  static constexpr const char* WHAT = "audio header";

  // Gives the offset from before the step. A walk's few 32-bit steps cannot overflow it.
  uint64_t advance(uint64_t count) { return std::exchange(offset_, offset_ + count); }

  const StreamItem& container_;
  uint64_t offset_ = TRACK_COUNT_OFFSET;
};

struct ContainerHeader {
  uint32_t track_count = 0;
  NameOffsetTable name_offsets;
  TrackLocationTable track_locations;
};

ContainerHeader read_container_header(const StreamItem& container) {
  SectionWalk walk(container);
  ContainerHeader header;
  header.track_count = walk.read_number();
  // The count is compared unsigned and printed signed, so 0xFFFFFFFF is refused and shown as -1.
  if (header.track_count > MAX_TRACKS) {
    throw Failure("Too many tracks in pack (%i)", static_cast<int32_t>(header.track_count));
  }
  walk.skip_optional_section("TNID");
  walk.read_section("NMOF", header.name_offsets);
  walk.read_section("ADOF", header.track_locations);
  walk.skip_section("TNNM");
  walk.skip_optional_section("JUNK");
  walk.expect_label("PACK");
  return header;
}

std::string read_track_name(const StreamItem& container, uint32_t track, uint32_t name_offset) {
  // Asks for one byte more than the longest name, to take in its terminator. 256 bytes without one
  // mean a longer name, which is cut to 255; fewer mean that the data ended inside the name.
  const std::string bytes = container.read_up_to(name_offset, MAX_NAME_LENGTH + 1);
  const size_t terminator = bytes.find('\0');
  if (terminator == std::string::npos && bytes.size() <= MAX_NAME_LENGTH) {
    throw container.cut_off(format_text("name of track %u", track));
  }
  return bytes.substr(0, std::min(terminator, MAX_NAME_LENGTH));
}

bool has_parent_component(std::string_view name) {
  for (size_t start = 0; start < name.size();) {
    // No separator follows the last component, so `npos` is brought down to the end of the name.
    // Whole components are compared, so `a..b` does not count as a parent.
    const size_t end = std::min(name.find_first_of(PATH_SEPARATORS, start), name.size());
    if (name.substr(start, end - start) == "..") {
      return true;
    }
    start = end + 1;
  }
  return false;
}

void export_track(const StreamItem& container, const ContainerHeader& header, uint32_t track,
                  Block& copy_buffer) {
  if (track >= header.name_offsets.entry_count || track >= header.track_locations.entry_count) {
    throw Failure("ERROR: The audio header at file %u has no entry for track %u", container.index(),
                  track);
  }
  const uint32_t name_offset = load_u32<0>(header.name_offsets.entry(track));
  const uint32_t track_offset = load_u32<0>(header.track_locations.entry(track));
  const uint32_t track_size = load_u32<4>(header.track_locations.entry(track));

  const std::string what = format_text("data of track %u", track);
  Label(container, what, track_offset).expect("OPUS");
  const std::string track_name = read_track_name(container, track, name_offset);
  if (has_parent_component(track_name)) {
    return;  // It could lead out of the folder.
  }
  // The cut takes from the end, so an overlong path loses its extension first.
  const std::string output_path = format_text("%s/%s.lopus", TRACK_FOLDER, track_name.c_str())
                                      .substr(0, MAX_OUTPUT_PATH_LENGTH);
  container.export_range(what, track_offset, track_size, copy_buffer, output_path);
}

}  // namespace

void export_audio_container(const StreamItem& container, Block& copy_buffer) {
  const ContainerHeader header = read_container_header(container);
  for (uint32_t track = 0; track < header.track_count; ++track) {
    // A failure is printed and the loop goes on; the tracks use `copy_buffer` in turn.
    attempt([&] { export_track(container, header, track, copy_buffer); });
  }
}

}  // namespace korvath
