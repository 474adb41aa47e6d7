// Listing, deleting and clearing raw entries.

#include "tests/vault/raw_store/raw_store_test_support.h"
#include "vault/raw_store/raw_gc.h"

namespace quillon::vault::test {
namespace {

using namespace std::chrono_literals;

// Each entry's params text is a digit, "1", "2" or "3" in order of storing, so a listing can be
// compared as a short string such as "32".
class RawListingTest : public RawStoreTest {
 protected:
  // Entries of "a" (seller 1), "b" (seller 2) and "a" (seller 2), an hour apart: t1 < t2 < t3.
  void SetUp() override {
    // The base class must run first: it creates the database and opens the connection that put()
    // writes through.
    RawStoreTest::SetUp();
    // The times are taken from the returned entries, so the queries below compare against the
    // instants the store itself recorded.
    t1_ = put("a", "1", "x").fetched_at;
    clock_.advance(1h);
    t2_ = put("b", "2", "x", 2).fetched_at;
    clock_.advance(1h);
    t3_ = put("a", "3", "x", 2).fetched_at;
  }

  // The parameter texts of the listed entries, in listing order.
  std::string listed(const RawQuery& query) {
    auto entries = list_raw_entries(connection(), query);
    // A failed listing becomes text that matches no expected string, so the failed case prints the
    // error message.
    if (!entries) return "error: " + entries.error().message();
    std::string params;
    for (const auto& entry : *entries) params += entry.params_json;
    return params;
  }

  time::UtcInstant t1_, t2_, t3_;
};

TEST_F(RawListingTest, FiltersAndOrder) {
  struct Case {
    const char* name;
    RawQuery query;
    const char* params;
  };
  // Listings run newest first, hence "321" without a filter. The lower bound is inclusive and the
  // upper one exclusive: from t2 keeps entry 2, before t2 drops it, and equal bounds give nothing.
  // In the combined case entry 3 matches endpoint and seller but lies exactly at t3, while entry 1
  // belongs to seller 1, so the result is empty. The endpoint with a quote in it has to be
  // compared as plain text.
  const Case cases[] = {
      {"no filter", {}, "321"},
      {"from t2", {.fetched_from = t2_}, "32"},
      {"before t2", {.fetched_before = t2_}, "1"},
      {"from = before", {.fetched_from = t2_, .fetched_before = t2_}, ""},
      {"endpoint a", {.endpoint = "a"}, "31"},
      {"seller 2", {.seller_id = 2}, "32"},
      {"endpoint a, seller 2, before t3", {.endpoint = "a", .seller_id = 2, .fetched_before = t3_}, ""},
      {"no such endpoint", {.endpoint = "a' OR 1=1 --"}, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(listed(c.query), c.params) << c.name;
}

TEST_F(RawListingTest, FetchedAtReadsAnyRfc3339AndGarbageFailsTheWholeListing) {
  // The store writes the offset as +00:00, so a Z form shows that reading accepts other spellings.
  // The new date is also older than entry 3, which keeps this row last in the listing.
  run("UPDATE raw_index SET fetched_at = '2024-05-01T00:00:00Z' WHERE params_json = '1'");
  auto entries = list_raw_entries(connection(), {.endpoint = "a"});
  ASSERT_TRUE(entries) << entries.error().message();
  ASSERT_EQ(entries->size(), 2u);
  EXPECT_EQ(entries->back().fetched_at, instant("2024-05-01T00:00:00Z"));
  auto one = get_raw_entry(connection(), entries->back().sha256);
  // The result is an expected holding an optional, so both the call and the lookup must have
  // succeeded before the entry is read.
  ASSERT_TRUE(one && *one);
  EXPECT_EQ((*one)->fetched_at, instant("2024-05-01T00:00:00Z"));

  // Only entry 2 is damaged. The other two rows are still readable, yet the listing must return an
  // error rather than skip the bad row.
  run("UPDATE raw_index SET fetched_at = 'garbage' WHERE params_json = '2'");
  auto failed = list_raw_entries(connection(), {});
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().message(),
            "SQLite error: Conversion error from type Text at index: 5, input contains invalid characters");
}

TEST_F(RawListingTest, ExistenceAndOneRow) {
  const auto entry = put("c", "{}", "y");
  // Calling value() throws on an error, so a failed query cannot pass for a key that does not
  // exist.
  EXPECT_EQ(raw_key_exists(connection(), entry.sha256).value(), true);
  EXPECT_EQ(raw_key_exists(connection(), compute_raw_key("c", "{}", "z")).value(), false);
  EXPECT_EQ(get_raw_entry(connection(), entry.sha256).value(), entry);
  EXPECT_EQ(get_raw_entry(connection(), "nope").value(), std::nullopt);
}

TEST_F(RawStoreTest, DeleteRemovesRowAndFileAndIgnoresAnUnknownKey) {
  const auto kept = put("a", "{}", "1");
  const auto gone = put("a", "{}", "2");
  // Deleting a key that was never stored counts as success and must leave both entries alone.
  ASSERT_TRUE(delete_raw_entry(connection(), root(), compute_raw_key("never", "stored", "")));
  ASSERT_TRUE(delete_raw_entry(connection(), root(), gone.sha256));
  EXPECT_EQ(get_raw_entry(connection(), gone.sha256).value(), std::nullopt);
  EXPECT_FALSE(fs::exists(blob(gone)));
  EXPECT_TRUE(fs::exists(blob(kept)));
  EXPECT_EQ(integer("SELECT COUNT(*) FROM raw_index"), 1);
}

TEST_F(RawStoreTest, ClearWithoutCacheFolderCreatesIt) {
  insert_raw_row(connection(), "k1", "e", "t", 10);
  insert_raw_row(connection(), "k2", "e", "t", 5);
  auto counts = clear_raw_store(connection(), root());
  ASSERT_TRUE(counts) << counts.error().message();
  // No files exist here, so the 15 bytes freed can only come from the rows' compressed sizes, 10 +
  // 5.
  EXPECT_EQ(counts->index_rows, 2u);
  EXPECT_EQ(counts->files, 0u);
  EXPECT_EQ(counts->bytes_freed, 15u);
  EXPECT_TRUE(fs::is_directory(cache()));
  EXPECT_EQ(integer("SELECT COUNT(*) FROM raw_index"), 0);
}

TEST_F(RawStoreTest, ClearCountsShardEntriesAndPlainFilesAndEmptiesTheFolder) {
  insert_raw_row(connection(), "k1", "e", "t", 1000);
  // Three files lie in two subfolders and one directly in the cache folder, which gives the count
  // of 4. Each holds one byte, so the 1000 bytes freed again come from the row and not from the
  // disk.
  for (const char* file : {"ab/1", "ab/2", "cd/3", "plain"}) {
    fs::create_directories((cache() / file).parent_path());
    testing::write_text(cache() / file, "x");
  }
  auto counts = clear_raw_store(connection(), root());
  ASSERT_TRUE(counts) << counts.error().message();
  EXPECT_EQ(counts->index_rows, 1u);
  EXPECT_EQ(counts->files, 4u);
  EXPECT_EQ(counts->bytes_freed, 1000u);
  EXPECT_TRUE(fs::is_directory(cache()));
  EXPECT_TRUE(fs::is_empty(cache()));
}

}  // namespace
}  // namespace quillon::vault::test
