/*
 * Picks one of three jobs from the command line and does it on the archive: export its streams,
 * extract one member, or replace one. A single RunContext passes through the stages, and each
 * relies on what the earlier ones stored: the mode decides which inputs are loaded, and the loaded
 * index is where a member's path is looked up. Both single-member jobs share that lookup, then
 * part by the kind of row it found.
 */
#include "app/modes.h"

#include <optional>
#include <string>
#include <string_view>

#include "arc/arc_headers.h"
#include "arc/arc_index.h"
#include "arc/file_member.h"
#include "arc/member_writer.h"
#include "arc/output_file.h"
#include "arc/path_lookup.h"
#include "arc/replacement.h"
#include "arc/replacement_input.h"
#include "arc/structs_cache.h"
#include "platform/block.h"
#include "platform/console.h"
#include "platform/failure.h"
#include "platform/file.h"
#include "streams/stream_export.h"

namespace korvath {
namespace {

enum class RunMode { StreamExport, SingleExtract, SingleReplace };

// All that a run holds, in the order of its release. Every member starts out absent.
struct RunContext {
  RunMode mode = RunMode::StreamExport;
  std::string archive_path;
  File archive;
  Block replacement_data;
  Block copy_buffer;
  ArchiveIndex index;
  StructsCache structs_cache;
};

void choose_run_mode(RunContext& context, std::span<const char* const> command_line) {
  print_line("Korvath WIP-6 by Dornik");
  // The program's name is element 0, so fewer than two elements means no argument. One argument
  // `a/b` extracts `a/b`, and `replace a/b` replaces it; the word `replace` in first place is
  // taken as the mode, not as a path.
  if (command_line.size() < 2) {
    context.mode = RunMode::StreamExport;
    print_line("Extracting lopus/webm Files");
  } else if (std::string_view(command_line[1]) == "replace") {
    context.mode = RunMode::SingleReplace;
    print_line("Single Replace Mode");
    if (command_line.size() < 3) {
      throw Failure("ERROR: No filename given to replace!");
    }
    context.archive_path = command_line[2];
  } else {
    context.mode = RunMode::SingleExtract;
    print_line("Single Extract Mode");
    context.archive_path = command_line[1];
  }
}

void load_inputs(RunContext& context) {
  const bool replacing = context.mode == RunMode::SingleReplace;
  if (replacing) {
    context.replacement_data = load_replacement(context.archive_path);
  }
  context.archive = open_archive();
  const ArchiveHeaders headers = check_archive_headers(context.archive);
  context.copy_buffer = allocate_copy_buffer();
  context.index = load_archive_index(context.archive, headers);
  // The archive is opened for update only after its headers, its index and the structs cache have
  // loaded, so a run that fails before this has held it for reading only.
  if (replacing) {
    context.structs_cache = load_structs_cache(context.index);
    reopen_archive_for_update(context.archive);
  }
}

void extract_member(RunContext& context) {
  const std::optional<PathMatch> match = lookup_member(context.index, context.archive_path);
  if (!match) {
    return;
  }
  // A stream match is already a row of Struct4, which holds the location itself. A file match is a
  // row of Struct9 and must first be resolved, perhaps through a link.
  const MemberLocation location = match->kind == PathMatch::Kind::Stream
                                      ? location_of(context.index.struct4.row(match->row))
                                      : location_of(resolve_file_member(context.index, match->row));
  if (location.compressed) {
    print_line("File compressed, attempting to decompress");
  }
  write_member(context.archive, context.copy_buffer, context.archive_path, location);
}

void replace_member(RunContext& context) {
  const std::optional<PathMatch> match = lookup_member(context.index, context.archive_path);
  if (!match) {
    return;
  }
  if (match->kind == PathMatch::Kind::Stream) {
    replace_stream_member(context.archive, context.index, context.structs_cache, match->row,
                          context.replacement_data.bytes());
  } else {
    replace_file_member(context.archive, context.index, context.structs_cache,
                        resolve_file_member(context.index, match->row),
                        context.replacement_data.bytes());
  }
}

void do_work(RunContext& context) {
  switch (context.mode) {
    case RunMode::StreamExport:
      export_streams(context.archive, context.index.struct4, context.copy_buffer);
      break;
    case RunMode::SingleExtract:
      extract_member(context);
      break;
    case RunMode::SingleReplace:
      replace_member(context);
      break;
  }
}

void release_run_context(RunContext& context) {
  // Assignment goes through the members in declared order, so the archive is let go before the
  // blocks and tables. Plain destruction would take them in reverse.
  context = {};
}

}  // namespace

void run(std::span<const char* const> command_line) {
  RunContext context;
  attempt([&] {
    choose_run_mode(context, command_line);
    load_inputs(context);
    // "Done!" says that the work was reached, not that it succeeded.
    attempt([&] { do_work(context); });
    print_line("Done!");
  });
  release_run_context(context);
}

}  // namespace korvath
