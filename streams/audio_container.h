#pragma once

#include "platform/block.h"
#include "streams/stream_item.h"

namespace korvath {

inline constexpr const char* TRACK_FOLDER = "lopus";

// Writes the container's Opus tracks into TRACK_FOLDER. A damaged track is reported and passed
// over; a damaged container throws before any track is written.
void export_audio_container(const StreamItem& container, Block& copy_buffer);

}  // namespace korvath
