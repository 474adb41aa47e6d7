/*
 * Writes the records around the trade: catalogue and cost prices, monthly plans, and the sync log
 * with its cursors. seller_plans() only calculates, without random draws, and its result is passed
 * to write_seller_plans(). write_sync_log() does draw from the fill's random source, so its place
 * among the other parts affects what they get. The writers return the first error that an insert's
 * finish() or a statement reports.
 */
#include "bench/support/seller_records.h"

#include <chrono>
#include <cmath>

#include <fmt/format.h>

#include "app/sync/pass_days.h"
#include "app/sync/texts.h"
#include "bench/support/table_insert.h"
#include "core/time/calendar_day.h"

namespace quillon::bench {
namespace {

time::CalendarDay calendar_day(const std::string& text) { return time::parse_day(text).value_or(time::CalendarDay{}); }

// "%Y-%m-%d %H:%M:%S", as the sync log's times are written, `minutes` after the day's midnight.
std::string log_time(time::CalendarDay day, int minutes) {
  // `minutes` must stay below 1,440, since the hours aren't carried into the next day. The seconds
  // are derived from the minutes, so they vary without a draw: 365 gives 06:05:35.
  const auto ymd = std::chrono::year_month_day(day);
  return fmt::format("{:04}-{:02}-{:02} {:02}:{:02}:{:02}", int(ymd.year()), unsigned(ymd.month()), unsigned(ymd.day()),
                     minutes / 60, minutes % 60, minutes * 7 % 60);
}

}  // namespace

std::vector<market::SyncPlanValue> seller_plans(const SellerFill& fill) {
  std::vector<market::SyncPlanValue> plans;
  if (fill.days.empty()) return plans;
  const auto first = std::chrono::year_month_day(calendar_day(fill.days.front()));
  const auto last = std::chrono::year_month_day(calendar_day(fill.days.back()));
  // Months are compared as wholes, so one that the span only partly covers still gets a plan for
  // all its days.
  for (auto month = first.year() / first.month(); month <= last.year() / last.month(); month += std::chrono::months{1}) {
    const std::string date = time::format_day(std::chrono::sys_days(month / 1));
    const double days = static_cast<double>(unsigned((month / std::chrono::last).day()));
    for (std::size_t i = 0; i < fill.catalog.products.size(); ++i) {
      const SellerProduct& product = fill.catalog.products[i];
      // A plan a little above or below the demand, the same for one product and month on every run.
      const double aim = 0.85 + static_cast<double>((i * 31 + unsigned(month.month()) * 7) % 40) / 100.0;
      // `aim` runs from 0.85 to 1.24: product index 2 in March gives (62 + 21) % 40 = 3, so 0.88.
      // At 1.5 orders a day over 31 days that makes 40.92, rounded to 41 units. The floor of 1
      // gives slow products a plan too.
      const double units = std::max(1.0, std::round(product.orders_per_day * days * aim));
      plans.push_back({date, "plan_units", product.nm_id, units});
      // Revenue is taken from the rounded units, so the two plans of a product agree.
      plans.push_back({date, "plan_revenue", product.nm_id, std::round(units * product.price_with_discount())});
    }
  }
  return plans;
}

std::expected<void, sqlite::Error> write_seller_catalogue(SellerFill& fill) {
  TableInsert skus(fill.connection, "known_skus", "nm_id, product_name, subject_name, brand_name, vendor_code, updated_at");
  TableInsert costs(fill.connection, "product_attributes", "nm_id, product_name, attribute_key, value, unit, date");
  const std::string updated = fill.days.empty() ? "" : fill.days.back() + " 06:00:00";
  for (std::size_t i = 0; i < fill.catalog.products.size(); ++i) {
    const SellerProduct& product = fill.catalog.products[i];
    skus.add({product.nm_id, product.name, product.subject, product.brand, product.vendor_code, updated});
    // The first day is capped at the last day of the span, so a product that starts later still
    // gets a cost price dated within it.
    const std::string& since = fill.days[std::min<std::size_t>(static_cast<std::size_t>(product.first_day), fill.days.size() - 1)];
    costs.add({product.nm_id, product.name, "cost_price", product.cost_price, "руб", since});
    // A third of the products were bought dearer from the middle of the span on.
    if (i % 3 == 0) {
      costs.add({product.nm_id, product.name, "cost_price", std::round(product.cost_price * 1.12), "руб",
                 fill.days[fill.days.size() / 2]});
    }
  }
  if (auto done = skus.finish(); !done) return done;
  if (auto done = costs.finish(); !done) return done;
  // A key that already exists gets the new value but keeps its unit and description, so running
  // this again does no more than reset the values.
  return fill.connection.execute_batch(
      "INSERT INTO global_constants (key, value, unit, description) VALUES ('tax_mode', 0, '', ''), ('Налог', 6, '%', '') "
      "ON CONFLICT(key) DO UPDATE SET value = excluded.value");
}

std::expected<void, sqlite::Error> write_seller_plans(SellerFill& fill, const std::vector<market::SyncPlanValue>& plans) {
  TableInsert insert(fill.connection, "plan_values", "date, product_id, plan_metric, value");
  // The values follow the column list above, with the product before the metric, which isn't the
  // order seller_plans() fills them in.
  for (const market::SyncPlanValue& plan : plans) insert.add({plan.date, plan.product_id, plan.metric, plan.value});
  return insert.finish();
}

std::expected<void, sqlite::Error> write_sync_log(SellerFill& fill) {
  TableInsert insert(fill.connection, "sync_log", "started_at, finished_at, status, message, date_from, date_to, passes");
  const std::string both_passes = sync::passes_text({.owed = {}, .had = {"compliance", "reputation"}, .through = {}});
  const std::string reputation_owed = sync::passes_text({.owed = {"reputation"}, .had = {"compliance"}, .through = {}});
  for (const std::string& day : fill.days) {
    // The daily run starts early the next morning.
    const time::CalendarDay run_day = calendar_day(day) + std::chrono::days{1};
    const int start = 6 * 60 + static_cast<int>(fill.pick(90));
    const double luck = fill.share();
    // One draw decides the whole outcome: below 0.01 the run fails, below 0.04 it is partial, and
    // below 0.06 the reputation pass is still owed. That last range takes in all the partial runs
    // and another 2% that succeeded. A failed run logs two minutes and draws no duration.
    if (luck < 0.01) {
      insert.add({log_time(run_day, start), log_time(run_day, start + 2), "error",
                  "Ошибка сети: превышено время ожидания ответа", day, day, ""});
      continue;
    }
    const bool partial = luck < 0.04;
    const std::string message = partial ? fmt::format(fmt::runtime(std::string(app::sync_texts::lost_summary)),
                                                      fmt::format("воронка продаж ({})", day))
                                        : std::string(app::sync_texts::reply_ok);
    insert.add({log_time(run_day, start), log_time(run_day, start + 14 + static_cast<int>(fill.pick(20))),
                partial ? "partial" : "success", message, day, day, luck < 0.06 ? reputation_owed : both_passes});
  }
  if (auto done = insert.finish(); !done) return done;
  if (fill.days.empty()) return {};
  // There is no WHERE, so all cursors move to the last day, whatever status its run was logged
  // with. Minute 400 is 06:40 of the following morning.
  auto updated = fill.connection.execute("UPDATE sync_cursors SET last_success_date = ?1, last_attempt_at = ?2",
                                         {fill.days.back(), log_time(calendar_day(fill.days.back()) + std::chrono::days{1}, 400)});
  if (!updated) return std::unexpected(updated.error());
  return {};
}

}  // namespace quillon::bench
