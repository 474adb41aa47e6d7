/*
 * Lists the four JSON keys of an exported table in a function-local static, built on the first
 * call and returned by reference afterwards.
 */
#include "vault/records/csv_export_file.h"

#include "core/json/record.h"

namespace quillon::vault {

const json::RecordTable& CsvExportFile::json_table() {
  using namespace json::fields;
  static const json::RecordTable table{"CsvExportFile", {
      field<&CsvExportFile::table>("table"),
      field<&CsvExportFile::path>("path"),
      field<&CsvExportFile::row_count>("row_count"),
      field<&CsvExportFile::size_bytes>("size_bytes"),
  }};
  return table;
}

}  // namespace quillon::vault
