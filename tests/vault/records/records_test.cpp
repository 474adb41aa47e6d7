/*
 * Checks how the vault's records are written as JSON and read back. One fixed text and one entry
 * built in code describe the same snapshot, so writing is compared with the text, and reading is
 * checked by writing the result again. Failure cases change one fragment of that text and compare
 * the reader's message. The other records are checked for required and optional fields, for null
 * in place of absent values, and for paths that cannot be written.
 */
#include <chrono>
#include <string>

#include <gtest/gtest.h>

#include "core/json/json.h"
#include "core/json/record.h"
#include "core/time/rfc3339.h"
#include "vault/records/csv_export_file.h"
#include "vault/records/endpoint_stats.h"
#include "vault/records/raw_cache_entry.h"
#include "vault/records/snapshot_entry.h"

namespace quillon::vault {
namespace {

using namespace std::chrono;
using json::Use;

// Compared character by character, so the order of the keys and the lack of spaces matter as much
// as the values.
constexpr std::string_view manual_snapshot =
    R"({"id":"manual_20250110T080000","file":"manual_20250110T080000.db.zst","reason":"manual",)"
    R"("schema_version":13,"created_at":"2025-01-10T08:00:00Z","app_version":"0.1.0","size_bytes":4096,)"
    R"("compressed_bytes":1200,"note":null,"integrity_verified_at":null,"integrity_ok":null})";

// The note and the two integrity fields stay unset, which is what the three nulls at the end of
// the text stand for.
SnapshotEntry manual_entry() {
  SnapshotEntry entry;
  entry.id = "manual_20250110T080000";
  entry.file = entry.id + ".db.zst";
  entry.reason = "manual";
  entry.schema_version = 13;
  entry.created_at = time::UtcInstant{sys_days{2025y / 1 / 10} + 8h};
  entry.app_version = "0.1.0";
  entry.size_bytes = 4096;
  entry.compressed_bytes = 1200;
  return entry;
}

std::string replaced(std::string_view text, std::string_view from, std::string_view to) {
  std::string out(text);
  // Replaces the first match only. The fragment must occur in the text: otherwise find() returns
  // npos and replace() throws std::out_of_range.
  out.replace(out.find(from), from.size(), to);
  return out;
}

std::string failure_of(const std::string& text) {
  const auto entry = json::read<SnapshotEntry>(text, Use::stored_data);
  // A successful read gives "read", which matches none of the expected messages.
  return entry ? "read" : entry.error().message;
}

TEST(SnapshotEntry, IsWrittenWithEveryKeyAndNullForTheAbsent) {
  EXPECT_EQ(json::write(manual_entry()).value(), manual_snapshot);
  const auto back = json::read<SnapshotEntry>(manual_snapshot, Use::stored_data);
  ASSERT_TRUE(back.has_value()) << back.error().text();
  EXPECT_EQ(json::write(*back).value(), manual_snapshot);
}

TEST(SnapshotEntry, ReadingRequiresTheListedKeysOnce) {
  // Finding the message at position 0 with rfind() is a prefix test, so whatever the reader adds
  // after it is ignored. The edit puts a second "id" in front of "file".
  EXPECT_EQ(failure_of(replaced(manual_snapshot, R"("file")", R"("id":"again","file")")).rfind(
                "duplicate field `id`", 0),
            0u);
  EXPECT_EQ(failure_of(replaced(manual_snapshot, R"("compressed_bytes":1200,)", "")).rfind(
                "missing field `compressed_bytes`", 0),
            0u);
  EXPECT_EQ(failure_of(replaced(manual_snapshot, R"("schema_version":13)", R"("schema_version":-1)")),
            "invalid value: integer `-1`, expected u32");
}

TEST(SnapshotEntry, ToleratesExtraAndMissingOptionalKeysAndConvertsToUtc) {
  // Differs from the fixed text in three ways: the time has an offset of +03:00, an unknown nested
  // key is present, and the three optional keys are missing. 11:00 at +03:00 is 08:00 in UTC.
  const std::string by_hand =
      R"({"id":"manual_20250110T080000","file":"manual_20250110T080000.db.zst","reason":"manual",)"
      R"("schema_version":13,"created_at":"2025-01-10T11:00:00+03:00","app_version":"0.1.0",)"
      R"("size_bytes":4096,"compressed_bytes":1200,"legacy":{"x":[1]}})";
  const auto entry = json::read<SnapshotEntry>(by_hand, Use::stored_data);
  ASSERT_TRUE(entry.has_value()) << entry.error().text();
  EXPECT_FALSE(entry->note.has_value());
  EXPECT_FALSE(entry->integrity_verified_at.has_value());
  EXPECT_FALSE(entry->integrity_ok.has_value());
  EXPECT_EQ(time::format_rfc3339_utc_z(entry->created_at), "2025-01-10T08:00:00Z");
  // Writing drops the unknown key, restores the missing ones as null and gives the time in UTC,
  // which yields the fixed text again.
  EXPECT_EQ(json::write(*entry).value(), manual_snapshot);
}

// The export manifest holds the raw cache as an optional field.
struct Manifest {
  std::optional<RawCacheEntry> raw_cache;
  static const json::RecordTable& json_table() {
    using namespace json::fields;
    // Built once, on the first call. Marking the field optional lets the key be missing
    // altogether.
    static const json::RecordTable table{"Manifest", {field<&Manifest::raw_cache>("raw_cache", optional)}};
    return table;
  }
};

TEST(RawCacheEntry, BothFiguresAreRequiredAndTheEntryItselfIsOptional) {
  const auto partial = json::read<RawCacheEntry>(R"({"file_count":2})", Use::stored_data);
  ASSERT_FALSE(partial.has_value());
  EXPECT_EQ(partial.error().message.rfind("missing field `total_size_bytes`", 0), 0u);
  // A missing key and an explicit null both read as no entry, while writing an empty manifest
  // gives the null form.
  EXPECT_FALSE(json::read<Manifest>("{}", Use::stored_data).value().raw_cache.has_value());
  EXPECT_FALSE(json::read<Manifest>(R"({"raw_cache":null})", Use::stored_data).value().raw_cache.has_value());
  const auto full = json::read<Manifest>(R"({"raw_cache":{"file_count":2,"total_size_bytes":10}})", Use::stored_data);
  ASSERT_TRUE(full.has_value());
  EXPECT_EQ(full->raw_cache->total_size_bytes, 10u);
  EXPECT_EQ(json::write(Manifest{}).value(), R"({"raw_cache":null})");
}

TEST(EndpointStats, IsWrittenWithNullForNoFetch) {
  EXPECT_EQ(json::write(EndpointStats{"wb_orders", 3, 1024, std::nullopt}).value(),
            R"({"endpoint":"wb_orders","count":3,"size_bytes":1024,"latest_fetched_at":null})");
}

TEST(CsvExportFile, IsWrittenWithItsPathOrFailsOnAPathThatIsNotUtf8) {
  // Letters outside ASCII must appear in the JSON as they are, without escapes.
  const std::filesystem::path dir = "/home/продавец/exports/csv_20250110-080000";
  EXPECT_EQ(json::write(CsvExportFile{"orders", dir / "orders.csv", 2, 40}).value(),
            R"({"table":"orders","path":")" + (dir / "orders.csv").string() +
                R"(","row_count":2,"size_bytes":40})");
  // The byte FF cannot occur in UTF-8. One such path makes the whole list fail to write.
  const auto broken = json::write(std::vector<CsvExportFile>{{"orders", "/tmp/\xFF/orders.csv", 2, 40}});
  ASSERT_FALSE(broken.has_value());
  EXPECT_EQ(broken.error().message, "path contains invalid UTF-8 characters");
}

}  // namespace
}  // namespace quillon::vault
