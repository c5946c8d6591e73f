#pragma once

#include "arc/arc_headers.h"
#include "arc/rows.h"
#include "arc/table.h"
#include "platform/file.h"

namespace korvath {

struct ArchiveIndex {
  ArchiveHeaders headers;
  Table<Struct1> struct1;
  Table<Struct2> struct2;
  Table<Struct3> struct3;
  Table<Struct4> struct4;
  Table<Struct5> struct5;
  Table<Struct6> struct6;
  Table<Struct7> struct7;
  Table<Struct8> struct8;
  Table<Struct9> struct9;
  Table<Struct10> struct10;  // Table 1, then Table 2
};

// Reads all ten tables whole, or throws. `headers` have passed `check_archive_headers`.
ArchiveIndex load_archive_index(const File& archive, const ArchiveHeaders& headers);

}  // namespace korvath
