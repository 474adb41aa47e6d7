// Putting answers into the raw store: the key, the blob, the row, and when a put reuses a row.

#include <regex>

#include "core/hash/sha256.h"
#include "vault/raw_store/raw_blob.h"
#include "tests/vault/raw_store/raw_store_test_support.h"

namespace quillon::vault::test {
namespace {

using namespace std::chrono_literals;

// The three parts are hashed as one string with no separator between them, as the second check
// spells out.
TEST(RawKey, IsTheHashOfEndpointParamsAndBodyJoined) {
  EXPECT_EQ(compute_raw_key("", "", ""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
  EXPECT_EQ(compute_raw_key("wb_analytics", R"({"date":"2024-05-01"})", "[]"),
            hash::sha256_hex(R"(wb_analytics{"date":"2024-05-01"}[])"));
}

TEST_F(RawStoreTest, PutTwiceGivesOneRowAndOneFileOfTheBody) {
  auto first = raw_store::put(connection(), root(), "wb_analytics", "v2", R"({"date":"2024-05-01"})", 1, "[]",
                              "application/json");
  ASSERT_TRUE(first) << first.error().message();
  // With the clock moved on, a second put that wrote a new time would return an entry different
  // from the first.
  clock_.advance(1h);
  auto second = raw_store::put(connection(), root(), "wb_analytics", "v2", R"({"date":"2024-05-01"})", 1, "[]",
                               "application/json");
  ASSERT_TRUE(second) << second.error().message();
  EXPECT_EQ(*first, *second);

  EXPECT_EQ(integer("SELECT COUNT(*) FROM raw_index"), 1);
  EXPECT_EQ(first->sha256, hash::sha256_hex(R"(wb_analytics{"date":"2024-05-01"}[])"));
  EXPECT_EQ(text_of(connection(), "SELECT sha256 FROM raw_index"), first->sha256);
  // This is the length of the body before compression: "[]" is 2 bytes.
  EXPECT_EQ(first->size_bytes, 2);
  EXPECT_EQ(first->content_type, "application/json");
  EXPECT_EQ(first->api_version, "v2");
  // The blob lies in a folder named after the first two characters of its key, and the file name
  // repeats the whole key.
  const fs::path file = cache() / first->sha256.substr(0, 2) / (first->sha256 + ".json.zst");
  EXPECT_EQ(first->compressed_bytes, static_cast<std::int64_t>(fs::file_size(file)));
  EXPECT_EQ(zstd_decoded(file), "[]");
  EXPECT_EQ(cache_files(), std::vector<std::string>{first->sha256.substr(0, 2) + "/" + first->sha256 + ".json.zst"});

  // The column is read as raw text, bypassing the store's own parsing. It still shows the time of
  // the first put, an hour before the second.
  const std::string stored = text_of(connection(), "SELECT fetched_at FROM raw_index");
  EXPECT_EQ(stored, "2025-03-01T08:15:42+00:00");
  EXPECT_EQ(first->fetched_at, *time::parse_rfc3339(clock_start));
}

TEST_F(RawStoreTest, FetchedAtShowsTheFewestFractionDigitsWithOffset) {
  // The fraction may be missing or have exactly 3, 6 or 9 digits.
  const std::regex form(R"(^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d(\.\d{3}|\.\d{6}|\.\d{9})?\+00:00$)");
  // The steps add up, because the clock is advanced and not set: no fraction, then .120, then
  // .120005, then .120005007. Each step's count also serves as params, which gives every entry a
  // key and a row of its own.
  for (const auto step : {std::chrono::nanoseconds(0), std::chrono::nanoseconds(120ms), std::chrono::nanoseconds(5us),
                          std::chrono::nanoseconds(7)}) {
    clock_.advance(step);
    const auto entry = put("e", std::to_string(step.count()), "x");
    const std::string stored =
        text_of(connection(), "SELECT fetched_at FROM raw_index WHERE sha256 = '" + entry.sha256 + "'");
    EXPECT_TRUE(std::regex_match(stored, form)) << stored;
  }
  // The first 19 characters are the date and time down to the second, so the text from position 20
  // is the fraction and the offset. Sorting by text matches the order in time here because "+"
  // sorts before both "." and the digits.
  EXPECT_EQ(text_of(connection(), "SELECT group_concat(substr(fetched_at, 20), ' ') FROM (SELECT fetched_at FROM "
                                  "raw_index ORDER BY fetched_at)"),
            "+00:00 .120+00:00 .120005+00:00 .120005007+00:00");
}

TEST_F(RawStoreTest, PutRules) {
  const auto original = put("wb_stocks", R"({"date":"2024-05-01"})", R"([{"a":1}])");
  // An hour later, a reused row is recognisable by its old time, since the returned entry must
  // equal the original in full.
  clock_.advance(1h);
  struct Case {
    const char* name;
    const char* endpoint;
    const char* version;
    const char* params;
    std::int64_t seller;
    const char* content_type;
    bool new_entry;
  };
  // The body is the same in each case. Endpoint and params are part of the key, so changing either
  // gives a new entry. Seller, version and content type are not, so changing one of them returns
  // the first entry unchanged.
  const Case cases[] = {
      {"another endpoint", "wb_analytics", "v1", R"({"date":"2024-05-01"})", 1, "application/json", true},
      {"other params", "wb_stocks", "v1", R"({"date":"2024-05-02"})", 1, "application/json", true},
      {"seller 2", "wb_stocks", "v1", R"({"date":"2024-05-01"})", 2, "application/json", false},
      {"version v9", "wb_stocks", "v9", R"({"date":"2024-05-01"})", 1, "application/json", false},
      {"text/csv", "wb_stocks", "v1", R"({"date":"2024-05-01"})", 1, "text/csv", false},
  };
  // The original put already made one row; the two cases marked as new bring the count to 3.
  std::int64_t rows = 1;
  for (const Case& c : cases) {
    auto entry = raw_store::put(connection(), root(), c.endpoint, c.version, c.params, c.seller, R"([{"a":1}])",
                                c.content_type);
    ASSERT_TRUE(entry) << c.name << ": " << entry.error().message();
    if (c.new_entry) {
      ++rows;
      EXPECT_NE(entry->sha256, original.sha256) << c.name;
      EXPECT_TRUE(fs::exists(blob(*entry))) << c.name;
    } else {
      EXPECT_EQ(*entry, original) << c.name;
    }
    EXPECT_EQ(integer("SELECT COUNT(*) FROM raw_index"), rows) << c.name;
  }
  // One file for the original and one for each new entry; the reused ones add none.
  EXPECT_EQ(cache_files().size(), 3u);
}

TEST_F(RawStoreTest, PutRewritesAMissingBlobAndKeepsTheOldRow) {
  const auto original = put("wb_stocks", "{}", "[1,2,3]");
  // The row stays while its file goes, so the next put finds the key in the index and still has to
  // write the blob again. The entry it returns keeps the time from 24 hours earlier.
  fs::remove(blob(original));
  clock_.advance(24h);
  EXPECT_EQ(put("wb_stocks", "{}", "[1,2,3]"), original);
  EXPECT_EQ(zstd_decoded(blob(original)), "[1,2,3]");
}

TEST_F(RawStoreTest, EmptyBodyIsStoredAsAnEmptyFrame) {
  const auto entry = put("wb_antifraud_details", "{}", "");
  EXPECT_EQ(entry.sha256, hash::sha256_hex("wb_antifraud_details{}"));
  EXPECT_EQ(entry.size_bytes, 0);
  // A zstd frame has a header even when it holds no data, so the file is not empty although the
  // body is.
  EXPECT_GT(entry.compressed_bytes, 0);
  EXPECT_EQ(entry.compressed_bytes, static_cast<std::int64_t>(fs::file_size(blob(entry))));
  // The body is read back through the store's own reader here and through the test's decoder
  // below, and both must give an empty string.
  auto body = read_raw_blob(root(), entry.sha256);
  ASSERT_TRUE(body) << body.error().message();
  EXPECT_EQ(*body, "");
  EXPECT_EQ(zstd_decoded(blob(entry)), "");
}

TEST_F(RawStoreTest, TwoConnectionsPuttingOneAnswerEndWithOneRowAndOneFile) {
  auto other = connect();
  const auto first = put("wb_orders", "{}", "[7]");
  // The puts run one after the other. Version, seller and content type differ from the first put,
  // but the key does not, so the second connection must find the row written by the first.
  auto second = raw_store::put(other, root(), "wb_orders", "v3", "{}", 5, "[7]", std::nullopt);
  ASSERT_TRUE(second) << second.error().message();
  EXPECT_EQ(*second, first);
  EXPECT_EQ(integer("SELECT COUNT(*) FROM raw_index"), 1);
  EXPECT_EQ(cache_files().size(), 1u);
}

TEST_F(RawStoreTest, FailedBlobWriteInsertsNoRow) {
  fs::create_directories(root());
  // A plain file at the cache folder's path makes it impossible to create anything below it, so
  // the blob write fails.
  testing::write_text(cache(), "a file where the folder should be");
  auto entry = raw_store::put(connection(), root(), "wb_orders", "v1", "{}", 1, "[1]", "application/json");
  ASSERT_FALSE(entry);
  // Only the start of the message is compared: the error names some path below the cache folder,
  // and the system's own text follows.
  EXPECT_TRUE(entry.error().message().starts_with("IO error at " + cache().native() + "/")) << entry.error().message();
  // A row without its blob would list an answer that cannot be read, so the failure must leave the
  // index empty.
  EXPECT_EQ(integer("SELECT COUNT(*) FROM raw_index"), 0);
}

}  // namespace
}  // namespace quillon::vault::test
