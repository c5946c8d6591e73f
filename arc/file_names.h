#pragma once

#include <string>
#include <string_view>

// Every file that the tool is given lies in the current folder, under one of these names.

namespace korvath {

inline constexpr const char* ARCHIVE_NAME = "data.arc";
inline constexpr const char* STRUCTS_CACHE_NAME = "data_arc_structs";

inline constexpr std::string_view PATH_SEPARATORS = "/\\";

// The name that a member has outside the archive: the last component of its path.
inline std::string member_file_name(std::string_view archive_path) {
  const size_t separator = archive_path.find_last_of(PATH_SEPARATORS);
  if (separator != std::string_view::npos) {
    archive_path.remove_prefix(separator + 1);
  }
  return std::string(archive_path);
}

}  // namespace korvath
