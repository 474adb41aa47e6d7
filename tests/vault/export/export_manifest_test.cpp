// Reading a manifest back: the forms a reader accepts and the ones it refuses.

#include <gtest/gtest.h>

#include "core/time/rfc3339.h"
#include "vault/export/export_manifest.h"

namespace quillon::vault {
namespace {

constexpr std::string_view primary_db =
    R"({"file":"data/primary.db","sha256":"ab","size_bytes":7,"row_counts":{"t":3}})";

std::string manifest_with(std::string_view exported_at, std::string_view schema_version, std::string_view include_raw,
                          std::string_view tail = "") {
  return std::string(R"({"format_version":"1.0","exported_at":")") + std::string(exported_at) +
         R"(","app_version":"0.1.0","vault_id":"v","schema_version":)" + std::string(schema_version) +
         R"(,"primary_db":)" + std::string(primary_db) + R"(,"include_raw":)" + std::string(include_raw) +
         std::string(tail) + "}";
}

TEST(ExportManifestReading, AcceptedForms) {
  const struct {
    std::string_view name;
    std::string text;
    bool has_raw_cache;
  } cases[] = {
      {"raw_cache absent", manifest_with("2025-06-01T08:15:30Z", "13", "false"), false},
      {"raw_cache null", manifest_with("2025-06-01T08:15:30Z", "13", "false", R"(,"raw_cache":null)"), false},
      {"raw_cache given", manifest_with("2025-06-01T08:15:30Z", "13", "true",
                                        R"(,"raw_cache":{"file_count":2,"total_size_bytes":9},"further":[1])"),
       true},
      {"array of eight",
       R"(["1.0","2025-06-01T08:15:30Z","0.1.0","v",13,["data/primary.db","ab",7,{"t":3}],true,[2,9]])", true},
      {"lower-case utc and a blank", manifest_with("2025-06-01 08:15:30utc", "13", "false"), false},
  };
  for (const auto& c : cases) {
    auto manifest = read_manifest(c.text);
    ASSERT_TRUE(manifest) << c.name << ": " << manifest.error();
    EXPECT_EQ(manifest->exported_at, *time::parse_rfc3339("2025-06-01T08:15:30Z")) << c.name;
    EXPECT_EQ(manifest->schema_version, 13u) << c.name;
    EXPECT_EQ(manifest->primary_db.row_counts.at("t"), 3u) << c.name;
    EXPECT_EQ(manifest->raw_cache.has_value(), c.has_raw_cache) << c.name;
    if (c.has_raw_cache) {
      EXPECT_EQ(manifest->raw_cache->total_size_bytes, 9u) << c.name;
    }
  }
}

TEST(ExportManifestReading, RefusedForms) {
  const struct {
    std::string_view name;
    std::string text;
    std::string_view message_holds;
  } cases[] = {
      {"a key twice", manifest_with("2025-06-01T08:15:30Z", "13", "false", R"(,"vault_id":"w")"), "vault_id"},
      {"schema version past 32 bits", manifest_with("2025-06-01T08:15:30Z", "4294967296", "false"), ""},
      {"include_raw as a number", manifest_with("2025-06-01T08:15:30Z", "13", "1"), ""},
      {"raw_cache without its size", manifest_with("2025-06-01T08:15:30Z", "13", "true", R"(,"raw_cache":{"file_count":1})"),
       "total_size_bytes"},
      {"no offset", manifest_with("2025-06-01T08:15:30", "13", "false"), ""},
      {"no primary_db", R"({"format_version":"1.0","exported_at":"2025-06-01T08:15:30Z","app_version":"0.1.0",)"
                        R"("vault_id":"v","schema_version":13,"include_raw":false})",
       "primary_db"},
  };
  for (const auto& c : cases) {
    auto manifest = read_manifest(c.text);
    ASSERT_FALSE(manifest) << c.name;
    EXPECT_NE(manifest.error().find(c.message_holds), std::string::npos) << c.name << ": " << manifest.error();
  }
}

TEST(ExportManifestWriting, ReadsBackWhatItWrites) {
  ExportManifest manifest{.exported_at = *time::parse_rfc3339("2025-06-01T08:15:30.25Z"),
                          .app_version = "0.1.0",
                          .vault_id = "Хранилище",
                          .schema_version = 13};
  const std::string text = write_manifest(manifest);
  EXPECT_NE(text.find("\"vault_id\": \"Хранилище\""), std::string::npos) << text;
  EXPECT_NE(text.find("\"row_counts\": {}"), std::string::npos) << text;
  auto back = read_manifest(text);
  ASSERT_TRUE(back) << back.error();
  EXPECT_EQ(back->exported_at, manifest.exported_at);
  EXPECT_EQ(back->vault_id, manifest.vault_id);
}

}  // namespace
}  // namespace quillon::vault
