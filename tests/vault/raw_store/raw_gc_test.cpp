// Clean-up by age and of orphan files, and the figures of the store.

#include "tests/vault/raw_store/raw_store_test_support.h"
#include "vault/raw_store/raw_gc.h"
#include "vault/raw_store/raw_stats.h"

namespace quillon::vault::test {
namespace {

using namespace std::chrono_literals;

TEST_F(RawStoreTest, OlderThanDeletesNewestFirstAndStopsAtTheFirstFailure) {
  // Four answers an hour apart; the time of the last one serves as the cut-off, so the first three
  // are old and the last, exactly at the limit, has to stay.
  const auto oldest = put("a", "1", "x");
  clock_.advance(1h);
  const auto middle = put("b", "2", "x", 3);
  clock_.advance(1h);
  const auto newest_old = put("a", "3", "x", 2);
  clock_.advance(1h);
  const auto recent = put("a", "4", "x");
  // The middle blob cannot be removed: a folder that holds a file stands in its place.
  fs::remove(blob(middle));
  // A folder that is not empty cannot be removed like a file, so the deletion fails at this entry.
  fs::create_directories(blob(middle));
  testing::write_text(blob(middle) / "inside", "x");

  auto failed = gc_raw_older_than(connection(), root(), recent.fetched_at);
  ASSERT_FALSE(failed);
  EXPECT_TRUE(failed.error().message().starts_with("IO error at " + blob(middle).native() + ": "))
      << failed.error().message();
  // The newest old entry was handled before the failure and stays deleted, row and file; the
  // oldest comes after it and is untouched. A failed clean-up therefore keeps its finished part
  // and can simply be run again.
  EXPECT_EQ(get_raw_entry(connection(), newest_old.sha256).value(), std::nullopt);
  EXPECT_FALSE(fs::exists(blob(newest_old)));
  EXPECT_EQ(get_raw_entry(connection(), oldest.sha256).value(), oldest);
  EXPECT_TRUE(fs::exists(blob(oldest)));
  EXPECT_EQ(get_raw_entry(connection(), recent.sha256).value(), recent);

  fs::remove_all(blob(middle));
  auto done = gc_raw_older_than(connection(), root(), recent.fetched_at);
  ASSERT_TRUE(done) << done.error().message();
  // By now the middle row is gone as well, as the final count of 1 shows, but without a file to
  // remove it adds neither to `deleted` nor to the bytes freed.
  EXPECT_EQ(done->deleted, 1u);
  EXPECT_EQ(done->bytes_freed, static_cast<std::uint64_t>(oldest.compressed_bytes));
  EXPECT_EQ(integer("SELECT COUNT(*) FROM raw_index"), 1);
}

TEST_F(RawStoreTest, OlderThanCountsFromTheLatestPutThatStoredTheAnswerAgain) {
  struct Case {
    std::string_view name;
    std::optional<std::chrono::hours> stored_again_before_the_clean_up;
    bool kept;
  };
  // With the first put on day 0, the clean-up on day 40 and a limit of 30 days, the cut-off is day
  // 10. Stored again 35 days before means day 5, which is too old; 29 days before means day 11,
  // which is kept.
  const Case cases[] = {
      {"never stored again", std::nullopt, false},
      {"stored again 35 days before", 35 * 24h, false},
      {"stored again 29 days before", 29 * 24h, true},
      {"stored again the same day", 0h, true},
  };
  const auto first_put = clock_.now().utc;
  std::vector<RawIndexEntry> entries;
  for (const Case& c : cases) entries.push_back(put("wb_orders", std::string{c.name}, "[]"));
  // Forty days on, each answer fetched once more at its own time, identical to the first.
  const auto clean_up_at = first_put + 40 * 24h;
  // The cases stand in order of falling age, so the clock only moves forward: to day 5, day 11 and
  // day 40.
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    if (!cases[i].stored_again_before_the_clean_up) continue;
    clock_.advance(clean_up_at - *cases[i].stored_again_before_the_clean_up - clock_.now().utc);
    // A repeated put returns the first row with its old fetched_at. The clean-up therefore cannot
    // go by that column alone and needs the later time from elsewhere.
    EXPECT_EQ(put("wb_orders", std::string{cases[i].name}, "[]"), entries[i]) << "readers see the first put's row";
  }
  clock_.advance(clean_up_at - clock_.now().utc);

  auto done = gc_raw_older_than(connection(), root(), clean_up_at - 30 * 24h);
  ASSERT_TRUE(done) << done.error().message();
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const auto row = get_raw_entry(connection(), entries[i].sha256).value();
    EXPECT_EQ(row.has_value(), cases[i].kept) << cases[i].name;
    EXPECT_EQ(fs::exists(blob(entries[i])), cases[i].kept) << cases[i].name;
    if (row) EXPECT_EQ(row->fetched_at, first_put) << cases[i].name;
  }
  EXPECT_EQ(done->deleted, 2u);
}

TEST_F(RawStoreTest, OrphansAreOnlyUnknownBlobNamesInTheShards) {
  const auto known = put("a", "{}", "kept");
  const std::string shard = known.sha256.substr(0, 2);
  const std::string orphan = compute_raw_key("never", "put", "");
  std::string upper = known.sha256;
  std::ranges::transform(upper, upper.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  // The upper-case name differs from the known key only in case and still counts as unknown, so
  // names are compared exactly. The orphan lies in the known key's shard, whatever its own first
  // two digits are.
  const std::vector<std::string> deleted = {shard + "/" + orphan + ".json.zst", shard + "/" + upper + ".json.zst"};
  // Kept are the known blob, a temporary file beside it, a name one digit short of a key, and an
  // orphan one folder too deep. The temporary name matters because it may belong to a write still
  // under way.
  const std::vector<std::string> untouched = {
      shard + "/" + known.sha256 + ".json.zst",
      shard + "/" + known.sha256 + ".json.zst.0123456789abcdef0123456789abcdef.tmp",
      shard + "/" + orphan.substr(1) + ".json.zst",
      shard + "/deeper/" + orphan + ".json.zst",
  };
  for (const auto& file : deleted) testing::write_text(cache() / file, "x");
  for (const auto& file : untouched) {
    fs::create_directories((cache() / file).parent_path());
    // The known blob was already written by put() and must not be overwritten.
    if (!fs::exists(cache() / file)) testing::write_text(cache() / file, "x");
  }
  auto count = gc_raw_orphans(connection(), root());
  ASSERT_TRUE(count) << count.error().message();
  EXPECT_EQ(*count, 2u);
  auto expected = untouched;
  std::ranges::sort(expected);
  EXPECT_EQ(cache_files(), expected);
}

TEST_F(RawStoreTest, OrphanFilesDirectlyInTheCacheFolderCountToo) {
  fs::create_directories(cache());
  // This file lies beside the shard folders rather than in one, and the sweep has to look there
  // too.
  testing::write_text(cache() / (compute_raw_key("x", "", "") + ".json.zst"), "x");
  EXPECT_EQ(gc_raw_orphans(connection(), root()).value(), 1u);
}

TEST_F(RawStoreTest, OrphanSweepWithoutCacheFolderDeletesNothing) {
  EXPECT_EQ(gc_raw_orphans(connection(), root()).value(), 0u);
  // A sweep that finds no cache folder must neither fail nor create one.
  EXPECT_FALSE(fs::exists(cache()));
}

TEST_F(RawStoreTest, StatsOfAnEmptyStore) {
  auto stats = raw_store_stats(connection());
  ASSERT_TRUE(stats) << stats.error().message();
  EXPECT_EQ(stats->total_files, 0u);
  EXPECT_EQ(stats->total_size_bytes, 0u);
  EXPECT_EQ(stats->latest_fetched_at, std::nullopt);
  EXPECT_TRUE(stats->per_endpoint.empty());
}

TEST_F(RawStoreTest, CompressedSumIsNoneOnAnEmptyIndexAndNeverBelowZero) {
  // SQL's SUM over no rows is NULL, not 0; the raw query passes that on, and the total turns it
  // into 0.
  auto sum = query_single_row(connection(), queries::raw_compressed_sum, {}, optional_integer_reader);
  ASSERT_TRUE(sum);
  EXPECT_EQ(*sum, std::nullopt);
  EXPECT_EQ(raw_total_compressed_bytes(connection()).value(), 0u);
  // The sum is -5 + 3 = -2, which has to be raised to 0 before it becomes unsigned, or it would
  // turn into a huge number. As text, 'garbage' sorts after any time that starts with a digit, so
  // it is the maximum.
  insert_raw_row(connection(), "k1", "neg", "garbage", -5);
  insert_raw_row(connection(), "k2", "pos", "2024-05-01T00:00:00+00:00", 3);
  EXPECT_EQ(raw_total_compressed_bytes(connection()).value(), 0u);

  auto stats = raw_store_stats(connection());
  ASSERT_TRUE(stats) << stats.error().message();
  EXPECT_EQ(stats->total_files, 2u);
  // MAX(fetched_at) is the text 'garbage', which reads as no time.
  EXPECT_EQ(stats->latest_fetched_at, std::nullopt);
  ASSERT_EQ(stats->per_endpoint.size(), 2u);
  EXPECT_EQ(stats->per_endpoint[0].endpoint, "neg");
  // The lower limit of 0 holds for each endpoint as well: -5 is shown as 0, while the other
  // endpoint keeps its 3 bytes and its readable time.
  EXPECT_EQ(stats->per_endpoint[0].size_bytes, 0u);
  EXPECT_EQ(stats->per_endpoint[0].latest_fetched_at, std::nullopt);
  EXPECT_EQ(stats->per_endpoint[1].size_bytes, 3u);
  EXPECT_EQ(stats->per_endpoint[1].latest_fetched_at, instant("2024-05-01T00:00:00Z"));
}

}  // namespace
}  // namespace quillon::vault::test
