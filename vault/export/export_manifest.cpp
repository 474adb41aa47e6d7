/*
 * Turns an export's manifest into JSON text and back. Each struct has a table that ties its
 * members to their keys; writing and reading both go through the manifest's table, and a table is
 * built on its first use and shared from then on.
 */
#include "vault/export/export_manifest.h"

#include "core/json/json.h"
#include "core/json/record.h"

namespace quillon::vault {

const json::RecordTable& PrimaryDbEntry::json_table() {
  using namespace json::fields;
  static const json::RecordTable table{"PrimaryDbEntry", {
      field<&PrimaryDbEntry::file>("file"),
      field<&PrimaryDbEntry::sha256>("sha256"),
      field<&PrimaryDbEntry::size_bytes>("size_bytes"),
      field<&PrimaryDbEntry::row_counts>("row_counts"),
  }};
  return table;
}

const json::RecordTable& ExportManifest::json_table() {
  using namespace json::fields;
  // The order counts as well as the names: the array form hands its values to the members in this
  // order, so moving a line changes what such a text means.
  static const json::RecordTable table{"ExportManifest", {
      field<&ExportManifest::format_version>("format_version"),
      field<&ExportManifest::exported_at>("exported_at"),
      field<&ExportManifest::app_version>("app_version"),
      field<&ExportManifest::vault_id>("vault_id"),
      field<&ExportManifest::schema_version>("schema_version"),
      field<&ExportManifest::primary_db>("primary_db"),
      field<&ExportManifest::include_raw>("include_raw"),
      field<&ExportManifest::raw_cache>("raw_cache", optional, when_present),
  }};
  return table;
}

std::string write_manifest(const ExportManifest& manifest) {
  // Nothing in a manifest can fail the writer: it holds no path and no number that is not finite.
  return json::write(manifest, json::Layout::pretty).value();
}

std::expected<ExportManifest, std::string> read_manifest(std::string_view text) {
  auto manifest = json::read<ExportManifest>(text, json::Use::stored_data);
  if (!manifest) return std::unexpected(manifest.error().text());
  return std::move(*manifest);
}

}  // namespace quillon::vault
