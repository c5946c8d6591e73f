#pragma once

#include "arc/rows.h"
#include "arc/table.h"
#include "platform/block.h"
#include "platform/file.h"

namespace korvath {

// Writes every Opus track into the folder "lopus" and every WebM video into "webm". An item that
// fails is reported, and has no effect on the next.
void export_streams(const File& archive, const Table<Struct4>& struct4, Block& copy_buffer);

}  // namespace korvath
