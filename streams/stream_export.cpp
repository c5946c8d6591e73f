/*
 * Walks the Struct4 rows in order, sorts each item by a few of its first bytes and hands it to the
 * exporter for its kind. classify() picks the kind, export_item() acts on it, and export_streams()
 * makes both folders before running each item inside attempt(). The copy buffer and the video
 * counter are shared by the whole run.
 */
#include "streams/stream_export.h"

#include <cstdint>
#include <string>

#include "platform/console.h"
#include "platform/failure.h"
#include "platform/text.h"
#include "streams/audio_container.h"
#include "streams/stream_item.h"

namespace korvath {
namespace {

constexpr const char* VIDEO_FOLDER = "webm";

constexpr uint64_t KIND_LABEL_OFFSET = 8;
constexpr size_t KIND_LABEL_WIDTH = 8;
constexpr uint64_t WEBM_MARK_OFFSET = 31;
constexpr size_t WEBM_MARK_WIDTH = 4;

enum class ItemKind { AudioContainer, BankToc, WebM, Unrecognised };

// A label at byte 8 wins over the WebM mark at byte 31, so a bank that also has the mark is not
// written as a video. An item cut short gives a shorter string, which matches nothing.
ItemKind classify(const StreamItem& item) {
  const std::string kind_label = item.read_up_to(KIND_LABEL_OFFSET, KIND_LABEL_WIDTH);
  if (kind_label == "AUDIINDX") {
    return ItemKind::AudioContainer;
  }
  if (kind_label == "BANKTOC ") {
    return ItemKind::BankToc;
  }
  if (item.read_up_to(WEBM_MARK_OFFSET, WEBM_MARK_WIDTH) == "webm") {
    return ItemKind::WebM;
  }
  return ItemKind::Unrecognised;
}

void export_item(const StreamItem& item, Block& copy_buffer, uint32_t& webm_counter) {
  switch (classify(item)) {
    case ItemKind::AudioContainer:
      export_audio_container(item, copy_buffer);
      break;
    // A bank has its own kind so that it is passed over without a line.
    case ItemKind::BankToc:
      break;
    case ItemKind::WebM: {
      // A video that fails still uses up its number, so that the others keep theirs.
      const std::string output_path = format_text("%s/%04x.webm", VIDEO_FOLDER, webm_counter++);
      item.export_range("video", 0, item.size(), copy_buffer, output_path);
      break;
    }
    case ItemKind::Unrecognised:
      print_line("Unkown file type at file %u", item.index());
      break;
  }
}

}  // namespace

void export_streams(const File& archive, const Table<Struct4>& struct4, Block& copy_buffer) {
  make_folder(TRACK_FOLDER);
  make_folder(VIDEO_FOLDER);
  print_line("Extracting all stream:// files into .lopus/.webm files, this may take a while");

  uint32_t webm_counter = 0;
  for (uint32_t item_index = 0; item_index < struct4.row_count(); ++item_index) {
    const StreamItem item(archive, item_index, struct4.row(item_index));
    attempt([&] { export_item(item, copy_buffer, webm_counter); });
  }
}

}  // namespace korvath
