/*
 * Writes vault tables and views to CSV files, one file per name, and reports what was written. A
 * run makes one stamped folder, looks each name up by a bound count query, and either notes it as
 * missing or exports it: header first, then the rows streamed from one statement through a
 * buffered writer. Each step answers with std::expected, so the first error is passed straight up
 * and ends the run. Sizes and totals come from files that are already closed.
 */
#include "vault/csv_export/csv_export.h"

#include <cerrno>
#include <cstdio>
#include <memory>

#include "core/json/record.h"
#include "core/text/utf8.h"
#include "vault/csv_export/csv_fields.h"
#include "vault/file_access.h"
#include "vault/snapshots/file_stamp.h"
#include "vault/vault_layout.h"
#include "vault/vault_queries.h"

namespace quillon::vault {

namespace fs = std::filesystem;

namespace {

constexpr std::size_t write_buffer_bytes = 8192;
constexpr std::string_view byte_order_mark = "\xEF\xBB\xBF";

VaultError integrity_failure(std::string detail) { return {VaultError::IntegrityCheckFailed{std::move(detail)}}; }

// What lets a name stand in a file name safely, on top of the look-up and the quoting.
bool is_plain_identifier(std::string_view name) {
  // Counts bytes and accepts only ASCII, so a table called "my table" or one with an accented
  // letter is refused even though the look-up finds it. That refusal is an error which ends the
  // export; the name does not land in skipped_missing.
  if (name.empty() || name.size() > 63) return false;
  for (const char c : name) {
    const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
    if (!plain) return false;
  }
  return true;
}

// Covers the early returns, where an error is already on its way up and the result of fclose can
// be dropped. The successful path goes through CsvWriter::close(), which does report it.
struct FileClose {
  void operator()(std::FILE* file) const { std::fclose(file); }
};

// Lines go through stdio's buffer of 8192 bytes; a failed write is the plain IO error.
class CsvWriter {
 public:
  // Takes ownership of the open file. setvbuf has to come before any other operation on the
  // stream, which is why it sits in the constructor.
  explicit CsvWriter(std::FILE* file) : file_(file) { std::setvbuf(file, nullptr, _IOFBF, write_buffer_bytes); }

  // Success here may only mean that the bytes reached the buffer. A full disk can show up in a
  // later write or not until close().
  std::expected<void, VaultError> write(std::string_view bytes) {
    if (std::fwrite(bytes.data(), 1, bytes.size(), file_.get()) != bytes.size()) return failure(last_system_error());
    return {};
  }

  // Reports the first error of flush and close, and closes even when the flush failed. release()
  // empties file_ before fclose, so the destructor does not close the stream a second time;
  // nothing may be written afterwards.
  std::expected<void, VaultError> close() {
    std::error_code cause;
    if (std::fflush(file_.get()) != 0) cause = last_system_error();
    if (std::fclose(file_.release()) != 0 && !cause) cause = last_system_error();
    if (cause) return failure(cause);
    return {};
  }

 private:
  static std::unexpected<VaultError> failure(std::error_code cause) {
    return std::unexpected(VaultError{VaultError::Io{cause}});
  }

  std::unique_ptr<std::FILE, FileClose> file_;
};

// Chooses by the storage class of this row's value, since SQLite lets one column hold different
// types in different rows. NULL adds nothing and so looks like an empty text: the row 1, NULL, ''
// becomes "1,,". Only text needs escaping, as the other forms contain no comma, quote or line
// break.
void append_field(std::string& line, const sqlite::Row& row, int column) {
  switch (row.storage_class(column)) {
    case sqlite::StorageClass::null:
      return;
    case sqlite::StorageClass::integer:
      line += std::to_string(row.get<std::int64_t>(column).value());
      return;
    case sqlite::StorageClass::real:
      line += csv_real_text(row.get<double>(column).value());
      return;
    case sqlite::StorageClass::text:
      line += csv_escape_field(text::decode_lossy(row.column_bytes(column)));
      return;
    case sqlite::StorageClass::blob:
      // Only the length is exported, never the content: a blob of 16 bytes reads "<BLOB:16
      // bytes>".
      line += "<BLOB:" + std::to_string(row.column_bytes(column).size()) + " bytes>";
      return;
  }
}

std::expected<std::uint64_t, VaultError> write_rows(sqlite::Connection& connection, std::string_view table,
                                                    CsvWriter& writer) {
  auto statement = connection.prepare("SELECT * FROM " + quoted_identifier(table));
  if (!statement) return std::unexpected(sqlite_error(statement.error()));
  std::uint64_t rows = 0;
  std::string line;
  while (true) {
    auto stepped = statement->step();
    if (!stepped) return std::unexpected(sqlite_error(stepped.error()));
    if (!*stepped) return rows;
    const sqlite::Row row = statement->row();
    // Clearing keeps the capacity, so the one string serves all rows without growing anew each
    // time.
    line.clear();
    for (int column = 0; column < row.column_count(); ++column) {
      if (column > 0) line += ',';
      append_field(line, row, column);
    }
    line += '\n';
    if (auto written = writer.write(line); !written) return std::unexpected(std::move(written.error()));
    ++rows;
  }
}

}  // namespace

const json::RecordTable& CsvExportResult::json_table() {
  using namespace json::fields;
  static const json::RecordTable table{"CsvExportResult", {
      field<&CsvExportResult::directory>("directory"),
      field<&CsvExportResult::files>("files"),
      field<&CsvExportResult::total_rows>("total_rows"),
      field<&CsvExportResult::total_size_bytes>("total_size_bytes"),
      field<&CsvExportResult::skipped_missing>("skipped_missing"),
  }};
  return table;
}

// The name is checked before it reaches SQL or the file system, and the columns are read before
// the file is opened, so a refused or unknown table neither creates a file nor empties an existing
// one.
std::expected<CsvExportFile, VaultError> export_table_csv(sqlite::Connection& connection, std::string_view table,
                                                          const fs::path& path) {
  if (!is_plain_identifier(table)) {
    return std::unexpected(integrity_failure("refusing to export table with unsafe identifier: " + std::string(table)));
  }
  auto columns = collect_column_names(connection, table);
  if (!columns) return std::unexpected(std::move(columns.error()));
  if (columns->empty()) {
    return std::unexpected(integrity_failure("table " + std::string(table) + " has no columns or doesn't exist"));
  }
  // A bare file name such as "a.csv" has no parent, and then there is no folder to create.
  if (path.has_parent_path()) {
    if (auto created = create_folders(path.parent_path()); !created) return std::unexpected(created.error());
  }
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return std::unexpected(io_error_at(path, last_system_error()));
  CsvWriter writer(file);
  // The mark belongs once at the very start of the file, so it is put in front of the first column
  // name: columns id and name give the three mark bytes, then "id,name" and a line feed.
  std::string header(byte_order_mark);
  for (std::size_t index = 0; index < columns->size(); ++index) {
    if (index > 0) header += ',';
    header += csv_escape_field((*columns)[index]);
  }
  header += '\n';
  if (auto written = writer.write(header); !written) return std::unexpected(std::move(written.error()));
  auto rows = write_rows(connection, table, writer);
  if (!rows) return std::unexpected(std::move(rows.error()));
  // Must come before the size is read: a file of 100 bytes would still sit wholly in the buffer
  // and measure 0.
  if (auto closed = writer.close(); !closed) return std::unexpected(std::move(closed.error()));
  std::error_code cause;
  const std::uint64_t size = fs::file_size(path, cause);
  if (cause) return std::unexpected(io_error_at(path, cause));
  // The row count leaves out the header line, while the size includes the header and the
  // byte-order mark.
  return CsvExportFile{std::string(table), path, *rows, size};
}

// The folder is made even when no name is given or none is found. A name asked for twice is
// written twice to the same path and counted twice, so a table of 10 rows adds 20 to total_rows.
std::expected<CsvExportResult, VaultError> export_tables_csv(sqlite::Connection& connection, const fs::path& root,
                                                             std::span<const std::string> tables) {
  CsvExportResult result{.directory = vault_exports_dir(root) / ("csv_" + file_stamp_now())};
  if (auto created = create_folders(result.directory); !created) return std::unexpected(created.error());
  for (const std::string& table : tables) {
    auto found = query_single_row(connection, queries::table_or_view_count_by_name, {table}, integer_reader);
    if (!found) return std::unexpected(std::move(found.error()));
    if (*found == 0) {
      result.skipped_missing.push_back(table);
      continue;
    }
    // The path is joined from the name as given; export_table_csv refuses a name holding "/" or
    // "." before it uses that path.
    auto file = export_table_csv(connection, table, result.directory / (table + ".csv"));
    if (!file) return std::unexpected(std::move(file.error()));
    result.total_rows += file->row_count;
    result.total_size_bytes += file->size_bytes;
    result.files.push_back(std::move(*file));
  }
  return result;
}

}  // namespace quillon::vault
