/*
 * Keeps counts of rows per day in side tables by triggers, and counts again the rows that were
 * there before the triggers. keep_row_counts walks the list in KeptCounts::all(), makes what is
 * missing and notes a debt in row_counts_owed for a table that has rows. The debt is worked off by
 * taking owed_row_counts, then row_count_span, then next_row_count_part and recount_part in turn
 * until no part is left, and last settle_row_counts with the debt's token. Until then
 * row_counts_kept answers false for those counts.
 */
#include "app/db/schema/row_counts_tables.h"

#include "app/db/schema/funnel_sums_tables.h"
#include "app/db/schema/order_routes_tables.h"
#include "app/db/schema/table_columns.h"

#include <fmt/format.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "core/json/record.h"
#include "core/sqlite/record_row.h"
#include "core/sqlite/transaction.h"

namespace quillon::db::schema {
namespace {

// The rows of `counted` of each day, kept in `kept`.
std::string day_row_counts(std::string_view kept) {
  // No IF NOT EXISTS: keep_where_missing drops an old table first, and one left over should fail
  // loudly instead of passing for a new, empty one. The primary key on date is what the triggers'
  // ON CONFLICT relies on.
  return fmt::format("CREATE TABLE {} (date TEXT PRIMARY KEY, rows INTEGER NOT NULL) WITHOUT ROWID;", kept);
}

// The delete comes first because the triggers may already have made the day's row, and the insert
// has no conflict clause. GROUP BY makes a day without rows give no row at all, where a bare
// count(*) would give a zero.
std::vector<std::string> day_row_recount(std::string_view counted, std::string_view kept) {
  return {fmt::format("DELETE FROM {} WHERE date = ?1", kept),
          fmt::format("INSERT INTO {} (date, rows) SELECT date, count(*) FROM {} WHERE date = ?1 GROUP BY date", kept,
                      counted)};
}

// The triggers that keep them, named after `prefix`.
std::string day_row_triggers(std::string_view counted, std::string_view kept, std::string_view prefix) {
  // A count may be short until its day is recounted. With 5 old rows not yet counted, an insert
  // makes the count 1 and a delete takes it to 0, which drops the row; recount_part then writes
  // the true 5. A changed date leaves the old day before it joins the new one, so an update that
  // sets the same date ends with the same count.
  return fmt::format(
      "CREATE TRIGGER {2}_rows_added AFTER INSERT ON {0} BEGIN "
      "  INSERT INTO {1} (date, rows) VALUES (NEW.date, 1) "
      "  ON CONFLICT (date) DO UPDATE SET rows = rows + 1; "
      "END;"
      "CREATE TRIGGER {2}_rows_removed AFTER DELETE ON {0} BEGIN "
      "  UPDATE {1} SET rows = rows - 1 WHERE date = OLD.date; "
      "  DELETE FROM {1} WHERE date = OLD.date AND rows <= 0; "
      "END;"
      "CREATE TRIGGER {2}_rows_moved AFTER UPDATE OF date ON {0} BEGIN "
      "  UPDATE {1} SET rows = rows - 1 WHERE date = OLD.date; "
      "  DELETE FROM {1} WHERE date = OLD.date AND rows <= 0; "
      "  INSERT INTO {1} (date, rows) VALUES (NEW.date, 1) "
      "  ON CONFLICT (date) DO UPDATE SET rows = rows + 1; "
      "END;",
      counted, kept, prefix);
}

// Another row of `row`'s (NEW or OLD) group of the campaign statistics' listing (its day, campaign,
// product and product name), through the day sums' index.
constexpr std::string_view campaign_group_elsewhere =
    "EXISTS (SELECT 1 FROM campaign_stats c WHERE c.date = {0}.date AND c.advert_id = {0}.advert_id "
    "AND c.nm_id = {0}.nm_id AND c.nm_name = {0}.nm_name AND c.id <> {0}.id)";

// A group of the listing counts once however many placements its rows hold.
constexpr std::string_view campaign_group_counts =
    "CREATE TABLE campaign_day_groups (date TEXT PRIMARY KEY, groups INTEGER NOT NULL) WITHOUT ROWID;";

// Two rows of one campaign, product and name that differ in placement are one row after DISTINCT,
// so they count as one group. This has to agree with what the triggers add and take, or a
// recounted day would drift from then on.
const std::vector<std::string> campaign_group_recount = {
    "DELETE FROM campaign_day_groups WHERE date = ?1",
    "INSERT INTO campaign_day_groups (date, groups) SELECT date, count(*) "
    "FROM (SELECT DISTINCT date, advert_id, nm_id, nm_name FROM campaign_stats WHERE date = ?1) GROUP BY date"};

// The trigger runs after the insert, when the new row is already in the table, so the test leaves
// out its id; otherwise no group would ever look new. The first row of a group adds 1, a second
// placement adds nothing. The inner format puts NEW into the shared test, the outer one puts the
// test into the statement.
std::string campaign_group_added() {
  return fmt::format(
      "INSERT INTO campaign_day_groups (date, groups) SELECT NEW.date, 1 WHERE NOT {} "
      "ON CONFLICT (date) DO UPDATE SET groups = groups + 1; ",
      fmt::format(fmt::runtime(campaign_group_elsewhere), "NEW"));
}

// The group is taken off only with its last row: of two placements, deleting one finds the other
// and changes nothing, deleting the second takes 1. The day's row goes once no group is left.
std::string campaign_group_removed() {
  return fmt::format(
      "UPDATE campaign_day_groups SET groups = groups - 1 WHERE date = OLD.date AND NOT {}; "
      "DELETE FROM campaign_day_groups WHERE date = OLD.date AND groups <= 0; ",
      fmt::format(fmt::runtime(campaign_group_elsewhere), "OLD"));
}

// A row moved within its own group leaves and joins it, both tests leaving the row itself out.
std::string campaign_group_triggers() {
  // Removal runs before addition in the move trigger. If a row goes from a group that keeps
  // another row to a group that is new on the same day, the first step takes nothing and the
  // second adds 1. Changes to columns outside the four named ones do not fire it, as they cannot
  // change a group.
  return fmt::format(
      "CREATE TRIGGER campaign_groups_added AFTER INSERT ON campaign_stats BEGIN {0}END;"
      "CREATE TRIGGER campaign_groups_removed AFTER DELETE ON campaign_stats BEGIN {1}END;"
      "CREATE TRIGGER campaign_groups_moved AFTER UPDATE OF date, advert_id, nm_id, nm_name ON campaign_stats "
      "BEGIN {1}{0}END;",
      campaign_group_added(), campaign_group_removed());
}

// The key of `row` (NEW or OLD) at another fetch of its business day: each fetch day of the business
// day, then the key's row of that fetch through the table's unique key (the CROSS JOIN keeps that
// order, which a scan of the product's rows would otherwise replace).
constexpr std::string_view key_elsewhere =
    "EXISTS (SELECT 1 FROM analytics_fetch_days f CROSS JOIN analytics b ON b.date = f.date "
    "AND b.business_date = f.business_date AND b.nm_id = {0}.nm_id AND b.period = {0}.period "
    "AND b.metric = {0}.metric WHERE f.business_date = {0}.business_date AND f.date <> {0}.date)";

// What a row brings and takes, as the triggers' statements about NEW and OLD.
std::string row_added() {
  // If a key of business day 2024-03-01 is fetched on the 2nd and again on the 3rd,
  // analytics_fetch_days gets a row for each fetch, but analytics_day_keys goes up once: the
  // second insert finds the key at the fetch of the 2nd. The test looks through
  // analytics_fetch_days, so a fetch day absent from it is not seen until the business day is
  // recounted.
  return fmt::format(
      "INSERT INTO analytics_fetch_days (business_date, date, rows) VALUES (NEW.business_date, NEW.date, 1) "
      "ON CONFLICT (business_date, date) DO UPDATE SET rows = rows + 1; "
      "INSERT INTO analytics_day_keys (business_date, keys) SELECT NEW.business_date, 1 WHERE NOT {} "
      "ON CONFLICT (business_date) DO UPDATE SET keys = keys + 1; ",
      fmt::format(fmt::runtime(key_elsewhere), "NEW"));
}

// With the same key held by the fetches of the 2nd and the 3rd, deleting the first row leaves the
// key counted and deleting the other takes it off. Rows that reach zero are deleted, so a fetch
// day listed here has rows counted for it.
std::string row_removed() {
  return fmt::format(
      "UPDATE analytics_fetch_days SET rows = rows - 1 WHERE business_date = OLD.business_date AND date = OLD.date; "
      "DELETE FROM analytics_fetch_days WHERE business_date = OLD.business_date AND date = OLD.date AND rows <= 0; "
      "UPDATE analytics_day_keys SET keys = keys - 1 WHERE business_date = OLD.business_date AND NOT {}; "
      "DELETE FROM analytics_day_keys WHERE business_date = OLD.business_date AND keys <= 0; ",
      fmt::format(fmt::runtime(key_elsewhere), "OLD"));
}

// The key of analytics_fetch_days leads with business_date, so the fetches of one business day are
// a short range; the key tests start from that range.
constexpr std::string_view analytics_counts =
    "CREATE TABLE analytics_fetch_days (business_date TEXT NOT NULL, date TEXT NOT NULL, rows INTEGER NOT NULL, "
    "PRIMARY KEY (business_date, date)) WITHOUT ROWID;"
    "CREATE TABLE analytics_day_keys (business_date TEXT PRIMARY KEY, keys INTEGER NOT NULL) WITHOUT ROWID;";

// A business day (?1) counted again: its fetch days, then its keys by them, then the funnel's sums.
std::vector<std::string> analytics_recount() {
  // The order matters: the key count reads analytics_fetch_days, so the fetch days have to be
  // rebuilt before it. With 100 rows in the first fetch and 100 in the second, 98 of them with
  // keys of the first, the count is 100 + 2 = 102.
  std::vector<std::string> statements = {
      "DELETE FROM analytics_fetch_days WHERE business_date = ?1",
      "INSERT INTO analytics_fetch_days (business_date, date, rows) "
      "SELECT business_date, date, count(*) FROM analytics WHERE business_date = ?1 GROUP BY date, business_date",
      "DELETE FROM analytics_day_keys WHERE business_date = ?1",
      // Each row of a business day's first fetch is a key of its own; a later fetch's row only
      // where no earlier fetch holds its key.
      "INSERT INTO analytics_day_keys (business_date, keys) SELECT a.business_date, count(*) "
      "  FROM analytics_fetch_days f JOIN analytics a ON a.date = f.date AND a.business_date = f.business_date "
      "  WHERE f.business_date = ?1 AND (f.date = (SELECT min(date) FROM analytics_fetch_days g "
      "    WHERE g.business_date = f.business_date) "
      "  OR NOT EXISTS (SELECT 1 FROM analytics_fetch_days e CROSS JOIN analytics b ON b.date = e.date "
      "    AND b.business_date = e.business_date AND b.nm_id = a.nm_id AND b.period = a.period AND b.metric = a.metric "
      "    WHERE e.business_date = a.business_date AND e.date < a.date)) "
      "  GROUP BY a.business_date"};
  // recount_part binds the part as the one parameter of every statement, so those added here must
  // take the business day as ?1 too.
  statements.insert(statements.end(), std::begin(funnel_sums_recount), std::end(funnel_sums_recount));
  return statements;
}

std::string analytics_triggers() {
  return fmt::format(
      "CREATE TRIGGER analytics_rows_added AFTER INSERT ON analytics BEGIN {0}END;"
      "CREATE TRIGGER analytics_rows_removed AFTER DELETE ON analytics BEGIN {1}END;"
      "CREATE TRIGGER analytics_rows_moved AFTER UPDATE OF date, business_date, nm_id, period, metric ON analytics "
      "BEGIN {1}{0}END;",
      row_added(), row_removed());
}

// A table's counts and the triggers that keep them, and how its rows are counted a part at a time.
struct KeptCounts {
  // Names the entry: counts_of looks it up by this, and a debt in row_counts_owed is stored under
  // it.
  std::string_view counted;
  // The tables of an entry are made, dropped and owed together: while `analytics` is owed, none of
  // its three tables is read as whole.
  std::vector<std::string_view> tables;
  // These must be the names that triggers_ddl creates. A name listed here but not created there
  // would make all_present fail at each open, and the counts would be dropped and owed again every
  // time.
  std::vector<std::string_view> triggers;
  std::string tables_ddl;  // creates the tables, empty
  // Compared as text with what the database stores, so any edit, even of a space inside a trigger,
  // has the counts made anew at the next open.
  std::string triggers_ddl;
  std::string_view part_column;  // the day of `counted` its rows are counted again by
  std::vector<std::string> recount;  // the statements that count a part (?1) again from its rows

  // Built at the first call and kept until the program ends, so the pointers counts_of hands out
  // stay valid.
  static const std::vector<KeptCounts>& all() {
    static const std::vector<KeptCounts> kept{
        {"stocks_sizes_offices",
         {"stock_size_day_rows"},
         {"stock_size_rows_added", "stock_size_rows_removed", "stock_size_rows_moved"},
         day_row_counts("stock_size_day_rows"),
         day_row_triggers("stocks_sizes_offices", "stock_size_day_rows", "stock_size"),
         "date",
         day_row_recount("stocks_sizes_offices", "stock_size_day_rows")},
        {"stocks_products",
         {"stock_product_day_rows"},
         {"stock_product_rows_added", "stock_product_rows_removed", "stock_product_rows_moved"},
         day_row_counts("stock_product_day_rows"),
         day_row_triggers("stocks_products", "stock_product_day_rows", "stock_product"),
         "date",
         day_row_recount("stocks_products", "stock_product_day_rows")},
        {"campaign_stats",
         {"campaign_day_groups"},
         {"campaign_groups_added", "campaign_groups_removed", "campaign_groups_moved"},
         std::string(campaign_group_counts),
         campaign_group_triggers(),
         "date",
         campaign_group_recount},
        {"analytics",
         {"analytics_fetch_days", "analytics_day_keys", "analytics_day_sums"},
         {"analytics_rows_added", "analytics_rows_removed", "analytics_rows_moved", funnel_sums_trigger_names[0],
          funnel_sums_trigger_names[1], funnel_sums_trigger_names[2]},
         std::string(analytics_counts) + std::string(funnel_sums_tables),
         analytics_triggers() + funnel_sums_triggers(),
         "business_date",
         analytics_recount()},
        {"orders_geo",
         {"order_route_days"},
         {order_routes_trigger_names[0], order_routes_trigger_names[1], order_routes_trigger_names[2]},
         std::string(order_routes_tables),
         order_routes_triggers(),
         "date",
         {std::begin(order_routes_recount), std::end(order_routes_recount)}},
    };
    return kept;
  }
};

// IF EXISTS lets it run on a partial set, as after a rebuild of the counted table that took its
// triggers away.
std::string drop_triggers(const KeptCounts& counts) {
  std::string drop;
  for (std::string_view trigger : counts.triggers) drop += fmt::format("DROP TRIGGER IF EXISTS {};", trigger);
  return drop;
}

// Answers false at the first table or trigger that is missing or differs, and gives an error only
// when a look-up itself fails.
std::expected<bool, sqlite::Error> all_present(sqlite::Connection& connection, const KeptCounts& counts) {
  for (std::string_view table : counts.tables) {
    auto present = has_table(connection, table);
    if (!present || !*present) return present;
  }
  // A trigger of an earlier form (one that scanned the product's rows) is made again too.
  for (std::string_view trigger : counts.triggers) {
    // sqlite_master keeps the text a trigger was created with, which tells its form without a
    // version number.
    auto found = connection.query_rows("SELECT sql FROM sqlite_master WHERE type = 'trigger' AND name = ?1", {trigger},
                                       sqlite::first_column<std::string>);
    if (!found) return std::unexpected(found.error());
    // The stored text is one trigger and triggers_ddl is a batch of several, so it is searched for
    // as a part of the batch.
    if (found->empty() || counts.triggers_ddl.find(found->front()) == std::string::npos) return false;
  }
  return true;
}

// Null for a table without kept counts; the callers take that as nothing to count, not as an
// error.
const KeptCounts* counts_of(std::string_view counted) {
  const auto& all = KeptCounts::all();
  const auto found = std::ranges::find(all, counted, &KeptCounts::counted);
  return found == all.end() ? nullptr : &*found;
}

// The primary key allows one debt a table, so a later one replaces its token instead of adding a
// row.
constexpr std::string_view owed_table =
    "CREATE TABLE IF NOT EXISTS row_counts_owed (counted TEXT PRIMARY KEY, token INTEGER NOT NULL) WITHOUT ROWID";

// Creates the counts and their triggers, empty, where one of them is missing or of another form, in
// one transaction: a rebuild of the counted table (a migration that copies it into a new one) drops
// its triggers, and the counts are then made again. A table with rows owes its counts until they
// are counted a part at a time (app/db/owed_row_counts.h); the triggers count every row written
// meanwhile.
std::expected<void, sqlite::Error> keep_where_missing(sqlite::Connection& connection, const KeptCounts& counts) {
  // Checked before any transaction, so an open that finds everything in place writes nothing.
  auto present = all_present(connection, counts);
  if (!present) return std::unexpected(present.error());
  if (*present) return {};
  auto transaction = sqlite::Transaction::begin_deferred(connection);
  if (!transaction) return std::unexpected(transaction.error());
  // Tables that are still there go as well: once a trigger was missing, writes may have passed
  // uncounted, and their numbers cannot be kept.
  std::string drop = drop_triggers(counts);
  for (std::string_view table : counts.tables) drop += fmt::format("DROP TABLE IF EXISTS {};", table);
  if (auto dropped = connection.execute_batch(drop); !dropped) return dropped;
  if (auto created = connection.execute_batch(counts.tables_ddl); !created) return created;
  if (auto created = connection.execute_batch(counts.triggers_ddl); !created) return created;
  // EXISTS stops at the first row, however large the table. Without rows the new, empty counts are
  // already right and no debt is noted.
  auto rows = connection.query_one(fmt::format("SELECT EXISTS (SELECT 1 FROM {})", counts.counted), {},
                                   sqlite::first_column<std::int64_t>);
  if (!rows) return std::unexpected(rows.error());
  if (*rows != 0) {
    // A fresh token cancels a recount under way. If one began with token 11 and the counts are
    // made again with token 42, settling with 11 matches no row and the debt stays.
    auto owed = connection.execute(
        "INSERT INTO row_counts_owed (counted, token) VALUES (?1, random()) "
        "ON CONFLICT (counted) DO UPDATE SET token = excluded.token",
        {counts.counted});
    if (!owed) return std::unexpected(owed.error());
  }
  return transaction->commit();
}

}  // namespace

std::expected<void, sqlite::Error> keep_row_counts(sqlite::Connection& connection) {
  // Has to come first, as keep_where_missing writes its debts into this table.
  if (auto made = connection.execute_batch(owed_table); !made) return made;
  // Each entry commits on its own: if the third fails, the first two stay made, and the next open
  // goes on with those still missing.
  for (const KeptCounts& counts : KeptCounts::all()) {
    if (auto kept = keep_where_missing(connection, counts); !kept) return kept;
  }
  return {};
}

// Takes the name of a count table, not of the counted one. A name that is not kept, or a table not
// yet made, gives false, so the caller reads the rows themselves. The triggers are not checked
// here; that is done by keep_row_counts.
std::expected<bool, sqlite::Error> row_counts_kept(sqlite::Connection& connection, std::string_view kept) {
  const auto& all = KeptCounts::all();
  const auto counts = std::ranges::find_if(
      all, [&](const KeptCounts& entry) { return std::ranges::find(entry.tables, kept) != entry.tables.end(); });
  if (counts == all.end()) return false;
  auto present = has_table(connection, kept);
  if (!present || !*present) return present;
  const std::string counted(counts->counted);
  // The debt is stored under the counted table: for analytics_day_keys the row looked for is
  // `analytics`.
  auto owed = connection.query_one("SELECT EXISTS (SELECT 1 FROM row_counts_owed WHERE counted = ?1)", {counted},
                                   sqlite::first_column<std::int64_t>);
  if (!owed) return std::unexpected(owed.error());
  return *owed == 0;
}

// The query in row_count_span gives its columns in this order, the second without a name, so keep
// the two in step when a field is added.
const json::RecordTable& RowCountSpan::json_table() {
  using namespace json::fields;
  static const json::RecordTable table{"RowCountSpan", {
      field<&RowCountSpan::first>("first"),
      field<&RowCountSpan::days>("days"),
  }};
  return table;
}

// In the order of the columns that next_row_count_part selects.
const json::RecordTable& RowCountPart::json_table() {
  using namespace json::fields;
  static const json::RecordTable table{"RowCountPart", {
      field<&RowCountPart::key>("key"),
      field<&RowCountPart::day>("day"),
  }};
  return table;
}

const json::RecordTable& OwedRowCounts::json_table() {
  using namespace json::fields;
  static const json::RecordTable table{"OwedRowCounts", {
      field<&OwedRowCounts::counted>("counted"),
      field<&OwedRowCounts::token>("token"),
  }};
  return table;
}

// An empty list means nothing is left to count. The order by name is the same at each call, and
// the token goes back unchanged to settle_row_counts.
std::expected<std::vector<OwedRowCounts>, sqlite::Error> owed_row_counts(sqlite::Connection& connection) {
  return connection.query_rows("SELECT counted, token FROM row_counts_owed ORDER BY counted", {},
                               sqlite::read_record<OwedRowCounts>);
}

// Days are calendar days with both ends included: from 2024-03-01 to 2024-03-10 julianday differs
// by 9, so the span is 10 even if some days have no rows. min of an empty table is NULL, which the
// WHERE drops, so the answer is then none.
std::expected<std::optional<RowCountSpan>, sqlite::Error> row_count_span(sqlite::Connection& connection,
                                                                         std::string_view counted) {
  const KeptCounts* counts = counts_of(counted);
  // The name becomes part of the SQL text, so only names in the list go further.
  if (!counts) return std::optional<RowCountSpan>{};
  // Each end by its own look-up of the index; a day that is no date counts as one.
  auto span = connection.query_rows(
      fmt::format("SELECT first, coalesce(CAST(julianday(last) - julianday(first) AS INTEGER) + 1, 1) "
                  "FROM (SELECT (SELECT min({0}) FROM {1}) AS first, (SELECT max({0}) FROM {1}) AS last) "
                  "WHERE first IS NOT NULL",
                  counts->part_column, counted),
      {}, sqlite::read_record<RowCountSpan>);
  if (!span) return std::unexpected(span.error());
  if (span->empty()) return std::optional<RowCountSpan>{};
  return std::optional(span->front());
}

// Start with no `after`, then pass the key of the part just counted. Only days with rows come
// back, so the place can jump: rows on the 1st, 4th and 10th of March give places 1, 4 and 10 of a
// span of 10. There is no upper bound, so a later day written meanwhile is returned too, with a
// place beyond the span's days.
std::expected<std::optional<RowCountPart>, sqlite::Error> next_row_count_part(sqlite::Connection& connection,
                                                                              std::string_view counted,
                                                                              const RowCountSpan& span,
                                                                              const std::optional<std::string>& after) {
  const KeptCounts* counts = counts_of(counted);
  if (!counts) return std::optional<RowCountPart>{};
  auto part = connection.query_rows(
      fmt::format("SELECT {0}, coalesce(CAST(julianday({0}) - julianday(?2) AS INTEGER) + 1, 1) FROM {1} "
                  "WHERE {0} {2} ?1 ORDER BY {0} LIMIT 1",
                  counts->part_column, counted, after ? ">" : ">="),
      {after.value_or(span.first), span.first}, sqlite::read_record<RowCountPart>);
  if (!part) return std::unexpected(part.error());
  if (part->empty()) return std::optional<RowCountPart>{};
  return std::optional(part->front());
}

// Replaces the part's counts instead of adding to them, so a part counted twice, say after an
// interrupted run, ends the same. The transaction keeps other connections from seeing the day
// between its delete and its insert.
std::expected<void, sqlite::Error> recount_part(sqlite::Connection& connection, std::string_view counted,
                                                std::string_view part) {
  const KeptCounts* counts = counts_of(counted);
  if (!counts) return {};
  auto transaction = sqlite::Transaction::begin_deferred(connection);
  if (!transaction) return std::unexpected(transaction.error());
  // Run in the listed order, which the statements depend on: deletes before inserts, fetch days
  // before keys.
  for (const std::string& statement : counts->recount) {
    if (auto ran = connection.execute(statement, {part}); !ran) return std::unexpected(ran.error());
  }
  return transaction->commit();
}

// To be called once next_row_count_part gives none, since from here on row_counts_kept lets the
// counts be read. A token that no longer matches deletes nothing and is still a success; the newer
// debt shows up in owed_row_counts.
std::expected<void, sqlite::Error> settle_row_counts(sqlite::Connection& connection, const OwedRowCounts& owed) {
  auto settled =
      connection.execute("DELETE FROM row_counts_owed WHERE counted = ?1 AND token = ?2", {owed.counted, owed.token});
  if (!settled) return std::unexpected(settled.error());
  return {};
}

std::expected<void, sqlite::Error> empty_counted_table(sqlite::Connection& connection, std::string_view table) {
  const auto& all = KeptCounts::all();
  const auto counts = std::ranges::find(all, table, &KeptCounts::counted);
  const std::string empty = fmt::format("DELETE FROM {};", table);
  // A table without kept counts has nothing more to bring in line.
  if (counts == all.end()) return connection.execute_batch(empty);
  auto present = all_present(connection, *counts);
  if (!present) return std::unexpected(present.error());
  // Counts that are incomplete are left as they are; keep_row_counts makes them anew at the next
  // open.
  if (!*present) return connection.execute_batch(empty);
  // The triggers go before the delete: SQLite clears a table at once only when it has none, and
  // otherwise visits each row.
  std::string batch = drop_triggers(*counts) + empty;
  for (std::string_view counted : counts->tables) batch += fmt::format("DELETE FROM {};", counted);
  if (auto emptied = connection.execute_batch(batch); !emptied) return emptied;
  // The counts of no rows are whole.
  if (auto settled = connection.execute("DELETE FROM row_counts_owed WHERE counted = ?1", {table}); !settled) {
    return std::unexpected(settled.error());
  }
  // Made again last, so a failure before this point leaves the table without triggers. The caller
  // has to roll its transaction back on an error, or later writes would go uncounted.
  return connection.execute_batch(counts->triggers_ddl);
}

}  // namespace quillon::db::schema
