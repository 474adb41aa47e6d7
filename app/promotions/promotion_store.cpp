/*
 * Stores promotions and their analysed products in two SQLite tables and reads them back per
 * seller. Both writes go through one template that prepares a statement once and binds each row by
 * position, so a statement and its value function have to change together. build_promotion_row
 * merges a calendar entry with its optional details into a row ready for that write. SQLite errors
 * come back to the caller as values.
 */
#include "app/promotions/promotion_store.h"

#include <array>
#include <optional>
#include <string_view>

#include "core/sqlite/record_row.h"
#include "core/sqlite/transaction.h"
#include "core/time/clock.h"
#include "core/time/pattern.h"
#include "core/time/rfc3339.h"

namespace quillon::promotions {
namespace {

// Placeholders ?1 to ?17 take the elements of promotion_values in order. On a known promo_id the
// other columns are overwritten, also with NULL, except raw_ref_sha: there COALESCE falls back to
// the stored key. Run::go passes no key, so a sync leaves the stored one as it was.
constexpr std::string_view promotion_upsert =
    "INSERT INTO wb_promotions (promo_id, name, description, advantages_json, promo_type, start_date, end_date, "
    "in_promo_action_total, in_promo_action_leftovers, not_in_promo_action_total, not_in_promo_action_leftovers, "
    "participation_percentage, exception_products_count, ranging_json, raw_ref_sha, synced_at, seller_id) "
    "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15, ?16, ?17) "
    "ON CONFLICT(promo_id) DO UPDATE SET name = excluded.name, description = excluded.description, "
    "advantages_json = excluded.advantages_json, promo_type = excluded.promo_type, "
    "start_date = excluded.start_date, end_date = excluded.end_date, "
    "in_promo_action_total = excluded.in_promo_action_total, "
    "in_promo_action_leftovers = excluded.in_promo_action_leftovers, "
    "not_in_promo_action_total = excluded.not_in_promo_action_total, "
    "not_in_promo_action_leftovers = excluded.not_in_promo_action_leftovers, "
    "participation_percentage = excluded.participation_percentage, "
    "exception_products_count = excluded.exception_products_count, ranging_json = excluded.ranging_json, "
    "raw_ref_sha = COALESCE(excluded.raw_ref_sha, wb_promotions.raw_ref_sha), synced_at = excluded.synced_at, "
    "seller_id = excluded.seller_id";

// A row is identified by promotion, product and seller, so those three are absent from the SET
// list. Other columns take the new value even when it is NULL: a cost price known last time and
// unknown now is cleared. Only raw_ref_sha keeps its old value in that case.
constexpr std::string_view product_upsert =
    "INSERT INTO wb_promotion_products (promo_id, nm_id, in_action, current_price, plan_price, "
    "current_discount_pct, plan_discount_pct, currency_code, cost_price, cost_price_source, "
    "current_commission_pct, current_profit_per_unit, promo_profit_per_unit, profit_delta_per_unit, "
    "margin_pct_current, margin_pct_promo, abc_class, orders_30d, verdict, recommendation, computed_at, "
    "raw_ref_sha, seller_id) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15, ?16, ?17, "
    "?18, ?19, ?20, ?21, ?22, ?23) "
    "ON CONFLICT(promo_id, nm_id, seller_id) DO UPDATE SET in_action = excluded.in_action, "
    "current_price = excluded.current_price, plan_price = excluded.plan_price, "
    "current_discount_pct = excluded.current_discount_pct, plan_discount_pct = excluded.plan_discount_pct, "
    "currency_code = excluded.currency_code, cost_price = excluded.cost_price, "
    "cost_price_source = excluded.cost_price_source, current_commission_pct = excluded.current_commission_pct, "
    "current_profit_per_unit = excluded.current_profit_per_unit, "
    "promo_profit_per_unit = excluded.promo_profit_per_unit, profit_delta_per_unit = excluded.profit_delta_per_unit, "
    "margin_pct_current = excluded.margin_pct_current, margin_pct_promo = excluded.margin_pct_promo, "
    "abc_class = excluded.abc_class, orders_30d = excluded.orders_30d, verdict = excluded.verdict, "
    "recommendation = excluded.recommendation, computed_at = excluded.computed_at, "
    "raw_ref_sha = COALESCE(excluded.raw_ref_sha, wb_promotion_products.raw_ref_sha)";

constexpr std::string_view promotion_select =
    "SELECT promo_id, name, description, advantages_json, promo_type, start_date, end_date, "
    "in_promo_action_total, in_promo_action_leftovers, not_in_promo_action_total, not_in_promo_action_leftovers, "
    "participation_percentage, exception_products_count, ranging_json, raw_ref_sha, synced_at, seller_id "
    "FROM wb_promotions WHERE seller_id = ?1 ORDER BY start_date DESC";

// CASE turns the verdict into a rank, because alphabetical order would put breakeven before loss.
// Within a rank the smallest delta comes first: -120, NULL and 30 come out in that order. Without
// COALESCE SQLite would sort NULL ahead of -120. A NULL verdict matches no WHEN and gets rank 4.
constexpr std::string_view product_select =
    "SELECT promo_id, nm_id, in_action, current_price, plan_price, current_discount_pct, plan_discount_pct, "
    "currency_code, cost_price, cost_price_source, current_commission_pct, current_profit_per_unit, "
    "promo_profit_per_unit, profit_delta_per_unit, margin_pct_current, margin_pct_promo, abc_class, orders_30d, "
    "verdict, recommendation, computed_at, raw_ref_sha, seller_id FROM wb_promotion_products "
    "WHERE promo_id = ?1 AND seller_id = ?2 "
    "ORDER BY CASE verdict WHEN 'loss' THEN 0 WHEN 'breakeven' THEN 1 WHEN 'profitable' THEN 2 "
    "WHEN 'undefined' THEN 3 ELSE 4 END, COALESCE(profit_delta_per_unit, 0) ASC";

// Element n becomes ?n, so this order must equal the column order of promotion_upsert. One element
// too many fails to compile, but two swapped fields of the same type would compile and land in
// each other's columns.
std::array<sqlite::Param, 17> promotion_values(const WbPromotionRow& row) {
  return {row.promo_id,
          row.name,
          row.description,
          row.advantages_json,
          row.promo_type,
          row.start_date,
          row.end_date,
          row.in_promo_action_total,
          row.in_promo_action_leftovers,
          row.not_in_promo_action_total,
          row.not_in_promo_action_leftovers,
          row.participation_percentage,
          row.exception_products_count,
          row.ranging_json,
          row.raw_ref_sha,
          row.synced_at,
          row.seller_id};
}

// Same contract as promotion_values, for the 23 columns of product_upsert: verdict, for example,
// is the 19th element and binds to ?19. The flag in_action is stored as the integer 1 or 0.
std::array<sqlite::Param, 23> product_values(const WbPromotionProductRow& row) {
  return {row.promo_id,
          row.nm_id,
          row.in_action ? 1 : 0,
          row.current_price,
          row.plan_price,
          row.current_discount_pct,
          row.plan_discount_pct,
          row.currency_code,
          row.cost_price,
          row.cost_price_source,
          row.current_commission_pct,
          row.current_profit_per_unit,
          row.promo_profit_per_unit,
          row.profit_delta_per_unit,
          row.margin_pct_current,
          row.margin_pct_promo,
          row.abc_class,
          row.orders_30d,
          row.verdict,
          row.recommendation,
          row.computed_at,
          row.raw_ref_sha,
          row.seller_id};
}

// Writes the rows one at a time through a single prepared statement, with values_of turning each
// into its parameters. After a failure the caller gets the error, not how many rows went in before
// it.
template <class Row, class Values>
std::expected<std::size_t, sqlite::Error> upsert_rows(db::Database& database, std::string_view sql,
                                                      const std::vector<Row>& rows, Values values_of) {
  if (rows.empty()) return 0;
  return database.with_connection([&](sqlite::Connection& connection) -> std::expected<std::size_t, sqlite::Error> {
    auto statement = connection.prepare(sql);
    if (!statement) return std::unexpected(statement.error());
    // One commit for the list instead of one (and a wait for the disk) per row. The rows before a
    // failing one are committed all the same, as they would be without the transaction.
    auto transaction = sqlite::Transaction::begin_deferred(connection);
    if (!transaction) return std::unexpected(transaction.error());
    // Kept aside rather than returned from the loop, so that the commit below still runs.
    std::optional<sqlite::Error> failed;
    for (const Row& row : rows) {
      // Params receives a span over this array, so the array needs a name and must stay alive
      // while the statement uses it.
      const auto values = values_of(row);
      auto written = statement->bind(sqlite::Params{std::span<const sqlite::Param>(values)});
      if (written) written = statement->run();
      if (!written) {
        failed = std::move(written.error());
        break;
      }
    }
    // Reached after a failed row too. With five rows and the third failing, the first two are
    // committed, the last two are never tried and the caller receives the third row's error.
    auto committed = transaction->commit();
    // The row's error goes first; a commit error is reported only when each row was written.
    if (failed) return std::unexpected(std::move(*failed));
    if (!committed) return std::unexpected(committed.error());
    // Counts the input, so a key that occurs twice in the list counts twice although it ends as
    // one row.
    return rows.size();
  });
}

// The list's date-time as written, in its stored spelling; without one, the details' text when it
// is a date-time; else empty.
std::string promotion_time(const std::optional<std::string>& listed, const std::string* detailed) {
  if (listed) return time::stored_rfc3339_spelling(*listed);
  // A text that does not parse gives an empty string, which Run::go takes as a missing date and
  // leaves the promotion out.
  if (detailed == nullptr || !time::parse_rfc3339(*detailed)) return {};
  return time::stored_rfc3339_spelling(*detailed);
}

}  // namespace

// Starts from the calendar entry, then lets the details replace the name and fill the remaining
// columns. Without details those columns keep the defaults of WbPromotionRow, and the upsert
// writes them over what an earlier sync stored.
WbPromotionRow build_promotion_row(const market::WBPromotion& promotion,
                                   const std::optional<market::WBPromotionDetails>& details,
                                   std::optional<std::string> raw_ref_sha, std::int64_t seller_id) {
  // An entry without an id would get 0, and several such rows would overwrite each other in the
  // upsert; Run filters them out through with_ids first.
  WbPromotionRow row{.promo_id = promotion.id.value_or(0),
                     .name = promotion.name,
                     .promo_type = promotion.type,
                     .start_date = promotion_time(promotion.startDateTime, details ? &details->startDateTime : nullptr),
                     .end_date = promotion_time(promotion.endDateTime, details ? &details->endDateTime : nullptr),
                     .raw_ref_sha = std::move(raw_ref_sha),
                     .synced_at = time::format_pattern(time::active_clock().now().utc, time::utc_seconds_form),
                     .seller_id = seller_id};
  if (details) {
    row.name = details->name;
    row.description = details->description;
    row.advantages_json = market::write_wb_promotion_advantages(details->advantages);
    row.ranging_json = market::write_wb_promotion_ranging(details->ranging);
    row.in_promo_action_total = details->inPromoActionTotal;
    row.in_promo_action_leftovers = details->inPromoActionLeftovers;
    row.not_in_promo_action_total = details->notInPromoActionTotal;
    row.not_in_promo_action_leftovers = details->notInPromoActionLeftovers;
    row.participation_percentage = details->participationPercentage;
    row.exception_products_count = details->exceptionProductsCount;
  }
  return row;
}

std::expected<std::size_t, sqlite::Error> upsert_promotion(db::Database& database,
                                                           const std::vector<WbPromotionRow>& rows) {
  return upsert_rows(database, promotion_upsert, rows, promotion_values);
}

// The sync calls this once per regular promotion, so a failing row costs the later rows of that
// promotion and not those of the others.
std::expected<std::size_t, sqlite::Error> upsert_promotion_product(db::Database& database,
                                                                   const std::vector<WbPromotionProductRow>& rows) {
  return upsert_rows(database, product_upsert, rows, product_values);
}

std::expected<std::vector<WbPromotionRow>, sqlite::Error> list_promotions(db::Database& database,
                                                                          std::int64_t seller_id) {
  return database.with_connection([&](sqlite::Connection& connection) {
    return connection.query_rows(promotion_select, {seller_id}, sqlite::read_record<WbPromotionRow>);
  });
}

// Both ids filter, since product rows are keyed by seller as well and one promotion may hold rows
// of several sellers.
std::expected<std::vector<WbPromotionProductRow>, sqlite::Error> list_promotion_products(db::Database& database,
                                                                                         std::int64_t promo_id,
                                                                                         std::int64_t seller_id) {
  return database.with_connection([&](sqlite::Connection& connection) {
    return connection.query_rows(product_select, {promo_id, seller_id}, sqlite::read_record<WbPromotionProductRow>);
  });
}

// Tells three outcomes apart: an error when the query fails, nullopt when no row matches, else the
// type. A promotion stored under another seller counts as no match.
std::expected<std::optional<std::string>, sqlite::Error> get_promotion_type(db::Database& database,
                                                                            std::int64_t promo_id,
                                                                            std::int64_t seller_id) {
  auto types = database.with_connection([&](sqlite::Connection& connection) {
    // promo_id alone is the upsert's conflict key, so at most one row can match.
    return connection.query_rows("SELECT promo_type FROM wb_promotions WHERE promo_id = ?1 AND seller_id = ?2",
                                 {promo_id, seller_id}, sqlite::first_column<std::string>);
  });
  if (!types) return std::unexpected(types.error());
  if (types->empty()) return std::nullopt;
  return std::move(types->front());
}

}  // namespace quillon::promotions
