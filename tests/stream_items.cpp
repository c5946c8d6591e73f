#include "tests/stream_items.h"

#include "tests/archive_builder.h"

namespace korvath::testing {
namespace {

std::string container_header(const std::vector<Track>& tracks, const std::vector<Section>& sections,
                             size_t first_track_offset) {
  size_t offset = first_track_offset;
  std::string locations;
  for (const Track& track : tracks) {
    locations += little_endian(offset, 4) + little_endian(track.data.size(), 4);
    offset += track.data.size();
  }
  std::string name_offsets;
  for (const Track& track : tracks) {
    name_offsets += little_endian(offset, 4);
    offset += track.name.size() + 1;
  }

  std::string header = "........AUDIINDX...." + little_endian(tracks.size(), 4);
  for (const auto& [label, extra_bytes] : sections) {
    std::string body = "unread";
    if (label == "NMOF") {
      body = name_offsets;
    } else if (label == "ADOF") {
      body = locations;
    }
    body.resize(static_cast<size_t>(std::ssize(body) + extra_bytes), '.');
    header.append(label).append(little_endian(body.size(), 4)).append(body);
  }
  return header;
}

}  // namespace

std::string video(std::string_view rest) {
  return std::string(31, '.').append("webm").append(rest);
}

std::string bank_toc() {
  return "........BANKTOC ........";
}

std::string audio_container(const std::vector<Track>& tracks,
                            const std::vector<Section>& sections) {
  const size_t header_size = container_header(tracks, sections, 0).size();
  std::string container = container_header(tracks, sections, header_size);
  for (const Track& track : tracks) {
    container += track.data;
  }
  for (const Track& track : tracks) {
    container += track.name + '\0';
  }
  return container;
}

}  // namespace korvath::testing
