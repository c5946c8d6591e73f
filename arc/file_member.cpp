/*
 * Turns a row of Struct9 into the place and sizes of the bytes behind it. The row's path leads to
 * a group in Struct7 and a data row in Struct10; if that data row is a link, one further step
 * finds the row that describes the bytes. The offset is then summed from the archive's base, the
 * group's base and the row's own offset.
 */
#include "arc/file_member.h"

#include <optional>

#include "arc/offsets.h"
#include "platform/console.h"
#include "platform/failure.h"

namespace korvath {
namespace {

// The rows that together say where a member lies.
struct MemberRows {
  uint32_t struct9_index;
  Struct7 group;
  uint32_t struct10_index;
  Struct10 data;
};

MemberRows rows_of_path(const ArchiveIndex& index, uint32_t struct9_index) {
  const Struct9 path = index.struct9.row(struct9_index);
  return {
      .struct9_index = struct9_index,
      .group = index.struct7.row(index.struct6.row(path.struct6_index()).struct7_index()),
      .struct10_index = path.struct10_index(),
      .data = index.struct10.row(path.struct10_index()),
  };
}

// A link repeats the plain size of its target, so a difference means that the two rows no longer
// belong together.
void check_linked_size(Struct10 link, Struct10 target) {
  if (target.plain_size() != link.plain_size()) {
    throw Failure("ERROR: File linked size unexpected, abort");
  }
}

// This kind of link names a row of Struct9, so the whole chain is walked again from there and the
// group comes from the target's path.
MemberRows follow_table1_link(const ArchiveIndex& index, const MemberRows& link) {
  const MemberRows target = rows_of_path(index, link.data.link_index());
  print_line("File in table 1 linked to s9 entry %08x", target.struct9_index);
  check_linked_size(link.data, target.data);
  if (target.data.has_table2_link_bit()) {
    throw Failure("ERROR: File linked no longer points into table 1!");
  }
  return target;
}

// This kind of link counts from the start of Table 2: with 100 rows in Table 1, link index 5 means
// row 105 of Struct10. No other path is involved, so the Struct9 index stays the link's own and
// the group is reached through the link's group.
MemberRows follow_table2_link(const ArchiveIndex& index, const MemberRows& link) {
  // Struct10 has fewer than 2^28 rows, so the sum cannot wrap.
  const uint32_t target_index = index.headers.index.table1_count() + link.data.link_index();
  const MemberRows target = {
      .struct9_index = link.struct9_index,
      .group = index.struct7.row(link.group.table2_struct7_index()),
      .struct10_index = target_index,
      .data = index.struct10.row(target_index),
  };
  print_line("File in table 2 linked to s9 entry %08x", target.data.link_index());
  check_linked_size(link.data, target.data);
  if (!target.data.has_table2_link_bit()) {
    throw Failure("ERROR: File linked no longer points into table 2!");
  }
  return target;
}

// Neither branch calls back into this function, so a link to a link is not followed further.
// Unknown flags only bring a warning, and the row then serves as its own target.
MemberRows find_target(const ArchiveIndex& index, const MemberRows& found) {
  if (found.data.is_table1_link()) {
    return follow_table1_link(index, found);
  }
  if (found.data.has_table2_link_bit()) {
    return follow_table2_link(index, found);
  }
  if (found.data.flags() != 0 && !found.data.compressed()) {
    print_line("WARNING: Unknown struct 10 flag %08x", found.data.flags());
  }
  return found;
}

}  // namespace

ResolvedFileMember resolve_file_member(const ArchiveIndex& index, uint32_t struct9_index) {
  const MemberRows found = rows_of_path(index, struct9_index);
  // Testing the found row is enough, because a link's target must have the same plain size.
  if (found.data.plain_size() == 0) {
    throw Failure("No decmp filesize, exit");
  }
  const MemberRows target = find_target(index, found);
  if (target.data.stored_size() == 0) {
    throw Failure("ERROR: No cmp filesize, exit");
  }

  const std::optional<uint64_t> absolute_offset =
      add_offsets({index.headers.archive.data_base_offset(), target.group.base_offset(),
                   Struct10::BYTES_PER_OFFSET_UNIT * target.data.offset_units()});
  if (!absolute_offset) {
    throw Failure("ERROR: The offset of struct 10 entry %08x does not fit in 64 bits",
                  target.struct10_index);
  }
  // For a row that is no link, both indexes are equal and `link_struct9_index` is the path's own
  // row, which is what Table 1 links to it would name.
  return {
      .absolute_offset = *absolute_offset,
      .found_index = found.struct10_index,
      .target_index = target.struct10_index,
      .target_stored_size = target.data.stored_size(),
      .found_plain_size = found.data.plain_size(),
      .compressed = target.data.compressed(),
      .link_struct9_index = target.struct9_index,
  };
}

}  // namespace korvath
