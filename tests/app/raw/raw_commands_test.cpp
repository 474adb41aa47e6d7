// The raw store's maintenance commands through the dispatcher.

#include <stdexcept>

#include <gtest/gtest.h>

#include "app/raw/raw_commands.h"
#include "tests/app/vault_commands/vault_commands_test_support.h"
#include "tests/vault/raw_store/raw_store_test_support.h"
#include "tests/vault/vault_test_support.h"
#include "vault/meta.h"
#include "vault/raw_store/raw_key.h"
#include "vault/raw_store/raw_store.h"

namespace quillon::app::test {
namespace {

using namespace std::chrono_literals;

// The raw store reads and writes the current schema's index.
class RawCommandsTest : public VaultCommandsTest {
 protected:
  RawCommandsTest() : VaultCommandsTest("vault", vault::CURRENT_SCHEMA_VERSION) {}

  // Stores a "[]" body as fetched at the fake clock's present time, so a test sets an entry's age
  // by advancing clock_ between calls. A failure throws, since gtest's ASSERT macros work only in
  // functions returning void.
  vault::RawIndexEntry put(std::string_view endpoint, std::string_view params) {
    auto connection = connect();
    auto entry = vault::raw_store::put(connection, root(), endpoint, "v1", params, 1, "[]", "application/json");
    if (!entry) throw std::runtime_error(entry.error().message());
    return *entry;
  }

  fs::path blob(const vault::RawIndexEntry& entry) const { return vault::raw_blob_path(root(), entry.sha256).value(); }

  // Writes the setting past the command and its limit check, so that texts the command would
  // refuse can be stored.
  void set_ttl_text(std::string_view text) {
    auto connection = connect();
    ASSERT_TRUE(vault::meta_set(connection, "raw_ttl_months", text));
  }

  std::int64_t raw_rows() { return std::stoll(shared_text("SELECT CAST(COUNT(*) AS TEXT) FROM raw_index")); }

  // An exception that leaves the callback reaches the caller and also spoils the shared database:
  // later commands answer "db mutex poisoned". Connections opened by connect() still work.
  void poison() {
    EXPECT_THROW((void)state_->db->with_connection(
                     [](sqlite::Connection&) -> std::expected<void, sqlite::Error> { throw std::runtime_error("died"); }),
                 std::runtime_error);
  }
};

TEST_F(RawCommandsTest, StatsOfAnEmptyStore) {
  EXPECT_EQ(body("raw_get_stats"), R"({"total_files":0,"total_size_bytes":0,"latest_fetched_at":null,"per_endpoint":[]})");
}

TEST_F(RawCommandsTest, StatsListEndpointsInOrderWithTimesInZ) {
  const auto stocks = put("wb_stocks", "1");
  // The half second shows how times are written: 08:15:42 appears without a fraction, and the
  // later entry as 43.500.
  clock_.advance(1500ms);
  const auto analytics = put("wb_analytics", "1");
  const auto broken = put("wb_orders", "1");
  auto connection = connect();
  // "garbage" sorts after any text that begins with a digit, so it wins the textual maximum and
  // turns the whole store's latest time into null. Its file and size are still counted.
  vault::test::run_sql(connection, "UPDATE raw_index SET fetched_at = 'garbage' WHERE endpoint = 'wb_orders'");
  const auto size = [](const vault::RawIndexEntry& entry) { return std::to_string(entry.compressed_bytes); };
  EXPECT_EQ(body("raw_get_stats"),
            R"({"total_files":3,"total_size_bytes":)" +
                std::to_string(stocks.compressed_bytes + analytics.compressed_bytes + broken.compressed_bytes) +
                R"(,"latest_fetched_at":null,"per_endpoint":[)" +
                R"({"endpoint":"wb_analytics","count":1,"size_bytes":)" + size(analytics) +
                R"(,"latest_fetched_at":"2025-03-01T08:15:43.500Z"},)" +
                R"({"endpoint":"wb_orders","count":1,"size_bytes":)" + size(broken) + R"(,"latest_fetched_at":null},)" +
                R"({"endpoint":"wb_stocks","count":1,"size_bytes":)" + size(stocks) +
                R"(,"latest_fetched_at":"2025-03-01T08:15:42Z"}]})");
  // MAX over the texts is "garbage"; without that row the newest time shows.
  vault::test::run_sql(connection, "DELETE FROM raw_index WHERE endpoint = 'wb_orders'");
  // The match runs on into "per_endpoint", which ties it to the store's own time; the analytics
  // endpoint shows the same time further on.
  EXPECT_NE(body("raw_get_stats").find(R"("latest_fetched_at":"2025-03-01T08:15:43.500Z","per_endpoint")"),
            std::string::npos);
}

TEST_F(RawCommandsTest, NegativeCompressedSizeCountsAsZero) {
  auto connection = connect();
  // The row is inserted directly with a size of -5. It counts as one file of no bytes, and its
  // +00:00 offset is answered as Z.
  vault::test::insert_raw_row(connection, "k", "neg", "2024-05-01T00:00:00+00:00", -5);
  EXPECT_EQ(body("raw_get_stats"),
            R"({"total_files":1,"total_size_bytes":0,"latest_fetched_at":"2024-05-01T00:00:00Z","per_endpoint":[)"
            R"({"endpoint":"neg","count":1,"size_bytes":0,"latest_fetched_at":"2024-05-01T00:00:00Z"}]})");
}

TEST_F(RawCommandsTest, CleanUpByAgeRemovesWhatIsOlderThanThirtyDaysAMonth) {
  const auto old = put("wb_stocks", "old");
  clock_.advance(48h);
  const auto young = put("wb_stocks", "young");
  // The ages are now 48 hours plus 29 days, that is 31 days, for the old entry and 29 days for the
  // young one, on either side of the 30 days a month stands for.
  clock_.advance(29 * 24h);
  EXPECT_EQ(body("raw_gc_by_ttl", R"({"months":1})"),
            R"({"deleted":1,"bytes_freed":)" + std::to_string(old.compressed_bytes) + "}");
  EXPECT_FALSE(fs::exists(blob(old)));
  EXPECT_TRUE(fs::exists(blob(young)));
  EXPECT_EQ(body("raw_gc_by_ttl", R"({"months":1})"), R"({"deleted":0,"bytes_freed":0})");
}

TEST_F(RawCommandsTest, CleanUpByAgeStopsAtTheFirstFailingEntry) {
  const auto oldest = put("a", "1");
  clock_.advance(1h);
  const auto middle = put("a", "2");
  clock_.advance(1h);
  const auto newest = put("a", "3");
  clock_.advance(31 * 24h);
  fs::remove(blob(middle));
  // A directory with a file in it takes the blob's place, so removing it as a plain file fails on
  // the middle entry alone.
  fs::create_directories(blob(middle));
  quillon::testing::write_text(blob(middle) / "x", "x");
  const std::string refused = error("raw_gc_by_ttl", R"({"months":1})");
  EXPECT_TRUE(refused.starts_with("IO error at " + blob(middle).native() + ": ")) << refused;
  // Entries are taken newest first: the newest is gone, the middle one fails, and the oldest is
  // never reached.
  EXPECT_FALSE(fs::exists(blob(newest)));
  EXPECT_TRUE(fs::exists(blob(oldest)));
  // Two of three rows are gone although only one blob was removed, so the failing entry lost its
  // row while its path stayed behind.
  EXPECT_EQ(raw_rows(), 1);
}

TEST_F(RawCommandsTest, CleanUpByAgeRefusesZeroAndSaturatesHugeMonthCounts) {
  const auto entry = put("a", "1");
  // 200 years of 365 days are 73000 days. The 2400 months used at the end are 72000 days, just
  // short of that age, so the entry is then due.
  clock_.advance(24h * 365 * 200);
  EXPECT_EQ(error("raw_gc_by_ttl", R"({"months":0})"),
            "TTL должен быть ≥ 1 месяца. Используйте «Очистить всё» если нужно стереть весь raw layer.");
  // So many months reach back before the earliest instant there is, so nothing is old enough; the
  // count must not wrap round into a recent cutoff that deletes everything.
  EXPECT_EQ(body("raw_gc_by_ttl", R"({"months":4294967295})"), R"({"deleted":0,"bytes_freed":0})");
  EXPECT_EQ(raw_rows(), 1);
  EXPECT_EQ(error("raw_gc_by_ttl"),
            "invalid args `months` for command `raw_gc_by_ttl`: command raw_gc_by_ttl missing required key months");
  EXPECT_EQ(error("raw_gc_by_ttl", R"({"months":-1})"),
            "invalid args `months` for command `raw_gc_by_ttl`: invalid value: integer `-1`, expected u32");
  EXPECT_EQ(body("raw_gc_by_ttl", R"({"months":2400})"),
            R"({"deleted":1,"bytes_freed":)" + std::to_string(entry.compressed_bytes) + "}");
}

TEST(RawTtlCutoff, IsThirtyDaysAMonthAndNoneBeforeTheEarliestInstant) {
  const auto now = vault::instant("2025-03-01T08:15:42.25Z");
  // March 1 less 30 days is January 30: a month is a fixed length here, not a calendar month, and
  // the fraction of the second is kept.
  EXPECT_EQ(raw::raw_ttl_cutoff(now, 1), vault::instant("2025-01-30T08:15:42.25Z"));
  EXPECT_EQ(raw::raw_ttl_cutoff(now, 3000), vault::instant("1778-10-02T08:15:42.25Z"));
  EXPECT_EQ(raw::raw_ttl_cutoff(now, 4200), vault::instant("1680-03-09T08:15:42.25Z"));
  // 4200 months, or 126000 days, still give an instant, while 4300 months, or 129000 days, do not;
  // the result is then absent rather than clamped.
  EXPECT_EQ(raw::raw_ttl_cutoff(now, 4300), std::nullopt);
  EXPECT_EQ(raw::raw_ttl_cutoff(now, 4294967295u), std::nullopt);
}

TEST_F(RawCommandsTest, OrphanSweep) {
  EXPECT_EQ(body("raw_gc_orphans"), R"({"deleted":0})");
  const auto kept = put("a", "1");
  // The stray file has a well-formed key for its name and lies beside the kept blob, so only its
  // lack of an index row sets it apart.
  quillon::testing::write_text(blob(kept).parent_path() / (vault::compute_raw_key("x", "", "") + ".json.zst"), "x");
  EXPECT_EQ(body("raw_gc_orphans"), R"({"deleted":1})");
  EXPECT_TRUE(fs::exists(blob(kept)));
}

TEST_F(RawCommandsTest, TtlSetting) {
  EXPECT_EQ(body("raw_get_ttl_months"), "null");
  // The refusal comes before anything is written, as the null read back next shows; 240 itself is
  // still accepted.
  EXPECT_EQ(error("raw_set_ttl_months", R"({"months":241})"), "TTL слишком велик (241 мес.); максимум 240.");
  EXPECT_EQ(body("raw_get_ttl_months"), "null");
  EXPECT_EQ(body("raw_set_ttl_months", R"({"months":240})"), "null");
  EXPECT_EQ(body("raw_get_ttl_months"), "240");
  EXPECT_EQ(error("raw_set_ttl_months", R"({"months":4294967295})"),
            "TTL слишком велик (4294967295 мес.); максимум 240.");
  EXPECT_EQ(body("raw_get_ttl_months"), "240");
  // Zero is accepted here, unlike in the clean-up by age. The row stays in _meta with nothing
  // between the brackets, and the setting reads back as null.
  EXPECT_EQ(body("raw_set_ttl_months", R"({"months":0})"), "null");
  EXPECT_EQ(shared_text("SELECT '[' || value || ']' FROM _meta WHERE key = 'raw_ttl_months'"), "[]");
  EXPECT_EQ(body("raw_get_ttl_months"), "null");
}

TEST_F(RawCommandsTest, StoredTtlTextReadsOnlyAsAPlainNumber) {
  // One leading plus is allowed, and the value has to fit 32 unsigned bits: 4294967295 reads, one
  // more gives null. The limit of 240 applies only to setting, so larger stored numbers are
  // answered as they stand, and so is a stored 0.
  const std::pair<const char*, const char*> cases[] = {
      {"+12", "12"}, {"12", "12"}, {"0", "0"}, {"4294967295", "4294967295"},
      {"", "null"}, {"-1", "null"}, {"12a", "null"}, {" 12", "null"}, {"4294967296", "null"},
      {"+", "null"}, {"++1", "null"}, {"+-1", "null"}, {"1.0", "null"},
  };
  for (const auto& [stored, answer] : cases) {
    set_ttl_text(stored);
    EXPECT_EQ(body("raw_get_ttl_months"), answer) << '"' << stored << '"';
  }
}

TEST_F(RawCommandsTest, PoisonedDatabaseChangesNothing) {
  const auto entry = put("a", "1");
  quillon::testing::write_text(blob(entry).parent_path() / (vault::compute_raw_key("x", "", "") + ".json.zst"), "x");
  // At 90 days the entry is past the one-month limit, and the stray file is there for the sweep,
  // so both clean-ups would have something to delete if they ran.
  clock_.advance(24h * 90);
  poison();
  const std::pair<const char*, const char*> calls[] = {
      {"raw_get_stats", "{}"},
      {"raw_gc_by_ttl", R"({"months":1})"},
      {"raw_gc_orphans", "{}"},
      {"raw_get_ttl_months", "{}"},
      {"raw_set_ttl_months", R"({"months":12})"},
  };
  for (const auto& [command, payload] : calls) EXPECT_EQ(error(command, payload), "db mutex poisoned") << command;
  // The checks need a connection of their own, because the shared one now refuses every call made
  // above.
  auto connection = connect();
  EXPECT_EQ(vault::test::integer_of(connection, "SELECT COUNT(*) FROM raw_index"), 1);
  EXPECT_EQ(vault::test::integer_of(connection, "SELECT COUNT(*) FROM _meta WHERE key = 'raw_ttl_months'"), 0);
  // The two files are the entry's blob and the stray one beside it.
  EXPECT_EQ(std::distance(fs::directory_iterator(blob(entry).parent_path()), fs::directory_iterator()), 2);
}

}  // namespace
}  // namespace quillon::app::test
