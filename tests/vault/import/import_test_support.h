#pragma once
// The setting of the import tests: the importing vault (B, at the current schema, holding a row of its own)
// and archives exported from a second vault (A) or made from them by hand, and readers that compare
// databases table by table. Header-only, so that the command tests share it.

#include <string>
#include <string_view>
#include <vector>

#include "core/sqlite/row.h"
#include "tests/vault/export/archive_test_support.h"
#include "tests/vault/snapshots/snapshot_test_support.h"
#include "vault/export/export_vault.h"
#include "vault/vault_queries.h"

namespace quillon::vault::test {

inline constexpr std::string_view vault_a_id = "aaaaaaaa-1111-4111-8111-aaaaaaaaaaaa";

// Every row of a table, each as its columns' storage classes and values, in rowid order.
inline std::vector<std::string> table_rows(sqlite::Connection& connection, const std::string& table) {
  auto statement = connection.prepare("SELECT * FROM " + quoted_identifier(table) + " ORDER BY rowid");
  if (!statement) statement = connection.prepare("SELECT * FROM " + quoted_identifier(table));
  if (!statement) throw std::runtime_error(statement.error().message);
  std::vector<std::string> rows;
  while (statement->step().value()) {
    const sqlite::Row row = statement->row();
    std::string text;
    for (int column = 0; column < row.column_count(); ++column) {
      const auto storage = row.storage_class(column);
      text += std::string(sqlite::storage_class_name(storage)) + ":";
      if (storage == sqlite::StorageClass::integer) text += std::to_string(row.get<std::int64_t>(column).value());
      if (storage == sqlite::StorageClass::real) text += std::to_string(row.get<double>(column).value());
      text += std::string(row.column_bytes(column)) + "|";
    }
    rows.push_back(std::move(text));
  }
  return rows;
}

// A second vault to export from, with a database at `version` and one row in `product_attributes`
// style tables of its own.
class SourceVault {
 public:
  explicit SourceVault(std::uint32_t version = CURRENT_SCHEMA_VERSION) {
    std::filesystem::create_directories(vault_data_dir(root()));
    std::filesystem::copy_file(database_at_version(version), vault_db_path(root()));
  }

  const std::filesystem::path& root() const { return root_; }
  sqlite::Connection connect() const { return open_plain(vault_db_path(root_)); }

  void add_raw_file(const std::string& relative, std::string_view bytes) const {
    const auto path = vault_raw_cache_dir(root_) / relative;
    std::filesystem::create_directories(path.parent_path());
    testing::write_text(path, bytes);
  }

  std::filesystem::path export_archive(bool include_raw = false) const {
    auto exported = export_vault(root_, vault_a_id, include_raw, "0.1.0");
    if (!exported) throw std::runtime_error(exported.error().message());
    return exported->path;
  }

 private:
  testing::TempFolder folder_;
  std::filesystem::path root_ = folder_.path() / "vault_a";
};

// `archive` written again to `target` after `change` edited its entries.
template <class Change>
std::filesystem::path rewritten(const std::filesystem::path& archive, const std::filesystem::path& target,
                                Change&& change) {
  auto entries = read_archive(archive);
  change(entries);
  write_archive(target, entries);
  return target;
}

inline void replace_once(std::string& text, std::string_view from, std::string_view to) {
  const auto at = text.find(from);
  if (at == std::string::npos) throw std::runtime_error("not found: " + std::string(from));
  text.replace(at, from.size(), to);
}

inline ArchiveEntry& entry_named(std::vector<ArchiveEntry>& entries, std::string_view name) {
  for (ArchiveEntry& entry : entries) {
    if (entry.name == name) return entry;
  }
  throw std::runtime_error("no entry " + std::string(name));
}

}  // namespace quillon::vault::test
