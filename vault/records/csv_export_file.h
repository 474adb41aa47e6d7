#pragma once
// One table written by the CSV export. Only written: a path that is not valid UTF-8 fails the
// answer with "path contains invalid UTF-8 characters".

#include <cstdint>
#include <filesystem>
#include <string>

#include "core/json/fwd.h"

namespace quillon::vault {

struct CsvExportFile {
  std::string table;
  std::filesystem::path path;
  std::uint64_t row_count = 0;   // data rows, the header line not counted
  std::uint64_t size_bytes = 0;  // as the file system reports it after the flush

  static const json::RecordTable& json_table();
};

}  // namespace quillon::vault
