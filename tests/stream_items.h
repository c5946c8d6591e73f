#pragma once

#include <string>
#include <string_view>
#include <vector>

// The contents of stream data items, for ArchiveBuilder::add_stream.

namespace korvath::testing {

std::string video(std::string_view rest);
std::string bank_toc();

struct Track {
  std::string name;
  std::string data;
};

// A label, and for NMOF and ADOF how many bytes longer or shorter than its entries the body is.
struct Section {
  std::string label;
  int extra_bytes = 0;
};

// The header with `sections`, then the tracks' data, then their names.
std::string audio_container(const std::vector<Track>& tracks,
                            const std::vector<Section>& sections = {
                                {"TNID"}, {"NMOF"}, {"ADOF"}, {"TNNM"}, {"JUNK"}, {"PACK"}});

}  // namespace korvath::testing
